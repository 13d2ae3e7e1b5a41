// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The history of a folder's jobs over real folders: the walk back and
// forward through its chain, the folder's lock, an undo in part and its
// retry, files found under a later job's names, a file saved over during a
// job, the marks written only after the renames are on the disk, and kills
// in the middle of a chain.
#include "core/fs/faulty_file_system.h"
#include "core/rename/entry_move.h"
#include "core/rename/folder_history.h"
#include "core/rename/job_result.h"
#include "core/rename/rename_job.h"
#include "folder_snapshot.h"
#include "listing.h"
#include "temp_folder.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarsiko;
using Action = FolderHistory::Action;
using Kind = FolderHistory::Outcome::Kind;

namespace {

// A job over every file of the folder, as a window or the terminal runs it:
// under the folder's lock, journalled in the history, what could be redone
// dropped after it.
RenameReport jobIn(FolderHistory &history, FileSystem &fs, const QByteArray &folder,
                   const QString &templ)
{
    const FolderKey key = *folderKeyOf(fs, folder);
    auto lock = history.lock(key);
    if (!lock)
        return {};
    const Listing names(folder);
    auto journal = history.fresh();
    RenameJob job(fs,
                  {folder, QStringLiteral("*"), templ, &names, names.device(), names.folderInode()},
                  journal.get());
    RenameReport report = job.run();
    if (report.journalled > 0 && !report.journalError)
        history.jobWritten(key, *journal);
    return report;
}

FolderKey keyOf(const QByteArray &folder)
{
    return *folderKeyOf(FileSystem::real(), folder);
}

// Thirty camera files, each holding its own name.
bool cameraFiles(TempFolder &dir, int count = 30)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "IMG_" + QByteArray::number(2001 + i) + ".jpg";
        if (!dir.create(name, "photo " + name))
            return false;
    }
    return true;
}

// A folder on a file system that ignores letter case and has hard links but
// no rename flag (as some network shares are): a name finds the entry under
// any spelling, and the spelling the folder lists is the entry's own.
class CaseBlind final : public FileSystem {
public:
    Result<FolderHandle> openFolder(const QByteArray &path) override
    {
        return real().openFolder(path);
    }
    Result<FolderListing> listFolder(const FolderHandle &f) override
    {
        return real().listFolder(f);
    }
    Result<bool> isFolder(const FolderHandle &f, QByteArrayView n) override
    {
        return real().isFolder(f, spelling(f, n));
    }
    Result<std::int64_t> fileLength(const FolderHandle &f, QByteArrayView n) override
    {
        return real().fileLength(f, spelling(f, n));
    }
    Result<EntryStat> statEntry(const FolderHandle &f, QByteArrayView n) override
    {
        return real().statEntry(f, spelling(f, n));
    }
    Status renameExclusive(const FolderHandle &f, QByteArrayView, QByteArrayView) override
    {
        return FsError{EINVAL, f.path()};
    }
    Status linkEntry(const FolderHandle &f, QByteArrayView a, QByteArrayView b) override
    {
        if (real().statEntry(f, spelling(f, b)))
            return FsError{EEXIST, f.pathOf(b)};
        return real().linkEntry(f, spelling(f, a), b);
    }
    Result<EntryStat> createExclusive(const FolderHandle &f, QByteArrayView n) override
    {
        if (real().statEntry(f, spelling(f, n)))
            return FsError{EEXIST, f.pathOf(n)};
        return real().createExclusive(f, n);
    }
    Status replaceEntry(const FolderHandle &f, QByteArrayView a, QByteArrayView b) override
    {
        return real().replaceEntry(f, spelling(f, a), spelling(f, b));
    }
    Status removeEntry(const FolderHandle &f, QByteArrayView n) override
    {
        return real().removeEntry(f, spelling(f, n));
    }
    Status syncFolder(const FolderHandle &f) override { return real().syncFolder(f); }
    Result<OpenFile> openFile(const FolderHandle &f, QByteArrayView n, OpenMode m) override
    {
        return real().openFile(f, n, m);
    }
    Status writeAt(const OpenFile &file, QByteArrayView b, std::int64_t at) override
    {
        return real().writeAt(file, b, at);
    }
    Status flushFile(const OpenFile &file) override { return real().flushFile(file); }
    Result<qsizetype> readAt(const OpenFile &file, char *to, qsizetype size,
                             std::int64_t at) override
    {
        return real().readAt(file, to, size, at);
    }
    Result<EntryStat> statFile(const OpenFile &file) override { return real().statFile(file); }
    Result<OpenFile> writeNewFile(const FolderHandle &f, QByteArrayView n, const FileWriter &w,
                                  const EntryStat *like, std::uint32_t mode, bool lock) override
    {
        return real().writeNewFile(f, n, w, like, mode, lock);
    }
    Result<FileContent> readSmallFile(const FolderHandle &f, QByteArrayView n,
                                      std::int64_t limit) override
    {
        return real().readSmallFile(f, n, limit);
    }
    Status makeFolder(const FolderHandle &f, QByteArrayView n) override
    {
        return real().makeFolder(f, n);
    }
    Status moveEntry(const FolderHandle &f, QByteArrayView n, const FolderHandle &to,
                     QByteArrayView m) override
    {
        return real().moveEntry(f, n, to, m);
    }

private:
    // The spelling the folder holds of a name, or the name itself.
    QByteArray spelling(const FolderHandle &f, QByteArrayView name)
    {
        if (real().statEntry(f, name))
            return name.toByteArray();
        if (auto listed = real().listFolder(f)) {
            for (qsizetype i = 0; i < listed->size(); ++i) {
                if (foldsEqual(listed->name(i), name))
                    return listed->name(i).toByteArray();
            }
        }
        return name.toByteArray();
    }
};

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkBackAndForth_data();
    void walkBackAndForth();
    void newJobDropsTheRedo();
    void folderKnownByItsIdentity_data();
    void folderKnownByItsIdentity();
    void lockKeepsOthersOut();
    void undoInPartIsAStep();
    void olderJobFindsFilesUnderANewerName();
    void fileSavedOverDuringTheJob();
    void fileSavedOverAheadOfTheLooks();
    void markOnlyAfterTheFolderIsFlushed();
    void markFailsHalfWayThroughAChain_data();
    void markFailsHalfWayThroughAChain();
    void twoUndosAtOnce();
    void killedMidChain_data();
    void killedMidChain();
    void manyJobsStayBounded();
    void chainStopsAtABadJournal_data();
    void chainStopsAtABadJournal();
    void secondNameOfACaseChange_data();
    void secondNameOfACaseChange();
};

