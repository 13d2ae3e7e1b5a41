// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/fs/name_list.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace tarsiko {

// The reasons a file kept its name that are no errno, but what the program
// found, given as an FsError's code.
namespace kept {
// Another file stood under the name when its turn came than when the job's
// record was written: saved over in between.
inline constexpr int replacedDuringJob = -1;
// Undo: another file stands under the name the job gave (saved over since).
inline constexpr int replacedAfterJob = -2;
// Undo: the file is nowhere the job or a later one left it.
inline constexpr int movedAway = -3;
} // namespace kept

// One entry that kept its name, and why.
struct KeptEntry {
    qsizetype index = 0;
    QByteArray entry;
    // What the file system said; empty when the naming rule refused the new
    // name (it would not have been one plain name in the folder).
    std::optional<FsError> error;
};

// What a job did, entry by entry.
struct RenameReport {
    std::vector<qsizetype> renamed; // now under their new names, in list order
    NameList newNames;              // those new names, in the same order
    qsizetype unchanged = 0;        // the new name was the old one: nothing to do
    std::vector<KeptEntry> refused; // the rule gave no usable name
    std::vector<KeptEntry> failed;  // the rename was refused or failed
    // The folder could not be opened, or the path no longer leads to the
    // folder that was listed: nothing was renamed.
    std::optional<FsError> folderError;
    // The journal could not be written: the job ran, but cannot be undone.
    std::optional<FsError> journalError;
    qsizetype journalled = 0; // renames planned in the journal
    // The planned renames (by their place in the journal) that failed, for
    // the journal's end: a redo leaves these as the job did.
    std::vector<qsizetype> failedSteps;
};

} // namespace tarsiko
