// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarsiko {

struct RenamePlan;
class JournalSummaries;

// The record of one rename job, written once before its first rename so that
// the job can be undone afterwards, even after the program was killed half
// way. It holds the folder's path bytes with its device and inode, and for
// every planned rename the entry's inode, its old name, its new name and the
// temporary name a change of letter case passes through (empty when none).
// Names are exact bytes.
//
// On disk: "TARSIKOJ", a version, a state byte (running, finished, undone),
// the body's length, then the body (machine id, folder, entries) and a CRC-32
// of the body. Anything truncated, damaged, of another version or from
// another machine is refused whole. After the digest may follow small records
// with their own checks: when the job began, and how many files it really
// renamed, written at its end (bytes that do not check are left over from an
// earlier record, and ignored).
//
// The object that wrote a journal, or took it with hold(), keeps it open
// under an exclusive flock for as long as it lives; the lock goes with the
// process, however that ends. The state folder is no trusted place: the
// journal is created exclusively, never through a link, and renamed into
// place; it is read only when it is a plain file, and never beyond what its
// header says it holds.
class RenameJournal {
public:
    // A job redone is Finished again; one undone in part (some files could
    // not go back) counts as undone for the walk back, and its header holds
    // how many were left.
    enum class State : std::uint8_t { Running = 1, Finished = 2, Undone = 3, UndoneInPart = 4 };
    enum class Refusal { Missing, Damaged, OtherMachine };

    struct Entry {
        std::uint64_t inode = 0;
        QByteArray oldName, newName, caseTemp;
    };
    struct Record {
        State state = State::Running;
        QByteArray folder;
        std::uint64_t device = 0, inode = 0;
        qsizetype count = 0;        // planned renames
        qsizetype renamed = -1;     // done by the job, when it said so at its end
        std::int64_t startedNs = 0; // when it began (0: not known)
        // The folder's birth time when the job began, where the file system
        // tells (0: not known): with the device and inode, what the folder
        // is known by wherever it is moved on its volume.
        std::int64_t folderBornNs = 0;
        qsizetype left = 0;   // files an undo in part left (UndoneInPart)
        bool foreign = false; // peekFolder(): written on another machine
        // Empty files made to claim a name for a planned entry (step) on a
        // file system that can neither rename without replacing nor link,
        // by the job or an undo: removable while still that inode, empty.
        struct Placeholder {
            qsizetype step = 0;
            std::uint64_t inode = 0;
        };
        std::vector<Placeholder> placeholders;
        std::vector<qsizetype> failedSteps; // planned renames the job could not do
        std::vector<Entry> entries;         // all of them, unless only a summary was read
    };

    // The journal `name` in `folder` (see defaultFolder()), reached through
    // `fs`; the machine id is this machine's unless a test gives another.
    explicit RenameJournal(QByteArray folder = defaultFolder(),
                           std::optional<QByteArray> machineId = std::nullopt,
                           QByteArray name = legacyName(), FileSystem &fs = FileSystem::real());
    ~RenameJournal();
    RenameJournal(const RenameJournal &) = delete;
    RenameJournal &operator=(const RenameJournal &) = delete;

    // $XDG_STATE_HOME/Tarsiko, or ~/.local/state/Tarsiko.
    static QByteArray defaultFolder();
    // The one journal of the first releases, still offered.
    static QByteArray legacyName() { return "last-job.journal"; }
    QByteArray file() const;
    const QByteArray &name() const { return name_; }

    // Takes the existing journal for this object alone: false when it is not
    // a plain file, or another object (in any process) holds it.
    bool hold();
    bool held() const { return file_.isOpen(); }

    // --- Writing. write() puts the whole plan of a job, in one pass, in the
    // running state, into a new file that is flushed to disk and renamed
    // into place, and holds it. `inodes` holds what stands under each
    // planned entry's old name.
    Status write(const FolderHandle &folder, const RenamePlan &plan, const ListedNames &entries,
                 const std::vector<std::uint64_t> &inodes, std::int64_t folderBornNs = 0);
    // Notes an empty file made to claim a name for planned entry `step`
    // (held journals only).
    void notePlaceholder(qsizetype step, std::uint64_t inode);
    // Marks the job ended, with the number of files it renamed.
    // The steps that failed are noted first, so that a redo leaves them.
    Status finish(qsizetype renamed, const std::vector<qsizetype> &failedSteps = {});
    // Changes the state of the journal on disk: the state and, for
    // UndoneInPart, the number of files left, in one write, flushed to the
    // disk before this returns.
    Status mark(State state, qsizetype left = 0);

    // Summaries shared with every journal object given the same: a journal
    // one of them wrote, marked or read is known to the others without
    // reading it again, as long as the file is the one it left.
    void shareSummaries(std::shared_ptr<JournalSummaries> summaries)
    {
        summaries_ = std::move(summaries);
    }

    // --- Reading.
    struct Loaded {
        std::optional<Record> record;
        Refusal refusal = Refusal::Missing; // when there is no record
    };
    Loaded load() const;
    // The same checks, without the entries: what an offer of undo needs. The
    // journal this object wrote or marked last is known without reading it
    // again, as long as the file is the one it left.
    Loaded loadSummary() const;
    // The state and the folder named at the start of the body (with the
    // records that follow the body at once: when the job began, the
    // folder's birth time), read without the entries and unchecked by the
    // digest: what cleaning up and the history need to tell one folder's
    // jobs from another's, and no ground for an undo. A journal of another
    // machine is told as `foreign`.
    // Nothing when the header or that start does not hold together.
    std::optional<Record> peekFolder() const;

private:
    FileSystem &fs_;
    QByteArray folder_;
    QByteArray name_;
    QByteArray machineId_;
    OpenFile file_;               // held, under the lock
    mutable qsizetype endAt_ = 0; // where the next record after the digest goes

    friend class JournalSummaries;
    // What the file looked like when this object last wrote, marked or read
    // it, and the summary it held then.
    struct Known {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, changedNs = 0;
        Record summary;
    };
    Loaded read(bool entries) const;
    // The journal opened for one reading (a plain file only), when it is
    // not held.
    Result<OpenFile> openForReading() const;
    // What the journal's file is now (a plain file only).
    Result<EntryStat> identify() const;
    void release();
    void remember(Record summary) const;
    // The summary remembered, while the file is still as it was left.
    std::optional<Record> stillKnown() const;
    mutable std::optional<Known> known_;
    std::shared_ptr<JournalSummaries> summaries_;
};

// The summaries of a few journals, by file, as RenameJournal objects last
// left them; from any thread.
class JournalSummaries {
public:
    void put(const QByteArray &file, const RenameJournal::Known &known);
    void forget(const QByteArray &file);
    std::optional<RenameJournal::Known> get(const QByteArray &file) const;

private:
    // More than the history keeps: beyond this many, all are forgotten.
    static constexpr size_t most = 256;
    mutable std::mutex mutex_;
    std::unordered_map<QByteArray, RenameJournal::Known> known_;
};

} // namespace tarsiko