void TestHistory::walkBackAndForth_data()
{
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<bool>("moveFolder");
    QTest::addColumn<int>("keptName"); // a name taken before the first job (-1: none)
    QTest::newRow("a typo put right") << QStringList{"Holidya_", "Holiday_"} << false << -1;
    QTest::newRow("three jobs") << QStringList{"A", "B", "C"} << false << -1;
    QTest::newRow("the same template twice, a name kept the first time")
        << QStringList{"Holiday_", "Holiday_"} << false << 1;
    QTest::newRow("the folder moved after the jobs")
        << QStringList{"Holidya_", "Holiday_"} << true << -1;
}

// Ctrl+Z walks back job by job to the names before the first, byte for
// byte; Ctrl+Shift+Z walks forward again to the last job's names.
void TestHistory::walkBackAndForth()
{
    QFETCH(QStringList, templates);
    QFETCH(bool, moveFolder);
    QFETCH(int, keptName);
    TempFolder root, state;
    QVERIFY(root.createFolder("photos"));
    QByteArray folder = root.pathOf("photos");
    TempFolder *r = &root;
    {
        for (int i = 0; i < 30; ++i) {
            const QByteArray name = "IMG_" + QByteArray::number(2001 + i) + ".jpg";
            QVERIFY(r->create("photos/" + name, "photo " + name));
        }
        if (keptName >= 0) // a folder under a planned name: that file keeps its name
            QVERIFY(r->createFolder("photos/Holiday_" + QByteArray::number(keptName) + ".jpg"));
    }
    const FolderSnapshot original = snapshotOf(folder);
    FolderHistory history(FileSystem::real(), state.path());
    std::vector<FolderSnapshot> after;
    for (const QString &t : templates) {
        const RenameReport report = jobIn(history, FileSystem::real(), folder, t);
        QVERIFY(report.journalled > 0);
        after.push_back(snapshotOf(folder));
    }
    if (keptName >= 0) // the second Enter renames only what the first left
        QVERIFY(history.chain(keyOf(folder)).front().files < 30);
    if (moveFolder) {
        const QByteArray moved = root.pathOf("moved photos");
        QCOMPARE(::rename(folder.constData(), moved.constData()), 0);
        folder = moved;
    }
    const FolderKey key = keyOf(folder);
    QCOMPARE(history.chain(key).size(), size_t(templates.size()));

    for (int k = int(templates.size()) - 1; k >= 0; --k) {
        const UndoOffer offer = history.offer(key, Action::Undo);
        QCOMPARE(offer.status, UndoOffer::Status::Ready);
        const FolderHistory::Outcome undone = history.undo(key);
        QCOMPARE(undone.kind, Kind::Done);
        QVERIFY(undone.report.complete());
        const FolderSnapshot now = snapshotOf(folder);
        const FolderSnapshot &expected = k == 0 ? original : after[size_t(k - 1)];
        QVERIFY2(now == expected, describeDifference(expected, now).constData());
    }
    QCOMPARE(history.undo(key).kind, Kind::Nothing);
    QCOMPARE(history.offer(key, Action::Undo).status, UndoOffer::Status::Nothing);

    for (size_t k = 0; k < size_t(templates.size()); ++k) {
        QCOMPARE(history.offer(key, Action::Redo).status, UndoOffer::Status::Ready);
        const FolderHistory::Outcome redone = history.redo(key);
        QCOMPARE(redone.kind, Kind::Done);
        // What the job could not rename its redo leaves as the job did.
        QVERIFY(redone.report.complete());
        QCOMPARE(redone.report.notRenamed > 0, keptName >= 0);
        const FolderSnapshot now = snapshotOf(folder);
        QVERIFY2(now == after[k], describeDifference(after[k], now).constData());
    }
    QCOMPARE(history.redo(key).kind, Kind::Nothing);
    // And back again: a job redone is undone like any.
    QCOMPARE(history.undo(key).kind, Kind::Done);
    QCOMPARE(snapshotOf(folder), after[after.size() - 2]);
}

