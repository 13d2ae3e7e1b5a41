// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>

#include <functional>
#include <optional>

namespace tarsiko {

// Moves entries within one open folder without ever replacing one, for the
// rename job and its undo alike.
//
// A change of letter case alone needs more on a file system that ignores case:
// there the new spelling already names the file itself, every no-replace step
// refuses it, and the file has to pass through a temporary name. Whether that
// is so is decided without trusting inode numbers alone (a FUSE file system
// may give each spelling a number of its own): the names must fold to the
// same text, and the folder must hold no entry whose bytes are exactly the new
// name.
class EntryMover {
public:
    EntryMover(FileSystem &fs, const FolderHandle &folder) : fs_(fs), folder_(folder) {}

    // `caseTemp` is the temporary name for a change of letter case, already
    // recorded where a crash can find it; empty when the names differ in more
    // than case. Should the second step fail, the file goes back to `from`;
    // should that fail too, it stays under `caseTemp`.
    Status move(QByteArrayView from, QByteArrayView to, QByteArrayView caseTemp);

    // Hears of every empty file made to claim a name on the way (where the
    // file system takes that path), as soon as it is made.
    std::function<void(const EntryStat &)> placeholderMade;

private:
    Status step(QByteArrayView from, QByteArrayView to)
    {
        return fs_.renameNoReplace(folder_, from, to, placeholderMade);
    }
    bool sameEntry(QByteArrayView from, QByteArrayView to);

    FileSystem &fs_;
    const FolderHandle &folder_;
    // The folder's names, read the first time a change of case needs them
    // and kept in step with the moves made here since.
    std::optional<QSet<QByteArray>> names_;
};

} // namespace tarsiko
