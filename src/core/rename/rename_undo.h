// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_report.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarsiko {

// What undoing the last job would do now, found without renaming anything.
struct UndoOffer {
    enum class Status {
        Ready,          // the journal is sound and its folder is where it was
        Nothing,        // no journal
        Damaged,        // truncated, garbage or of another version
        OtherMachine,   // written on another machine
        AlreadyUndone,  // undone already (or, for a redo, not undone)
        FolderGone,     // the recorded path leads to no folder
        FolderReplaced, // the recorded path leads to another folder
    };
    Status status = Status::Nothing;
    QByteArray folder;                   // the recorded folder, when there is a journal
    std::uint64_t device = 0, inode = 0; // and its identity
    qsizetype files = 0;                 // renames the journal holds
    qsizetype renamed = -1;              // of those, done by the job (-1: not known)
    bool interrupted = false;            // the job never reached its end
    qsizetype left = 0;                  // an undo in part: the files it left
};

// What an undo (or a redo) did, entry by entry. For a redo, "restored" is
// renamed forward again and "notRenamed" already under the job's name.
struct UndoReport {
    UndoOffer offer;
    qsizetype restored = 0;   // back under the old name
    qsizetype notRenamed = 0; // still under the old name: the job never got to it
    qsizetype changed = 0;    // gone or replaced: nothing to do
    // Under its new name still, but it could not go back (the old name is
    // taken, the folder read-only): a retry may bring these back.
    qsizetype left = 0;
    // The mark could not be written, or the folder not flushed before it:
    // what was done is done, but the history does not know it.
    std::optional<FsError> markError;
    static constexpr size_t entriesKept = 10;
    // The first files left alone (changed or left), each under the name it
    // keeps, and why.
    std::vector<KeptEntry> leftEntries;
    qsizetype alone() const { return changed + left; }
    // Every file the job renamed is where the step wanted it.
    bool complete() const { return offer.status == UndoOffer::Status::Ready && alone() == 0; }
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
//
// The same object redoes a job undone (Direction::Forward): every entry whose
// old name holds the recorded inode goes to its new name again, in the job's
// order, and the journal is marked finished. Either way the folder is flushed
// to the disk before the mark, so that a mark never says more than is there.
class RenameUndo {
public:
    enum class Direction { Back, Forward };
    RenameUndo(FileSystem &fs, RenameJournal &journal, Direction direction = Direction::Back)
        : fs_(fs), journal_(journal), direction_(direction)
    {
    }

    // The path the folder has now, when it was moved since (it must still
    // be the recorded folder: device, inode and, where known, birth time).
    void setFolderPath(QByteArray path) { folderPath_ = std::move(path); }
    // The marks written through this one (else the folder's).
    void setJournalFileSystem(FileSystem &fs) { journalFs_ = &fs; }
    // A job undone in part may be undone again for what it left (Back only).
    void setRetry(bool retry) { retry_ = retry; }
    // Where a file of this job may stand under a later job's name: the
    // names, for an inode (an undo of that later job left it there).
    std::function<QByteArrayList(std::uint64_t inode)> laterNames;

    UndoOffer offer();
    // step(done, count) after every entry.
    UndoReport run(const std::function<void(qsizetype done, qsizetype count)> &step = {});

private:
    UndoReport runForward(RenameJournal::Record &record, FolderHandle &folder,
                          const std::function<void(qsizetype, qsizetype)> &step, UndoReport report);
    // Flushes the folder, then marks the journal.
    void markAfterFlush(const FolderHandle &folder, RenameJournal::State state, UndoReport &report);
    // With the entries for an undo, without them for an offer.
    UndoOffer check(std::optional<RenameJournal::Record> &record, FolderHandle &folder,
                    bool withEntries);

    // Removes the empty files noted as made for an entry that are still
    // exactly that.
    void removePlaceholders(const FolderHandle &folder, const RenameJournal::Entry &e,
                            const std::vector<std::uint64_t> &inodes);

    FileSystem &fs_;
    RenameJournal &journal_;
    Direction direction_;
    bool retry_ = false;
    FileSystem *journalFs_ = nullptr;
    std::optional<QByteArray> folderPath_;
};

// The menu item's tooltip, as plain text: the folder and the number of files
// renamed, or why there is nothing to undo.
QString undoToolTip(const UndoOffer &offer);
// The same, and what the last undo of that journal could not do.
QString undoToolTip(const UndoOffer &offer, const UndoReport *last);
// What an undo that just ran left undone, file by file, for the summary
// line; empty when it left nothing.
QString undoResultText(const UndoReport &report);
// The names an undo or redo left alone, each with its reason: the first ten,
// then «и ещё N».
QStringList leftAloneLines(const UndoReport &report);
// The menu items' own texts, reasons included (never only in a tooltip):
// «Отменить: переименование 30 файл(-ов)», the folder named when it is not
// the one on show; «Отменить нельзя: запись повреждена»; «Нечего отменять».
QString undoItemText(const UndoOffer &offer, bool folderShown);
// «Повторить: переименование 30 файл(-ов)», «Нечего повторять».
// Why an undo or redo cannot be had, in a few words: «запись повреждена».
QString refusalText(UndoOffer::Status status);
QString redoItemText(const UndoOffer &offer);
// «Вернуть оставшиеся (2)».
QString retryItemText(const UndoOffer &offer);
// A job whose journal could not be written: «Отменить нельзя: журнал не
// записан — нет места».
QString unjournalledItemText(const FsError &error);

} // namespace tarsiko