// A new job in the folder drops what could be redone; the jobs before it
// stay to walk back through.
void TestHistory::newJobDropsTheRedo()
{
    TempFolder dir, state;
    QVERIFY(cameraFiles(dir, 3));
    const FolderSnapshot original = snapshotOf(dir.path());
    FolderHistory history(FileSystem::real(), state.path());
    QVERIFY(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("A")).journalled == 3);
    QVERIFY(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("B")).journalled == 3);
    const FolderKey key = keyOf(dir.path());
    QCOMPARE(history.undo(key).kind, Kind::Done);
    QVERIFY(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("C")).journalled == 3);
    QCOMPARE(history.redo(key).kind, Kind::Nothing);
    QCOMPARE(history.chain(key).size(), size_t(2));
    QCOMPARE(history.undo(key).kind, Kind::Done);
    QCOMPARE(history.undo(key).kind, Kind::Done);
    QCOMPARE(snapshotOf(dir.path()), original);
}

void TestHistory::folderKnownByItsIdentity_data()
{
    QTest::addColumn<qulonglong>("device");
    QTest::addColumn<qulonglong>("inode");
    QTest::addColumn<qlonglong>("recordBorn");
    QTest::addColumn<qlonglong>("folderBorn");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same folder") << 1ull << 2ull << 5ll << 5ll << true;
    QTest::newRow("birth time not recorded (an older journal)")
        << 1ull << 2ull << 0ll << 5ll << true;
    QTest::newRow("no birth time on this file system") << 1ull << 2ull << 5ll << 0ll << true;
    QTest::newRow("a newer folder under a freed number") << 1ull << 2ull << 5ll << 6ll << false;
    QTest::newRow("another inode") << 1ull << 3ull << 5ll << 5ll << false;
    QTest::newRow("another volume") << 4ull << 2ull << 5ll << 5ll << false;
}

// A folder's chain follows its device, inode and birth time, not its path.
void TestHistory::folderKnownByItsIdentity()
{
    QFETCH(qulonglong, device);
    QFETCH(qulonglong, inode);
    QFETCH(qlonglong, recordBorn);
    QFETCH(qlonglong, folderBorn);
    QFETCH(bool, matches);
    RenameJournal::Record record;
    record.folder = "/old/path";
    record.device = 1;
    record.inode = 2;
    record.folderBornNs = recordBorn;
    const FolderKey key{"/new/path", device, inode, folderBorn};
    QCOMPARE(key.matches(record), matches);
}

// While another (a window, the terminal) holds the folder's lock, an undo
// does nothing to the files and says the folder is busy.
void TestHistory::lockKeepsOthersOut()
{
    TempFolder dir, state;
    QVERIFY(cameraFiles(dir, 3));
    FolderHistory mine(FileSystem::real(), state.path());
    FolderHistory theirs(FileSystem::real(), state.path());
    QCOMPARE(jobIn(mine, FileSystem::real(), dir.path(), QStringLiteral("P")).journalled, 3);
    const FolderKey key = keyOf(dir.path());
    const FolderSnapshot renamed = snapshotOf(dir.path());
    {
        auto held = theirs.lock(key);
        QVERIFY(held);
        const FolderHistory::Outcome busy = mine.undo(key);
        QCOMPARE(busy.kind, Kind::Busy);
        QCOMPARE(outcomeStatusText(Action::Undo, busy),
                 QStringLiteral("Папка занята другим переименованием"));
        QCOMPARE(snapshotOf(dir.path()), renamed);
        QCOMPARE(mine.lock(key).error().code, EWOULDBLOCK);
        // Nor does a job start there.
        QCOMPARE(jobIn(mine, FileSystem::real(), dir.path(), QStringLiteral("Q")).journalled, 0);
        QCOMPARE(snapshotOf(dir.path()), renamed);
    }
    const FolderHistory::Outcome done = mine.undo(key);
    QCOMPARE(done.kind, Kind::Done);
    QCOMPARE(outcomeStatusText(Action::Undo, done), QStringLiteral("Отменено: 3 файл(-ов)"));
}

