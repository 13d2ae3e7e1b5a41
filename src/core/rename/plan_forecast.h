// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"
#include "core/rename/naming.h"
#include "core/rename/preview.h"
#include "core/rename/rename_plan.h"
#include "core/rename/rename_report.h"

#include <optional>
#include <vector>

namespace tarsiko {

// What a plan would do if it ran now, worked out without touching the disk:
// the renames go one after another in list order over the names the folder
// holds (`present`: every entry of the folder, listed or not), each one
// taking its new name and freeing its old one, and a rename whose new name
// is held at that moment fails as the never-replacing rename does (EEXIST),
// as does a name longer than a name can be (ENAMETOOLONG). Names are
// compared as exact bytes, as a folder that heeds letter case does.
//
// The result holds, for every planned rename in plan order, the error it
// would meet, or nothing when it would go through.
std::vector<std::optional<FsError>>
foreseeRenames(const RenamePlan &plan, const ListedNames &entries, const FolderListing &present);

// The same as a report of the job, with `renamed` and `newNames` the renames
// that would go through.
RenameReport foreseeReport(RenamePlan plan, const ListedNames &entries,
                           const FolderListing &present);

// The same, kept for the rows of a list: what the job would make of each
// listed entry, with the renames before it counted in (a name an earlier file
// frees is free for a later one). Made once, in one pass over the plan; each
// row is then told without looking at the disk.
class ForeseenPlan {
public:
    ForeseenPlan(const NameRule &rule, const ListedNames &entries, const FolderListing &present);
    RenamePreview row(qsizetype index) const;

private:
    RenamePlan plan_;
    std::vector<int> errors_; // by step: the errno a rename would meet, or 0
};

} // namespace tarsiko
