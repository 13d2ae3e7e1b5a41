// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_report.h"

#include <QString>

#include <functional>

namespace tarsiko {

// What undoing the last job would do now, found without renaming anything.
struct UndoOffer {
    enum class Status {
        Ready,          // the journal is sound and its folder is where it was
        Nothing,        // no journal
        Damaged,        // truncated, garbage or of another version
        OtherMachine,   // written on another machine
        AlreadyUndone,  // one undo is all a job gets
        FolderGone,     // the recorded path leads to no folder
        FolderReplaced, // the recorded path leads to another folder
    };
    Status status = Status::Nothing;
    QByteArray folder;                   // the recorded folder, when there is a journal
    std::uint64_t device = 0, inode = 0; // and its identity
    qsizetype files = 0;                 // renames the journal holds
    qsizetype renamed = -1;              // of those, done by the job (-1: not known)
    bool interrupted = false;            // the job never reached its end
};

// What an undo did, entry by entry.
struct UndoReport {
    UndoOffer offer;
    qsizetype restored = 0;   // back under the old name
    qsizetype notRenamed = 0; // still under the old name: the job never got to it
    qsizetype changed = 0;    // gone or replaced: nothing to do
    // Under its new name still, but it could not go back (the old name is
    // taken, the folder read-only): the journal stays offered for these.
    qsizetype left = 0;
    static constexpr size_t entriesKept = 5;
    std::vector<KeptEntry> leftEntries; // the first few, under the name they keep
};

// Undoes the last rename job from its journal. Every entry whose new name (or
// the temporary name of a change of case cut short) still holds the recorded
// inode goes back to its old name with the same never-replacing rename, in the
// folder the journal names, opened again and checked by device and inode;
// everything else is left alone and counted. Entries go back in reverse
// order, so a name freed by a later entry is free again for an earlier one.
// A journal is marked undone, and offers nothing more, once nothing is left
// to do; while a file could not go back, it stays offered. A file is known by
// its inode within the folder's volume: the device its entry reports may be
// a layer's of a union file system.
class RenameUndo {
public:
    RenameUndo(FileSystem &fs, RenameJournal &journal) : fs_(fs), journal_(journal) {}

    UndoOffer offer();
    // step(done, count) after every entry.
    UndoReport run(const std::function<void(qsizetype done, qsizetype count)> &step = {});

private:
    // With the entries for an undo, without them for an offer.
    UndoOffer check(std::optional<RenameJournal::Record> &record, FolderHandle &folder,
                    bool withEntries);

    // Removes the empty files noted as made for an entry that are still
    // exactly that.
    void removePlaceholders(const FolderHandle &folder, const RenameJournal::Entry &e,
                            const std::vector<std::uint64_t> &inodes);

    FileSystem &fs_;
    RenameJournal &journal_;
};

// The menu item's tooltip, as plain text: the folder and the number of files
// renamed, or why there is nothing to undo.
QString undoToolTip(const UndoOffer &offer);
// The same, and what the last undo of that journal could not do.
QString undoToolTip(const UndoOffer &offer, const UndoReport *last);
// What an undo that just ran left undone, file by file, for the summary
// line; empty when it left nothing.
QString undoResultText(const UndoReport &report);
// The menu item's own text: the folder is named when it is not the one on
// show.
QString undoItemText(const UndoOffer &offer, bool folderShown);

} // namespace tarsiko