// Files a b c renamed to Kx0 Kx1 Kx2, then a new a.txt: the undo brings back
// two, says so, names the one left and why, and counts as a step; the retry
// brings back the last once its name is free.
void TestHistory::undoInPartIsAStep()
{
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b") && dir.create("c.txt", "c"));
    FolderHistory history(FileSystem::real(), state.path());
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("Kx")).journalled, 3);
    QVERIFY(dir.create("a.txt", "new a"));
    const FolderKey key = keyOf(dir.path());
    const FolderHistory::Outcome part = history.undo(key);
    QCOMPARE(part.kind, Kind::Done);
    QCOMPARE(part.report.restored, qsizetype(2));
    QCOMPARE(part.report.left, qsizetype(1));
    QCOMPARE(outcomeStatusText(Action::Undo, part), QStringLiteral("Отменено 2 из 3"));
    const QString detail = outcomeDetailText(Action::Undo, part);
    QVERIFY2(detail.contains(QStringLiteral("Kx0.txt — имя занято")), qPrintable(detail));
    QCOMPARE(dir.names(), (QByteArrayList{"Kx0.txt", "a.txt", "b.txt", "c.txt"}));
    const std::vector<HistoryStep> chain = history.chain(key);
    QCOMPARE(chain.front().state, RenameJournal::State::UndoneInPart);
    QCOMPARE(chain.front().left, qsizetype(1));

    // A step: nothing more to undo; what is left is offered as a retry.
    QCOMPARE(history.undo(key).kind, Kind::Nothing);
    const UndoOffer retry = history.offer(key, Action::Retry);
    QCOMPARE(retry.status, UndoOffer::Status::Ready);
    QCOMPARE(retryItemText(retry), QStringLiteral("Вернуть оставшиеся (1)"));
    QCOMPARE(history.run(key, Action::Retry).report.left, qsizetype(1)); // still taken
    QCOMPARE(::rename(dir.pathOf("a.txt").constData(), dir.pathOf("a new.txt").constData()), 0);
    const FolderHistory::Outcome rest = history.run(key, Action::Retry);
    QCOMPARE(rest.report.restored, qsizetype(1));
    QCOMPARE(outcomeStatusText(Action::Retry, rest), QStringLiteral("Возвращено: 1 файл(-ов)"));
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
    QCOMPARE(history.offer(key, Action::Retry).status, UndoOffer::Status::Nothing);
    QCOMPARE(history.chain(key).front().state, RenameJournal::State::Undone);
}

// The newer job's undo could not bring one file back (its name there was
// taken); undoing the older job finds it by its inode under the newer name.
void TestHistory::olderJobFindsFilesUnderANewerName()
{
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b"));
    FolderHistory history(FileSystem::real(), state.path());
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("P")).journalled, 2);
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("Q")).journalled, 2);
    QVERIFY(dir.create("P0.txt", "newcomer"));
    const FolderKey key = keyOf(dir.path());
    QCOMPARE(history.undo(key).report.left, qsizetype(1));
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt", "Q0.txt"}));
    const FolderHistory::Outcome older = history.undo(key);
    QVERIFY(older.report.complete());
    QCOMPARE(older.report.restored, qsizetype(2));
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "a.txt", "b.txt"}));
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
    QCOMPARE(dir.content("P0.txt"), QByteArray("newcomer"));
}

// A file saved over (a new inode under its name) after the journal was
// written and before its turn keeps its name, and the job says why; its undo
// leaves it alone too.
void TestHistory::fileSavedOverDuringTheJob()
{
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b") && dir.create("c.txt", "c"));
    FaultyFileSystem fs;
    bool saved = false;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::Rename && !saved) {
            saved = true; // as an editor saves, during the first rename
            if (!dir.create("c.txt.new", "c saved") ||
                ::rename(dir.pathOf("c.txt.new").constData(), dir.pathOf("c.txt").constData()))
                return EIO;
        }
        return 0;
    });
    FolderHistory history(fs, state.path());
    const RenameReport report = jobIn(history, fs, dir.path(), QStringLiteral("P"));
    QCOMPARE(report.renamed.size(), size_t(2));
    QCOMPARE(report.failed.size(), size_t(1));
    QCOMPARE(report.failed[0].entry, QByteArray("c.txt"));
    QCOMPARE(keptReason(report.failed[0]), QStringLiteral("файл заменён во время переименования"));
    QVERIFY(jobResultText(report).contains(QStringLiteral("c.txt — файл заменён")));
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt", "c.txt"}));
    fs.clear();
    const FolderHistory::Outcome undone = history.undo(keyOf(dir.path()));
    QCOMPARE(undone.report.restored, qsizetype(2));
    QCOMPARE(dir.content("c.txt"), QByteArray("c saved"));
}

