// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_plan.h"
#include "core/rename/rename_report.h"

#include <functional>

namespace tarsiko {

// Runs a plan in one open folder, in list order, never replacing anything.
// Any failure (the name is taken, the file has gone, the folder is read-only)
// leaves that file as it was and the next entry follows; the numbers of the
// files after it stay their list positions. `entryDone` hears of every listed
// entry, planned or not, once it has been dealt with. What became of each
// planned entry is in the report returned (its renamed, newNames, failed and
// failedSteps).
// Every empty file made on the way to claim a name is noted in `journal`, if
// any, as soon as it is made, so that an undo after a kill can remove it.
// `inodes`, when given, holds what the journal recorded under each planned
// entry: where the folder's watch cannot vouch that nothing changed, each
// entry is looked at shortly before its rename (at most 64 renames before),
// and one that is another file now (saved over since the journal) keeps its
// name.
// The plan is spent: its lists move into the report's (a million names are
// not held twice).
RenameReport executePlan(FileSystem &fs, const FolderHandle &folder, RenamePlan plan,
                         const ListedNames &entries,
                         const std::function<void(qsizetype)> &entryDone,
                         RenameJournal *journal = nullptr,
                         const std::vector<std::uint64_t> *inodes = nullptr);

} // namespace tarsiko
