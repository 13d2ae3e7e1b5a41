// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarsiko {

// What a folder is known by wherever it is moved on its volume: its device,
// its inode and, where the file system tells, its birth time (a folder made
// later under a freed inode number is another). The path is where it is now.
struct FolderKey {
    QByteArray path;
    std::uint64_t device = 0, inode = 0;
    std::int64_t bornNs = 0; // 0: not known
    // Whether a job's record is of this folder (its path aside).
    bool matches(const RenameJournal::Record &record) const;
};

// The key of the folder at `path` now.
Result<FolderKey> folderKeyOf(FileSystem &fs, const QByteArray &path);

// One job of a folder's chain, as its journal's start tells it (unchecked by
// the digest: an undo reads and checks the whole journal).
struct HistoryStep {
    QByteArray journal; // its file's name in the jobs folder
    RenameJournal::State state = RenameJournal::State::Running;
    QByteArray folder; // the path recorded by the job
    qsizetype files = 0;
    qsizetype left = 0; // an undo in part: files it left
    std::int64_t startedNs = 0;
    bool undone() const
    {
        return state == RenameJournal::State::Undone || state == RenameJournal::State::UndoneInPart;
    }
};

// The history of every folder's rename jobs: one journal per job in
// <state>/jobs (see JobJournals), the jobs of one folder forming a chain,
// newest first, ordered by when they began. Any window, and the terminal,
// work on the same chain.
//
// The walk back: an undo takes the newest job not yet undone; a redo the job
// undone last (the oldest of the undone jobs above the first that is not).
// An undo that left files counts as a step all the same; a retry undoes that
// job again for what it left. A new job drops what could be redone.
//
// A folder's lock (<state>/jobs/<device>-<inode>.lock, an exclusive flock
// through the FileSystem) is held while a job, an undo or a redo of that
// folder runs; whoever finds it held does nothing to the files. Cleaning up
// never removes the journals of a folder whose lock another holds.
//
// Bounds: at most `Bounds::jobs` journals and `Bounds::bytes` in all, none
// older than `Bounds::ageNs`, the oldest going first; the newest job of each
// folder is always kept.
//
// Widget-free: every call returns values, and undo/redo take a progress
// callback, so that a window, the terminal or a worker thread can use it.
class FolderHistory {
public:
    struct Bounds {
        int jobs = 100;
        std::int64_t bytes = std::int64_t(256) << 20;
        std::int64_t ageNs = std::int64_t(90) * 24 * 3600 * 1000000000;
    };
    enum class Action { Undo, Redo, Retry };
    using Progress = std::function<void(qsizetype done, qsizetype count)>;

    struct Outcome {
        enum class Kind {
            Done,    // ran: the report says how far
            Nothing, // nothing to undo (or redo, or retry)
            Busy,    // the folder's lock is held by another job or undo
            Refused, // the journal or the folder refused it: report.offer says why
        };
        Kind kind = Kind::Nothing;
        UndoReport report;
        HistoryStep step; // the job it took, when it took one
    };

    // `fs` for the folders renamed; `stateFs`, if given, for the journals
    // and locks in the state folder (else `fs`).
    explicit FolderHistory(FileSystem &fs, QByteArray stateFolder = RenameJournal::defaultFolder(),
                           std::optional<QByteArray> machineId = std::nullopt,
                           FileSystem *stateFs = nullptr);
    FolderHistory(const FolderHistory &) = delete;
    FolderHistory &operator=(const FolderHistory &) = delete;

    QByteArray jobsFolder() const { return jobs_; }
    void setBounds(Bounds bounds) { bounds_ = bounds; }

    // The jobs of one folder, newest first. The journals of the first
    // releases join their chains first.
    std::vector<HistoryStep> chain(const FolderKey &folder) const;
    // Which step of a chain each action takes (-1: none).
    static int stepFor(const std::vector<HistoryStep> &chain, Action action);
    // The newest job not undone of any folder but `except`, with its
    // folder's key as recorded: what the menu offers beside the folder on
    // show.
    std::optional<std::pair<HistoryStep, FolderKey>> newestElsewhere(const FolderKey &except) const;

    // What the action would do now, read without renaming anything.
    UndoOffer offer(const FolderKey &folder, Action action) const;
    // All that a menu offers for a folder, from one reading of the jobs
    // folder: undo, redo, retry, and the newest job of another folder.
    struct Offers {
        UndoOffer undo, redo, retry;
        std::optional<std::pair<HistoryStep, FolderKey>> elsewhere;
        UndoOffer elsewhereUndo;
    };
    Offers offers(const FolderKey &folder) const;
    // Takes the folder's lock and runs the action on its chain (without the
    // lock where none can be had, the state folder read-only or full).
    Outcome run(const FolderKey &folder, Action action, const Progress &progress = {});
    Outcome undo(const FolderKey &folder, const Progress &progress = {})
    {
        return run(folder, Action::Undo, progress);
    }
    Outcome redo(const FolderKey &folder, const Progress &progress = {})
    {
        return run(folder, Action::Redo, progress);
    }

    // The folder's lock, for a job: fails with EWOULDBLOCK while another
    // holds it. Held for as long as the OpenFile lives.
    Result<OpenFile> lock(const FolderKey &folder);
    // A journal for a new job.
    std::unique_ptr<RenameJournal> fresh() const;
    // After a job of `folder` wrote `current`: what could be redone there
    // goes, and the bounds are kept. The caller holds the folder's lock.
    void jobWritten(const FolderKey &folder, const RenameJournal &current);
    // Keeps the bounds; `locked` is a folder whose lock the caller holds.
    void prune(const FolderKey *locked = nullptr);

    // Changes whenever the folder's chain gains a job or a job's state
    // changes: a window compares it with what it listed.
    QByteArray stamp(const FolderKey &folder) const;

private:
    struct Kept {
        QByteArray name;
        std::int64_t size = 0, startedNs = 0;
        std::optional<RenameJournal::Record> record; // its start, when it has one
    };
    std::vector<Kept> all() const; // newest first
    std::vector<HistoryStep> chainOf(const std::vector<Kept> &kept, const FolderKey &folder) const;
    std::optional<std::pair<HistoryStep, FolderKey>>
    newestElsewhereOf(const std::vector<Kept> &kept, const FolderKey &except) const;
    UndoOffer offerOf(const std::vector<HistoryStep> &steps, const FolderKey &folder,
                      Action action) const;
    // The undo (or redo) of one journal of `folder`.
    RenameUndo undoFor(RenameJournal &journal, const FolderKey &folder, Action action) const;
    QByteArray lockName(const FolderKey &folder) const;
    bool remove(const QByteArray &name) const;

    FileSystem &fs_;
    FileSystem &stateFs_;
    QByteArray state_, jobs_;
    std::optional<QByteArray> machineId_;
    Bounds bounds_;
    // What journals this history wrote, marked or read hold, known without
    // reading them again: the offers after a job of a million files.
    std::shared_ptr<JournalSummaries> summaries_ = std::make_shared<JournalSummaries>();
};

// What the action came to, for the status line and a screen reader, short
// enough for that line: «Отменено: 30 файл(-ов)», «Отменено 28 из 30»,
// «Нечего отменять», «Повторено: 30 файл(-ов)», «Папка занята другим
// переименованием», «Нельзя: запись повреждена».
QString outcomeStatusText(FolderHistory::Action action, const FolderHistory::Outcome &outcome);
// The files it left alone, with their reasons, for the summary line's
// description; empty when it left none.
QString outcomeDetailText(FolderHistory::Action action, const FolderHistory::Outcome &outcome);

} // namespace tarsiko