// In a job of many files the names are looked at on a thread beside the
// renames, a few steps ahead of them and never further: a file saved over
// mid-job, 80 steps ahead of the renames, is seen all the same, and keeps its
// name.
void TestHistory::fileSavedOverAheadOfTheLooks()
{
    TempFolder dir, state;
    const int count = 600;
    const auto nameOf = [](int k) { return QByteArray::number(10000 + k) + ".txt"; };
    for (int k = 0; k < count; ++k)
        QVERIFY(dir.create(nameOf(k), "x"));
    const int savedAt = 200;
    const QByteArrayList savedOver{nameOf(savedAt + 80), nameOf(count - 1)};
    FaultyFileSystem fs;
    fs.letManyThreadsLook();
    std::thread::id renaming;
    int renames = 0, looksBeside = 0, furthestAhead = 0;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::Rename) {
            renaming = std::this_thread::get_id();
            furthestAhead = std::max(furthestAhead, looksBeside - renames);
            if (renames++ == savedAt) {
                for (const QByteArray &name : savedOver)
                    if (!dir.create(name + ".new", "saved") ||
                        ::rename(dir.pathOf(name + ".new").constData(),
                                 dir.pathOf(name).constData()))
                        return EIO;
            }
        } else if (call == FaultyFileSystem::Call::Stat && renaming != std::thread::id() &&
                   std::this_thread::get_id() != renaming) {
            ++looksBeside;
        }
        return 0;
    });
    FolderHistory history(fs, state.path());
    const RenameReport report = jobIn(history, fs, dir.path(), QStringLiteral("P"));
    fs.clear();
    QCOMPARE(report.renamed.size(), size_t(count - 2));
    QCOMPARE(report.failed.size(), size_t(2));
    for (const KeptEntry &f : report.failed) {
        QVERIFY2(savedOver.contains(f.entry), f.entry.constData());
        QCOMPARE(keptReason(f), QStringLiteral("файл заменён во время переименования"));
        QCOMPARE(dir.content(f.entry), QByteArray("saved"));
    }
    // The thread beside looks at each name once, in order, at most 64 steps
    // ahead of the rename under way.
    QVERIFY2(furthestAhead <= 65, QByteArray::number(furthestAhead).constData());
    if (std::thread::hardware_concurrency() >= 2)
        QVERIFY2(looksBeside > 0, "the names were looked at on the renaming thread only");
}

// The folder renamed back is flushed before the mark is written; where the
// flush fails, no mark says the job was undone, and the next undo, finding
// every file back, marks it.
void TestHistory::markOnlyAfterTheFolderIsFlushed()
{
    TempFolder dir, state;
    QVERIFY(cameraFiles(dir, 3));
    FaultyFileSystem fs;
    FolderHistory history(fs, state.path());
    QCOMPARE(jobIn(history, fs, dir.path(), QStringLiteral("P")).journalled, 3);
    const FolderKey key = keyOf(dir.path());
    QStringList calls;
    int syncError = EIO;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::SyncFolder && path == dir.path()) {
            calls << QStringLiteral("flush folder");
            return syncError;
        }
        if (call == FaultyFileSystem::Call::WriteAt && path.endsWith(".journal"))
            calls << QStringLiteral("mark");
        if (call == FaultyFileSystem::Call::FlushFile && path.endsWith(".journal"))
            calls << QStringLiteral("flush mark");
        return 0;
    });
    const FolderHistory::Outcome failed = history.undo(key);
    QCOMPARE(failed.report.restored, qsizetype(3));
    QVERIFY(failed.report.markError);
    QCOMPARE(calls, QStringList{"flush folder"});
    QCOMPARE(history.chain(key).front().state, RenameJournal::State::Finished);
    QVERIFY(outcomeDetailText(Action::Undo, failed).contains(QStringLiteral("не записана")));

    calls.clear();
    syncError = 0;
    const FolderHistory::Outcome marked = history.undo(key);
    QCOMPARE(marked.report.notRenamed, qsizetype(3));
    QVERIFY(!marked.report.markError);
    QCOMPARE(calls, (QStringList{"flush folder", "mark", "flush mark"}));
    QCOMPARE(history.chain(key).front().state, RenameJournal::State::Undone);

    // A redo the same way, once it has marked the job under way before its
    // first rename (cut short, it is undone as an interrupted job).
    calls.clear();
    QCOMPARE(history.redo(key).report.restored, qsizetype(3));
    QCOMPARE(calls, (QStringList{"mark", "flush mark", "flush folder", "mark", "flush mark"}));
    QCOMPARE(history.chain(key).front().state, RenameJournal::State::Finished);
}

void TestHistory::markFailsHalfWayThroughAChain_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("file"); // how the failing file's name ends
    QTest::newRow("the state folder read-only: the mark refused")
        << int(FaultyFileSystem::Call::WriteAt) << EROFS << QByteArray(".journal");
    QTest::newRow("the state folder full: the mark refused")
        << int(FaultyFileSystem::Call::WriteAt) << ENOSPC << QByteArray(".journal");
    QTest::newRow("the mark not flushed")
        << int(FaultyFileSystem::Call::FlushFile) << EIO << QByteArray(".journal");
    QTest::newRow("the journal not opened: nothing read, nothing done")
        << int(FaultyFileSystem::Call::OpenFile) << EACCES << QByteArray(".journal");
    QTest::newRow("no lock to be had: the files come back all the same")
        << int(FaultyFileSystem::Call::OpenFile) << EROFS << QByteArray(".lock");
}

// Two jobs; the state folder fails as the newer one's undo is marked: the
// files are back, the history does not say so, and once the state folder
// works again the walk goes on, every job undone once, to the originals.
void TestHistory::markFailsHalfWayThroughAChain()
{
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(QByteArray, file);
    TempFolder dir, state;
    QVERIFY(cameraFiles(dir, 3));
    const FolderSnapshot original = snapshotOf(dir.path());
    FaultyFileSystem stateFs;
    const bool marked = file == ".lock";
    FolderHistory history(FileSystem::real(), state.path(), std::nullopt, &stateFs);
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("A")).journalled, 3);
    const FolderSnapshot afterA = snapshotOf(dir.path());
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("B")).journalled, 3);
    const FolderSnapshot afterB = snapshotOf(dir.path());
    const FolderKey key = keyOf(dir.path());
    // A journal that cannot be opened cannot be read either: the undo
    // refuses before it touches a file.
    const bool unreadable = call == int(FaultyFileSystem::Call::OpenFile) && file == ".journal";
    stateFs.setRule([&](FaultyFileSystem::Call c, const QByteArray &path) {
        return c == FaultyFileSystem::Call(call) && path.endsWith(file) ? error : 0;
    });
    const FolderHistory::Outcome failed = history.undo(key);
    if (unreadable) {
        QCOMPARE(failed.report.restored, qsizetype(0));
        QCOMPARE(snapshotOf(dir.path()), afterB);
    } else {
        QCOMPARE(failed.report.restored, qsizetype(3));
        QCOMPARE(bool(failed.report.markError), !marked);
        QCOMPARE(snapshotOf(dir.path()), afterA);
    }
    // Where the mark was never written the job still stands; a mark written
    // but not flushed may stand or not, and says no more than is there.
    if (call != int(FaultyFileSystem::Call::FlushFile) && !unreadable)
        QCOMPARE(history.chain(key).front().state,
                 marked ? RenameJournal::State::Undone : RenameJournal::State::Finished);
    stateFs.clear();
    int undos = 0;
    for (FolderHistory::Outcome o = history.undo(key); o.kind == Kind::Done;
         o = history.undo(key), ++undos)
        QVERIFY(o.report.alone() == 0 && !o.report.markError);
    QCOMPARE(snapshotOf(dir.path()), original);
    QVERIFY(undos >= 1 && undos <= 2); // B (again) where unmarked, then A
}

// Two undos of one folder at the same moment (two windows, or a window and
// the terminal): one runs, the other finds the folder busy or runs after it;
// never both at once, and every file stands under one name.
void TestHistory::twoUndosAtOnce()
{
    TempFolder dir, state;
    QVERIFY(cameraFiles(dir, 200));
    const FolderSnapshot original = snapshotOf(dir.path());
    FolderHistory setup(FileSystem::real(), state.path());
    QVERIFY(jobIn(setup, FileSystem::real(), dir.path(), QStringLiteral("A")).journalled > 0);
    const FolderSnapshot afterA = snapshotOf(dir.path());
    QVERIFY(jobIn(setup, FileSystem::real(), dir.path(), QStringLiteral("B")).journalled > 0);
    const FolderKey key = keyOf(dir.path());
    for (int round = 0; round < 3; ++round) {
        FolderHistory one(FileSystem::real(), state.path()), two(FileSystem::real(), state.path());
        Kind a = Kind::Nothing, b = Kind::Nothing;
        std::thread first([&] { a = one.undo(key).kind; });
        std::thread second([&] { b = two.undo(key).kind; });
        first.join();
        second.join();
        const int ran = int(a == Kind::Done) + int(b == Kind::Done);
        QVERIFY2(ran >= 1 && (ran == 2 || a == Kind::Busy || b == Kind::Busy),
                 qPrintable(QStringLiteral("%1 %2").arg(int(a)).arg(int(b))));
        const FolderSnapshot now = snapshotOf(dir.path());
        QVERIFY(now == (ran == 2 ? original : afterA));
        while (setup.redo(key).kind == Kind::Done) {
        }
    }
}

void TestHistory::killedMidChain_data()
{
    QTest::addColumn<bool>("inRedo");
    QTest::addColumn<int>("killAt");
    // Three files: three renames, then the mark.
    for (bool inRedo : {false, true}) {
        for (int n = 0; n <= 3; ++n)
            QTest::addRow("%s of the middle job killed before call %d", inRedo ? "redo" : "undo", n)
                << inRedo << n;
    }
}

// Three jobs; the newest undone; then the undo (or the redo) of the middle
// one killed before any of its calls: after a restart the same key finishes
// it, and the chain walks on to the originals and forward to the last names,
// every file there exactly once.
void TestHistory::killedMidChain()
{
    QFETCH(bool, inRedo);
    QFETCH(int, killAt);
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b") && dir.create("c.txt", "c"));
    const FolderSnapshot original = snapshotOf(dir.path());
    std::vector<FolderSnapshot> after;
    {
        FolderHistory history(FileSystem::real(), state.path());
        for (const char *t : {"A", "B", "C"}) {
            QCOMPARE(
                jobIn(history, FileSystem::real(), dir.path(), QString::fromLatin1(t)).journalled,
                3);
            after.push_back(snapshotOf(dir.path()));
        }
        const FolderKey key = keyOf(dir.path());
        QVERIFY(history.undo(key).report.complete());
        if (inRedo)
            QVERIFY(history.undo(key).report.complete());
    }
    const FolderKey key = keyOf(dir.path());
    {
        // From the kill on, nothing the program asks takes effect.
        FaultyFileSystem fs;
        int calls = 0;
        fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
            using C = FaultyFileSystem::Call;
            const bool effect = call == C::Rename || call == C::Link || call == C::Remove ||
                                call == C::CreateExclusive || call == C::Replace ||
                                call == C::WriteAt;
            if (!effect)
                return 0;
            return calls++ >= killAt ? EIO : 0;
        });
        FolderHistory killed(fs, state.path());
        (void)killed.run(key, inRedo ? Action::Redo : Action::Undo);
    }
    QCOMPARE(dir.inventory().size(), qsizetype(3));

    // The next undo finishes the story: a redo cut short stands as a job
    // under way, and is undone as one; one killed before it began (before
    // its mark) left the job undone, and the undo takes the job before.
    FolderHistory restarted(FileSystem::real(), state.path());
    const FolderHistory::Outcome again = restarted.run(key, Action::Undo);
    QCOMPARE(again.kind, Kind::Done);
    QVERIFY(again.report.complete());
    const FolderSnapshot &expected = inRedo && killAt == 0 ? original : after[0];
    QVERIFY2(snapshotOf(dir.path()) == expected,
             describeDifference(expected, snapshotOf(dir.path())).constData());
    while (restarted.undo(key).kind == Kind::Done) {
    }
    QVERIFY2(snapshotOf(dir.path()) == original,
             describeDifference(original, snapshotOf(dir.path())).constData());
    while (restarted.redo(key).kind == Kind::Done) {
    }
    QVERIFY2(snapshotOf(dir.path()) == after[2],
             describeDifference(after[2], snapshotOf(dir.path())).constData());
}

// A thousand jobs in one folder: the bound holds, and the walk back still
// starts from the newest.
void TestHistory::manyJobsStayBounded()
{
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a"));
    FolderHistory history(FileSystem::real(), state.path());
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("J%1_").arg(i % 2))
                     .journalled,
                 1);
    }
    const FolderKey key = keyOf(dir.path());
    QCOMPARE(history.chain(key).size(), size_t(FolderHistory::Bounds{}.jobs));
    QCOMPARE(dir.names(), QByteArrayList{"J1_0.txt"});
    QVERIFY(history.undo(key).report.complete());
    QCOMPARE(dir.names(), QByteArrayList{"J0_0.txt"});
}

void TestHistory::chainStopsAtABadJournal_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("damaged") << "damaged" << int(UndoOffer::Status::Damaged)
                             << "Нельзя: запись повреждена";
    QTest::newRow("from another machine") << "other machine" << int(UndoOffer::Status::OtherMachine)
                                          << "Нельзя: запись с другого компьютера";
}

// A journal in the middle of a chain that cannot be read: the walk back
// stops there and says why; nothing older is undone past it.
void TestHistory::chainStopsAtABadJournal()
{
    QFETCH(QString, bad);
    QFETCH(int, status);
    QFETCH(QString, said);
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b"));
    FolderHistory history(FileSystem::real(), state.path(), QByteArray("this machine"));
    FolderHistory elsewhere(FileSystem::real(), state.path(), QByteArray("another machine"));
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("A")).journalled, 2);
    FolderHistory &middle = bad == QLatin1String("other machine") ? elsewhere : history;
    QCOMPARE(jobIn(middle, FileSystem::real(), dir.path(), QStringLiteral("B")).journalled, 2);
    const FolderSnapshot afterB = snapshotOf(dir.path());
    QCOMPARE(jobIn(history, FileSystem::real(), dir.path(), QStringLiteral("C")).journalled, 2);
    const FolderKey key = keyOf(dir.path());
    const std::vector<HistoryStep> chain = history.chain(key);
    QCOMPARE(chain.size(), size_t(3));
    if (bad == QLatin1String("damaged")) {
        QFile f(QString::fromUtf8(history.jobsFolder() + '/' + chain[1].journal));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() - 70)); // a byte of the last entry
        QCOMPARE(f.write("#"), qint64(1));
    }
    QVERIFY(history.undo(key).report.complete());
    QCOMPARE(snapshotOf(dir.path()), afterB);
    QCOMPARE(int(history.offer(key, Action::Undo).status), status);
    QCOMPARE(undoItemText(history.offer(key, Action::Undo), true),
             QStringLiteral("Отменить нельзя: ") + said.mid(8));
    const FolderHistory::Outcome refused = history.undo(key);
    QCOMPARE(refused.kind, Kind::Refused);
    QCOMPARE(outcomeStatusText(Action::Undo, refused), said);
    QCOMPARE(snapshotOf(dir.path()), afterB);
}

void TestHistory::secondNameOfACaseChange_data()
{
    QTest::addColumn<bool>("inUndo");
    QTest::addColumn<int>("killAt");
    // Two files, each a link and an unlink to its temporary name, then a
    // link and an unlink to its new spelling; the undo the same back.
    for (bool inUndo : {false, true}) {
        for (int n = 0; n < 8; ++n)
            QTest::addRow("%s killed before call %d", inUndo ? "undo" : "job", n) << inUndo << n;
    }
}

// Where case is ignored, a change of case passes through a temporary name by
// a second name and the removal of the first; killed in between, the file
// stands under both. The undo drops the temporary name, found by the exact
// spelling the folder lists, never the file's own.
void TestHistory::secondNameOfACaseChange()
{
    QFETCH(bool, inUndo);
    QFETCH(int, killAt);
    TempFolder dir, state;
    QVERIFY(dir.create("f000.dat", "zero") && dir.create("f001.dat", "one"));
    const FolderSnapshot original = snapshotOf(dir.path());
    CaseBlind blind;
    FaultyFileSystem fs(blind);
    int calls = 0;
    const auto killBefore = [&](int at, bool marks) {
        calls = 0;
        fs.setRule([&, at, marks](FaultyFileSystem::Call call, const QByteArray &path) {
            using C = FaultyFileSystem::Call;
            // The journal's own calls go through, but for the mark of an
            // undo (`marks`), which is one of its steps.
            if (path.startsWith(state.path() + '/') && !(marks && call == C::WriteAt))
                return 0;
            if (call != C::Link && call != C::Remove && call != C::WriteAt)
                return 0;
            return at >= 0 && calls++ >= at ? EIO : 0;
        });
    };
    killBefore(inUndo ? -1 : killAt, false);
    FolderHistory history(fs, state.path());
    const RenameReport report = jobIn(history, fs, dir.path(), QStringLiteral("upper%0"));
    QCOMPARE(report.journalled, qsizetype(2));
    if (inUndo) {
        QCOMPARE(dir.names(), (QByteArrayList{"F000.DAT", "F001.DAT"}));
        killBefore(killAt, true);
        (void)history.undo(keyOf(dir.path()));
    }
    killBefore(-1, false);
    FolderHistory restarted(fs, state.path());
    const FolderHistory::Outcome undone = restarted.undo(keyOf(dir.path()));
    QCOMPARE(undone.kind, Kind::Done);
    QVERIFY(undone.report.complete());
    QVERIFY2(snapshotOf(dir.path()) == original,
             describeDifference(original, snapshotOf(dir.path())).constData());
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
