// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The job's journal and the undo of the last job, as engine objects over real
// folders: what the journal holds, which journals are refused, what an undo
// puts back and what it leaves alone; and the job itself when its folder is
// swapped mid-job or the file system can neither rename without replacing nor
// link.
#include "core/folder/current_folder.h"
#include "core/fs/faulty_file_system.h"
#include "core/rename/folder_history.h"
#include "core/rename/job_journals.h"
#include "core/rename/naming.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "folder_snapshot.h"
#include "listing.h"
#include "temp_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarsiko;

namespace {

// The real file system, but for one name, whose inode number it gives as
// another: the number a file system may give a new file again once the old
// one is deleted.
class NumberReused final : public FileSystem {
public:
    QByteArray name;
    std::uint64_t number = 0;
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
        return real().isFolder(f, n);
    }
    Result<std::int64_t> fileLength(const FolderHandle &f, QByteArrayView n) override
    {
        return real().fileLength(f, n);
    }
    Result<EntryStat> statEntry(const FolderHandle &f, QByteArrayView n) override
    {
        auto st = real().statEntry(f, n);
        if (st && n == QByteArrayView(name))
            st->inode = number;
        return st;
    }
    Status renameExclusive(const FolderHandle &f, QByteArrayView a, QByteArrayView b) override
    {
        return real().renameExclusive(f, a, b);
    }
    Status linkEntry(const FolderHandle &f, QByteArrayView a, QByteArrayView b) override
    {
        return real().linkEntry(f, a, b);
    }
    Result<EntryStat> createExclusive(const FolderHandle &f, QByteArrayView n) override
    {
        return real().createExclusive(f, n);
    }
    Status replaceEntry(const FolderHandle &f, QByteArrayView a, QByteArrayView b) override
    {
        return real().replaceEntry(f, a, b);
    }
    Status removeEntry(const FolderHandle &f, QByteArrayView n) override
    {
        return real().removeEntry(f, n);
    }
};

// A job over everything a folder holds, journalled in `state`.
RenameReport runJob(FileSystem &fs, const QByteArray &folder, RenameJournal *journal,
                    const QString &templ = QStringLiteral("P"),
                    const QString &extension = QStringLiteral("txt"))
{
    const Listing names(folder);
    RenameJob job(fs, {folder, extension, templ, &names, names.device(), names.folderInode()},
                  journal);
    return job.run();
}

std::uint64_t inodeOf(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

// Files a.txt .. e.txt, each holding its own name.
bool fiveFiles(TempFolder &dir)
{
    for (const char *n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        if (!dir.create(n, n))
            return false;
    }
    return true;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void journalHoldsThePlan();
    void caseTempName_data();
    void caseTempName();
    void badJournalsRefused_data();
    void badJournalsRefused();
    void writerNoticesAJournalChangedBehindIt();
    void nextJobWritesOverTheJournal_data();
    void nextJobWritesOverTheJournal();
    void undo_data();
    void undo();
    void folderNoLongerThere_data();
    void folderNoLongerThere();
    void stateFolderUnwritable();
    void folderSwappedForLinkMidJob();
    void placeholderWhereNoRenameFlagNorLink_data();
    void placeholderWhereNoRenameFlagNorLink();
    void journalsKept();
    void overlayOfTwoFileSystems();
    void killPoints_data();
    void killPoints();
    void inodesAtTheJob_data();
    void inodesAtTheJob();
    void fileBornAfterTheJobLeftAlone();
    void undoFinishesLater_data();
    void undoFinishesLater();
    void oddFilesWhereJournalsAre_data();
    void oddFilesWhereJournalsAre();
    void journalOfTheFirstReleasesTaken();
};

void TestUndo::journalHoldsThePlan()
{
    TempFolder dir, state;
    // A name that is not UTF-8 stays bytes; an unchanged name is not planned.
    QVERIFY(dir.create("a.txt", "a") && dir.create("caf\xe9.txt", "c") && dir.create("p2.txt"));
    RenameJournal journal(state.path());
    const RenameReport report =
        runJob(FileSystem::real(), dir.path(), &journal, QStringLiteral("p"));
    QVERIFY(!report.journalError);
    QCOMPARE(report.journalled, qsizetype(2));

    const RenameJournal::Loaded loaded = journal.load();
    QVERIFY(loaded.record);
    const RenameJournal::Record &r = *loaded.record;
    QCOMPARE(r.state, RenameJournal::State::Finished);
    QCOMPARE(r.folder, dir.path());
    struct stat st;
    QCOMPARE(::stat(dir.path().constData(), &st), 0);
    QCOMPARE(r.device, std::uint64_t(st.st_dev));
    QCOMPARE(r.inode, std::uint64_t(st.st_ino));
    QCOMPARE(r.entries.size(), size_t(2));
    QCOMPARE(r.entries[0].oldName, QByteArray("a.txt"));
    QCOMPARE(r.entries[0].newName, QByteArray("p0.txt"));
    QCOMPARE(r.entries[0].inode, inodeOf(dir.pathOf("p0.txt")));
    QCOMPARE(r.entries[1].oldName, QByteArray("caf\xe9.txt"));
    QCOMPARE(r.entries[1].newName, QByteArray("p1.txt"));
    QVERIFY(r.entries[0].caseTemp.isEmpty());

    // A change of case alone is planned with its temporary name.
    TempFolder other;
    QVERIFY(other.create("Read.me"));
    QVERIFY(!runJob(FileSystem::real(), other.path(), &journal, QStringLiteral("upper%0"),
                    QStringLiteral("*"))
                 .journalError);
    const auto upper = journal.load();
    QVERIFY(upper.record);
    QCOMPARE(upper.record->entries.at(0).caseTemp, QByteArray("READ.ME.tarsiko-case"));
    QCOMPARE(other.names(), QByteArrayList{"READ.ME"});
}

void TestUndo::caseTempName_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("short name") << QByteArray("holiday.jpg")
                                << QByteArray("holiday.jpg.tarsiko-case");
    QTest::newRow("255 bytes: the head kept, the whole within 255")
        << QByteArray(255, 'x') << QByteArray(242, 'x') + ".tarsiko-case";
    // 121 two-byte letters: byte 242 would cut the 122nd... keep whole letters.
    QTest::newRow("never half a letter")
        << QByteArray("a") + QByteArray("Я").repeated(127)
        << QByteArray("a") + QByteArray("Я").repeated(120) + ".tarsiko-case";
}

void TestUndo::caseTempName()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, expected);
    const QByteArray got = tarsiko::caseTempName(target);
    QCOMPARE(got, expected);
    QVERIFY(got.size() <= 255);
    QVERIFY(!got.startsWith('.'));
}

void TestUndo::badJournalsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("status");
    QTest::newRow("truncated") << "truncate" << int(UndoOffer::Status::Damaged);
    QTest::newRow("one byte of a name changed") << "flip" << int(UndoOffer::Status::Damaged);
    QTest::newRow("garbage") << "garbage" << int(UndoOffer::Status::Damaged);
    QTest::newRow("empty file") << "empty" << int(UndoOffer::Status::Damaged);
    QTest::newRow("unknown state") << "state" << int(UndoOffer::Status::Damaged);
    QTest::newRow("layout of another version") << "version" << int(UndoOffer::Status::Damaged);
    QTest::newRow("from another machine") << "machine" << int(UndoOffer::Status::OtherMachine);
    QTest::newRow("already undone") << "undone" << int(UndoOffer::Status::AlreadyUndone);
}

void TestUndo::badJournalsRefused()
{
    QFETCH(QString, damage);
    QFETCH(int, status);
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    {
        RenameJournal writer(state.path(), damage == QLatin1String("machine")
                                               ? std::optional<QByteArray>("another machine")
                                               : std::nullopt);
        QVERIFY(!runJob(FileSystem::real(), dir.path(), &writer).journalError);
        if (damage == QLatin1String("undone"))
            QVERIFY(writer.mark(RenameJournal::State::Undone));
    }
    RenameJournal journal(state.path());
    QFile f(QString::fromUtf8(journal.file()));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    if (damage == QLatin1String("truncate"))
        data.truncate(data.size() / 2);
    else if (damage == QLatin1String("flip"))
        data[data.indexOf("P3.txt")] = 'Q';
    else if (damage == QLatin1String("garbage"))
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131 + 7) & 0xff);
    else if (damage == QLatin1String("empty"))
        data.clear();
    else if (damage == QLatin1String("state"))
        data[12] = 9;
    else if (damage == QLatin1String("version"))
        data[8] = 2;
    QVERIFY(f.resize(0) && f.seek(0) && f.write(data) == data.size());
    f.close();

    const FolderSnapshot before = snapshotOf(dir.path());
    RenameUndo undo(FileSystem::real(), journal);
    QCOMPARE(int(undo.offer().status), status);
    const UndoReport report = undo.run();
    QCOMPARE(int(report.offer.status), status);
    QCOMPARE(report.restored, qsizetype(0));
    QCOMPARE(snapshotOf(dir.path()), before);
    QVERIFY(!undoToolTip(report.offer).isEmpty());
}

namespace {

// The process's peak resident memory so far.
long peakResidentKiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// What happens between the job and the undo.
enum class Between {
    Nothing,
    Interrupted,         // killed after two renames: the journal stays running
    NamesTakenAfterKill, // as above, and new files took the planned names left
    FilesDeleted,        // two renamed files deleted
    FileReplaced,        // a renamed file replaced by another of the same name
    OldNameTaken,        // a new file under an old name
};

// The journal that wrote a record knows its summary without reading it
// again, but only while the file is the one it left; and an undo always
// reads the whole journal, so damage that keeps the length is still caught
// before anything is renamed.
void TestUndo::writerNoticesAJournalChangedBehindIt()
{
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    RenameJournal journal(state.path());
    QVERIFY(!runJob(FileSystem::real(), dir.path(), &journal).journalError);
    RenameUndo undo(FileSystem::real(), journal);
    QCOMPARE(undo.offer().status, UndoOffer::Status::Ready);
    QCOMPARE(undo.offer().files, qsizetype(5));

    QFile f(QString::fromUtf8(journal.file()));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    data[data.indexOf("P3.txt")] = 'Q';
    QVERIFY(f.seek(0) && f.write(data) == data.size());
    f.flush();
    const FolderSnapshot before = snapshotOf(dir.path());
    const UndoReport report = undo.run();
    QCOMPARE(report.offer.status, UndoOffer::Status::Damaged);
    QCOMPARE(report.restored, qsizetype(0));
    QCOMPARE(snapshotOf(dir.path()), before);

    QVERIFY(f.resize(data.size() - 7));
    f.close();
    QCOMPARE(undo.offer().status, UndoOffer::Status::Damaged);
}

// The next job writes its record over the last job's journal: what is left
// of a longer record after it is never read as part of it, and nothing that
// is not the journal's own plain file is written through.
void TestUndo::nextJobWritesOverTheJournal_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("longer record before") << "longer";
    QTest::newRow("far longer record before") << "far longer";
    QTest::newRow("link to another file in its place") << "link";
    QTest::newRow("second name for the journal") << "second name";
}

void TestUndo::nextJobWritesOverTheJournal()
{
    QFETCH(QString, before);
    TempFolder first, dir, state;
    RenameJournal journal(state.path());
    // Two hundred files of long names make a record of more than 64 KiB.
    const int firstFiles = before == QLatin1String("far longer") ? 200 : 5;
    for (int i = 0; i < firstFiles; ++i)
        QVERIFY(first.create(QByteArray::number(i) + QByteArray(200, 'n') + ".txt"));
    QVERIFY(!runJob(FileSystem::real(), first.path(), &journal, QStringLiteral("x").repeated(150))
                 .journalError);
    const QByteArray file = journal.file();
    const qint64 firstSize = QFileInfo(QFile::decodeName(file)).size();
    QVERIFY(state.create("other", "keep"));
    if (before == QLatin1String("link")) {
        QVERIFY(::unlink(file.constData()) == 0);
        QVERIFY(::symlink(state.pathOf("other").constData(), file.constData()) == 0);
    } else if (before == QLatin1String("second name")) {
        QVERIFY(state.remove("other"));
        QVERIFY(::link(file.constData(), state.pathOf("other").constData()) == 0);
    }
    const QByteArray other = state.content("other");

    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b"));
    const RenameReport report = runJob(FileSystem::real(), dir.path(), &journal);
    QVERIFY(!report.journalError);
    QCOMPARE(state.content("other"), other);
    struct stat st;
    QCOMPARE(::lstat(file.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    if (before == QLatin1String("far longer"))
        QVERIFY(st.st_size < firstSize / 2);

    // A fresh reader sees this job's record alone, and undoes it.
    RenameJournal reader(state.path());
    const RenameJournal::Loaded loaded = reader.load();
    QVERIFY(loaded.record);
    QCOMPARE(loaded.record->folder, dir.path());
    QCOMPARE(loaded.record->entries.size(), size_t(2));
    QCOMPARE(loaded.record->entries[1].newName, QByteArray("P1.txt"));
    const UndoReport undone = RenameUndo(FileSystem::real(), reader).run();
    QCOMPARE(undone.restored, qsizetype(2));
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt"}));
}

void TestUndo::undo_data()
{
    QTest::addColumn<int>("between");
    QTest::addColumn<int>("restored");
    QTest::addColumn<int>("notRenamed");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("left");
    QTest::newRow("finished job") << int(Between::Nothing) << 5 << 0 << 0 << 0;
    QTest::newRow("interrupted job") << int(Between::Interrupted) << 2 << 3 << 0 << 0;
    QTest::newRow("interrupted, planned names taken since")
        << int(Between::NamesTakenAfterKill) << 2 << 3 << 0 << 0;
    QTest::newRow("renamed files deleted since") << int(Between::FilesDeleted) << 3 << 0 << 2 << 0;
    QTest::newRow("a renamed file replaced since")
        << int(Between::FileReplaced) << 4 << 0 << 1 << 0;
    // P0.txt cannot go back while a.txt is taken: still to do.
    QTest::newRow("an old name taken since") << int(Between::OldNameTaken) << 4 << 0 << 0 << 1;
}

void TestUndo::undo()
{
    QFETCH(int, between);
    QFETCH(int, restored);
    QFETCH(int, notRenamed);
    QFETCH(int, changed);
    QFETCH(int, left);
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    const FolderSnapshot original = snapshotOf(dir.path());
    RenameJournal journal(state.path());

    const auto b = Between(between);
    FaultyFileSystem fs;
    int renames = 0;
    if (b == Between::Interrupted || b == Between::NamesTakenAfterKill) {
        // The kill: nothing after the second rename happens.
        fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
            return call == FaultyFileSystem::Call::Rename && renames++ >= 2 ? EIO : 0;
        });
    }
    QVERIFY(!runJob(fs, dir.path(), &journal).journalError);
    fs.clear();
    if (b == Between::Interrupted || b == Between::NamesTakenAfterKill)
        QVERIFY(journal.mark(RenameJournal::State::Running));

    FolderSnapshot expected = original;
    switch (b) {
    case Between::NamesTakenAfterKill:
        for (const char *n : {"P2.txt", "P3.txt", "P4.txt"}) {
            QVERIFY(dir.create(n, "new " + QByteArray(n)));
            expected[n] = fileWhat("new " + QByteArray(n));
        }
        break;
    case Between::FilesDeleted:
        QVERIFY(dir.remove("P1.txt") && dir.remove("P3.txt"));
        expected.erase("b.txt");
        expected.erase("d.txt");
        break;
    case Between::FileReplaced:
        // As an editor saves: a new file renamed over the old one.
        QVERIFY(dir.create("saved", "another"));
        QCOMPARE(::rename(dir.pathOf("saved").constData(), dir.pathOf("P2.txt").constData()), 0);
        expected.erase("c.txt");
        expected["P2.txt"] = fileWhat("another");
        break;
    case Between::OldNameTaken:
        QVERIFY(dir.create("a.txt", "newcomer"));
        expected["a.txt"] = fileWhat("newcomer");
        expected["P0.txt"] = fileWhat("a.txt");
        break;
    default:
        break;
    }

    RenameUndo undo(FileSystem::real(), journal);
    const UndoOffer offer = undo.offer();
    QCOMPARE(offer.status, UndoOffer::Status::Ready);
    QCOMPARE(offer.files, qsizetype(5));
    QCOMPARE(offer.interrupted, b == Between::Interrupted || b == Between::NamesTakenAfterKill);
    QList<qsizetype> steps;
    const UndoReport report = undo.run([&](qsizetype done, qsizetype count) {
        QCOMPARE(count, qsizetype(5));
        steps << done;
    });
    QCOMPARE(report.restored, qsizetype(restored));
    QCOMPARE(report.notRenamed, qsizetype(notRenamed));
    QCOMPARE(report.changed, qsizetype(changed));
    QCOMPARE(report.left, qsizetype(left));
    QCOMPARE(steps, (QList<qsizetype>{0, 1, 2, 3, 4}));
    const FolderSnapshot after = snapshotOf(dir.path());
    QVERIFY2(after == expected, describeDifference(expected, after).constData());

    // A step of the walk back either way; what is left to do is offered as
    // a retry, which moves only what can move.
    QCOMPARE(undo.offer().status, UndoOffer::Status::AlreadyUndone);
    RenameUndo retry(FileSystem::real(), journal);
    retry.setRetry(true);
    QCOMPARE(retry.offer().status,
             left == 0 ? UndoOffer::Status::AlreadyUndone : UndoOffer::Status::Ready);
    QCOMPARE(retry.offer().left, qsizetype(left));
    const UndoReport again = retry.run();
    QCOMPARE(again.restored, qsizetype(0));
    QCOMPARE(again.left, left == 0 ? qsizetype(0) : qsizetype(left));
    QCOMPARE(snapshotOf(dir.path()), after);
}

void TestUndo::folderNoLongerThere_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::newRow("folder renamed") << "renamed" << int(UndoOffer::Status::FolderGone);
    QTest::newRow("another folder at its path")
        << "replaced" << int(UndoOffer::Status::FolderReplaced);
    QTest::newRow("a link to another folder at its path")
        << "link" << int(UndoOffer::Status::FolderReplaced);
}

void TestUndo::folderNoLongerThere()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    TempFolder root, state;
    QVERIFY(root.createFolder("job") && root.createFolder("other"));
    for (const char *n : {"a.txt", "b.txt"})
        QVERIFY(root.create("job/" + QByteArray(n), n));
    RenameJournal journal(state.path());
    QVERIFY(!runJob(FileSystem::real(), root.pathOf("job"), &journal).journalError);
    // The other folder holds files under the names the undo would look for.
    for (const char *n : {"P0.txt", "P1.txt"})
        QVERIFY(root.create("other/" + QByteArray(n), n));

    QCOMPARE(::rename(root.pathOf("job").constData(), root.pathOf("moved").constData()), 0);
    if (how == QLatin1String("replaced"))
        QCOMPARE(::rename(root.pathOf("other").constData(), root.pathOf("job").constData()), 0);
    else if (how == QLatin1String("link"))
        QVERIFY(root.createLink("job", "other"));
    const FolderSnapshot before = snapshotOf(root.path());

    RenameUndo undo(FileSystem::real(), journal);
    const UndoReport report = undo.run();
    QCOMPARE(int(report.offer.status), status);
    QCOMPARE(snapshotOf(root.path()), before);
    QVERIFY2(undoToolTip(report.offer).contains(root.pathText() + QStringLiteral("/job")),
             qPrintable(undoToolTip(report.offer)));
    // Not spent: with the folder back, it can still be undone.
    if (how == QLatin1String("renamed")) {
        QCOMPARE(::rename(root.pathOf("moved").constData(), root.pathOf("job").constData()), 0);
        QCOMPARE(undo.run().restored, qsizetype(2));
    }
}

void TestUndo::stateFolderUnwritable()
{
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    QVERIFY(state.create("file"));
    // Below a plain file no folder can be made, for root neither.
    RenameJournal journal(state.pathOf("file") + "/Tarsiko");
    const RenameReport report = runJob(FileSystem::real(), dir.path(), &journal);
    QVERIFY(report.journalError);
    QCOMPARE(report.journalError->code, ENOTDIR);
    QCOMPARE(qsizetype(report.renamed.size()), qsizetype(5)); // the job ran all the same
    QCOMPARE(RenameUndo(FileSystem::real(), journal).offer().status, UndoOffer::Status::Nothing);
}

// After the first rename the folder is moved away and a link to a second
// folder, holding the same names, takes its place: the job goes on in the
// folder it opened, and the second folder is not touched.
void TestUndo::folderSwappedForLinkMidJob()
{
    TempFolder root, state;
    QVERIFY(root.createFolder("chosen") && root.createFolder("second"));
    QByteArrayList names;
    for (int i = 0; i < 20; ++i) {
        const QByteArray n = "f" + QByteArray::number(i + 100) + ".txt";
        names << n;
        QVERIFY(root.create("chosen/" + n, "chosen " + n));
        QVERIFY(root.create("second/" + n, "second " + n));
    }
    const FolderSnapshot second = snapshotOf(root.pathOf("second"));
    FaultyFileSystem fs;
    int calls = 0;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::Rename && calls++ == 1) {
            (void)::rename(root.pathOf("chosen").constData(), root.pathOf("away").constData());
            (void)::symlink("second", root.pathOf("chosen").constData());
        }
        return 0;
    });
    RenameJournal journal(state.path());
    const RenameReport report = runJob(fs, root.pathOf("chosen"), &journal);
    QCOMPARE(calls, 20);
    QCOMPARE(qsizetype(report.renamed.size()), qsizetype(20));
    QCOMPARE(snapshotOf(root.pathOf("second")), second);
    TempFolder *r = &root;
    QByteArrayList moved;
    for (const auto &[name, what] : snapshotOf(r->pathOf("away")))
        moved << name;
    QCOMPARE(moved.size(), 20);
    QVERIFY(moved.first().startsWith("P"));

    // The undo checks the folder by device and inode: the path leads to the
    // second folder now, so it changes nothing.
    QCOMPARE(RenameUndo(FileSystem::real(), journal).run().offer.status,
             UndoOffer::Status::FolderReplaced);
    QCOMPARE(snapshotOf(root.pathOf("second")), second);
}

void TestUndo::placeholderWhereNoRenameFlagNorLink_data()
{
    QTest::addColumn<int>("stagedAt"); // the step before which another program takes the name
    QTest::addColumn<bool>("renamed");
    QTest::newRow("nobody else") << -1 << true;
    QTest::newRow("name taken before the first step")
        << int(FaultyFileSystem::Call::Rename) << false;
    QTest::newRow("name taken before the link") << int(FaultyFileSystem::Call::Link) << false;
    QTest::newRow("name taken before the claim")
        << int(FaultyFileSystem::Call::CreateExclusive) << false;
    // Once claimed, the name cannot be created by anyone else.
    QTest::newRow("name wanted before the rename onto the claim")
        << int(FaultyFileSystem::Call::Replace) << true;
    QTest::newRow("the rename onto the claim fails: the claim goes") << -2 << false;
}

// A file system without renameat2's flag and without hard links: the real
// placeholder steps run on a normal folder, with another program trying to
// take the new name before each step.
void TestUndo::placeholderWhereNoRenameFlagNorLink()
{
    QFETCH(int, stagedAt);
    QFETCH(bool, renamed);
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "mine"));
    FaultyFileSystem fs;
    bool staged = false;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (int(call) == stagedAt && !staged) {
            staged = createExclusive(dir.pathOf("P0.txt"), "theirs");
            if (call == FaultyFileSystem::Call::Replace)
                staged = !staged; // the claim held it: nothing was taken
        }
        if (call == FaultyFileSystem::Call::Rename)
            return EINVAL;
        if (call == FaultyFileSystem::Call::Link)
            return EPERM;
        if (call == FaultyFileSystem::Call::Replace && stagedAt == -2)
            return EIO;
        return 0;
    });
    RenameJournal journal(state.path());
    const RenameReport report = runJob(fs, dir.path(), &journal);
    fs.clear();
    QVERIFY(stagedAt < 0 || staged);
    (void)journal;
    if (renamed) {
        QCOMPARE(dir.names(), QByteArrayList{"P0.txt"});
        QCOMPARE(dir.content("P0.txt"), QByteArray("mine"));
        // The name was claimed by a placeholder.
        QVERIFY(fs.callCount(FaultyFileSystem::Call::Replace) > 0);
    } else if (stagedAt == -2) {
        QCOMPARE(report.failed.size(), size_t(1));
        QCOMPARE(report.failed[0].error->code, EIO);
        QCOMPARE(dir.names(), QByteArrayList{"a.txt"});
        QCOMPARE(dir.content("a.txt"), QByteArray("mine"));
    } else {
        QCOMPARE(report.failed.size(), size_t(1));
        QCOMPARE(report.failed[0].error->code, EEXIST);
        QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "a.txt"}));
        QCOMPARE(dir.content("P0.txt"), QByteArray("theirs"));
        QCOMPARE(dir.content("a.txt"), QByteArray("mine"));
        QCOMPARE(fs.callCount(FaultyFileSystem::Call::Replace), 0);
    }
}

// Every job's journal is kept within the bounds: beyond them the oldest go,
// but never the newest job of a folder, nor one of a folder whose lock
// another holds (a job or an undo runs there); none older than the age bound.
void TestUndo::journalsKept()
{
    TempFolder state;
    FolderHistory history(FileSystem::real(), state.path());
    history.setBounds({6, std::int64_t(256) << 20, std::int64_t(90) * 24 * 3600 * 1000000000});
    std::vector<std::unique_ptr<TempFolder>> folders;
    const auto jobIn = [&](TempFolder &dir, const QString &templ) {
        auto journal = history.fresh();
        const RenameReport report = runJob(FileSystem::real(), dir.path(), journal.get(), templ);
        if (report.journalled == 0 || report.journalError)
            return QByteArray();
        history.jobWritten(*folderKeyOf(FileSystem::real(), dir.path()), *journal);
        return journal->name();
    };
    const auto onDisk = [&] {
        QByteArrayList out; // oldest first
        const QDir jobs(QString::fromUtf8(history.jobsFolder()));
        for (const QString &name :
             jobs.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name))
            out << name.toUtf8();
        return out;
    };
    // Three folders; the first one's lock is held by another.
    for (int i = 0; i < 3; ++i) {
        folders.push_back(std::make_unique<TempFolder>());
        QVERIFY(folders.back()->create("a.txt"));
    }
    const FolderKey first = *folderKeyOf(FileSystem::real(), folders[0]->path());
    const QByteArray firstOldest = jobIn(*folders[0], QStringLiteral("A"));
    QVERIFY(!firstOldest.isEmpty());
    QVERIFY(!jobIn(*folders[0], QStringLiteral("B")).isEmpty());
    auto held = history.lock(first);
    QVERIFY(held);
    QCOMPARE(history.lock(first).error().code, EWOULDBLOCK);
    QByteArrayList seconds;
    for (int i = 0; i < 8; ++i)
        seconds << jobIn(*folders[1], QStringLiteral("C%1_").arg(i));
    QByteArrayList now = onDisk();
    // The second folder's oldest went; the locked folder kept both of its.
    QVERIFY(now.contains(firstOldest));
    QCOMPARE(now.size(), 6);
    QVERIFY(now.contains(seconds.last()));
    QVERIFY(!now.contains(seconds.first()));

    // Freed, the locked folder's older job goes first; its newest stays
    // even when the bound is one.
    held = FsError{};
    history.setBounds({1, std::int64_t(256) << 20, std::int64_t(90) * 24 * 3600 * 1000000000});
    const QByteArray third = jobIn(*folders[2], QStringLiteral("D"));
    now = onDisk();
    QVERIFY(!now.contains(firstOldest));
    QCOMPARE(now.size(), 3); // the newest of each folder
    QVERIFY(now.contains(third) && now.contains(seconds.last()));
    QCOMPARE(history.chain(first).size(), size_t(1));

    // A journal older than the age bound (by when its job began, which its
    // name tells) goes, unless it is the newest of its folder.
    history.setBounds({100, std::int64_t(256) << 20, std::int64_t(3600) * 1000000000});
    const QByteArray newestThird = jobIn(*folders[2], QStringLiteral("E"));
    const QString jobs = QString::fromUtf8(history.jobsFolder()) + QLatin1Char('/');
    const QByteArray agedThird = "0000000000000001-00000000.journal";
    const QByteArray agedSecond = "0000000000000002-00000000.journal";
    QVERIFY(QFile::rename(jobs + QString::fromUtf8(third), jobs + QString::fromUtf8(agedThird)));
    QVERIFY(QFile::rename(jobs + QString::fromUtf8(seconds.last()),
                          jobs + QString::fromUtf8(agedSecond)));
    history.prune();
    now = onDisk();
    QVERIFY(!now.contains(agedThird));
    QVERIFY(now.contains(agedSecond) && now.contains(newestThird));
    QCOMPARE(now.size(), 3);
}

// The one journal of the first releases is offered like the newest job's
// older neighbour, and undone.
void TestUndo::journalOfTheFirstReleasesTaken()
{
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    {
        RenameJournal legacy(state.path());
        QVERIFY(!runJob(FileSystem::real(), dir.path(), &legacy).journalError);
    }
    JobJournals journals(state.path());
    auto taken = journals.takeNewest();
    QVERIFY(taken);
    QVERIFY(!QFile::exists(state.pathText() + QStringLiteral("/last-job.journal")));
    QCOMPARE(RenameUndo(FileSystem::real(), *taken).run().restored, qsizetype(5));
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
}

// Whatever lies in the journals folder under a journal's name, nothing hangs,
// nothing large is read, nothing is written through a link: the newest real
// journal is still the one offered, and the next job is journalled.
void TestUndo::oddFilesWhereJournalsAre_data()
{
    QTest::addColumn<QString>("odd");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to /dev/zero") << "zero";
    QTest::newRow("a link to another file") << "link";
    QTest::newRow("a huge sparse file") << "sparse";
    QTest::newRow("a header claiming a huge record") << "claim";
    QTest::newRow("a header claiming the most a journal may hold, over nothing") << "claim 1 GiB";
    QTest::newRow("a folder") << "folder";
}

void TestUndo::oddFilesWhereJournalsAre()
{
    QFETCH(QString, odd);
    TempFolder dir, state, elsewhere;
    QVERIFY(fiveFiles(dir) && elsewhere.create("victim", "keep"));
    JobJournals journals(state.path());
    QByteArray real;
    {
        auto journal = journals.fresh();
        QVERIFY(!runJob(FileSystem::real(), dir.path(), journal.get()).journalError);
        real = journal->name();
    }
    // Newer by its name than any journal.
    const QByteArray at = journals.folder() + "/ffffffffffffffff-00000000.journal";
    if (odd == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(at.constData(), 0600), 0);
    } else if (odd == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", at.constData()), 0);
    } else if (odd == QLatin1String("link")) {
        QCOMPARE(::symlink(elsewhere.pathOf("victim").constData(), at.constData()), 0);
    } else if (odd == QLatin1String("folder")) {
        QCOMPARE(::mkdir(at.constData(), 0700), 0);
    } else {
        const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        if (odd.startsWith(QLatin1String("claim"))) {
            // The start of a real journal, its length raised to 64 GiB or 1 GiB.
            QFile f(QString::fromUtf8(journals.folder() + '/' + real));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray head = f.read(24);
            const quint64 huge =
                qToLittleEndian(quint64(odd == QLatin1String("claim") ? 64 : 1) << 30);
            std::memcpy(head.data() + 16, &huge, sizeof huge);
            QCOMPARE(::write(fd, head.constData(), size_t(head.size())), ssize_t(head.size()));
        }
        QCOMPARE(::ftruncate(fd, off_t(100) << 30), 0); // 100 GiB, no block of it written
        ::close(fd);
    }

    // Nothing is read of a body whose start does not fit its length.
    const long peakBefore = peakResidentKiB();
    auto taken = journals.takeNewest();
    QVERIFY(taken);
    QCOMPARE(taken->name(), real);
    QVERIFY2(peakResidentKiB() - peakBefore < 64 * 1024,
             qPrintable(QString("the peak grew by %1 KiB").arg(peakResidentKiB() - peakBefore)));
    QCOMPARE(RenameUndo(FileSystem::real(), *taken).run().restored, qsizetype(5));
    // The next job journals as ever, and prunes around the odd file.
    auto next = journals.fresh();
    QVERIFY(!runJob(FileSystem::real(), dir.path(), next.get()).journalError);
    FolderHistory(FileSystem::real(), state.path()).prune();
    QCOMPARE(RenameUndo(FileSystem::real(), *next).offer().status, UndoOffer::Status::Ready);
    QCOMPARE(elsewhere.content("victim"), QByteArray("keep"));
}

// A folder of an overlay whose layers are two file systems, as a live system
// has: its entries report the device of their layer, not the folder's.
void TestUndo::overlayOfTwoFileSystems()
{
    TempFolder root, state;
    for (const char *f : {"lower", "layer", "merged"})
        QVERIFY(root.createFolder(f));
    struct Mounts {
        QByteArrayList done;
        ~Mounts()
        {
            for (auto it = done.crbegin(); it != done.crend(); ++it)
                ::umount2(it->constData(), MNT_DETACH);
        }
    } mounts;
    const auto mount = [&](const char *type, const QByteArray &at, const QByteArray &options) {
        if (::mount(type, at.constData(), type, 0, options.constData()) != 0)
            return false;
        mounts.done << at;
        return true;
    };
    if (!mount("tmpfs", root.pathOf("lower"), "size=1m") ||
        !mount("tmpfs", root.pathOf("layer"), "size=1m"))
        QSKIP("mounting a tmpfs needs root");
    QVERIFY(root.createFolder("layer/upper") && root.createFolder("layer/work"));
    for (const char *n : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(root.create("lower/" + QByteArray(n), n));
    if (!mount("overlay", root.pathOf("merged"),
               "lowerdir=" + root.pathOf("lower") + ",upperdir=" + root.pathOf("layer/upper") +
                   ",workdir=" + root.pathOf("layer/work")))
        QSKIP("no overlay file system here");
    QVERIFY(root.create("merged/d.txt", "d.txt")); // in the upper layer
    struct stat folder, entry;
    QCOMPARE(::stat(root.pathOf("merged").constData(), &folder), 0);
    QCOMPARE(::lstat(root.pathOf("merged/a.txt").constData(), &entry), 0);
    QVERIFY(folder.st_dev != entry.st_dev);

    RenameJournal journal(state.path());
    QVERIFY(!runJob(FileSystem::real(), root.pathOf("merged"), &journal).journalError);
    QCOMPARE(root.names().size(), 3);
    const UndoReport report = RenameUndo(FileSystem::real(), journal).run();
    QCOMPARE(report.restored, qsizetype(4));
    TempFolder *r = &root;
    QByteArrayList names;
    for (const auto &[name, what] : snapshotOf(r->pathOf("merged")))
        names << name;
    QCOMPARE(names, (QByteArrayList{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

namespace {

// The ways a rename can go, as a file system allows them.
enum class Path { Atomic, LinkThenUnlink, Placeholder };

// A file system that takes the given path, and that is "killed" before its
// n-th call with an effect: from then on nothing it is asked takes effect,
// as if the process had died there (-1: never).
void takePath(FaultyFileSystem &fs, Path path, int killAt, const QByteArray &journal = {},
              std::shared_ptr<QByteArray> leftAtKill = nullptr, bool marks = false)
{
    auto calls = std::make_shared<int>(0);
    const QByteArray stateFolder = journal.left(journal.lastIndexOf('/') + 1);
    fs.setRule([=](FaultyFileSystem::Call call, const QByteArray &at) {
        using C = FaultyFileSystem::Call;
        // The journal's own calls go through as on a disk of their own, but
        // for the mark of an undo (`marks`), which is one of its steps.
        if (!stateFolder.isEmpty() && at.startsWith(stateFolder) && !(marks && call == C::WriteAt))
            return 0;
        if (call == C::Rename && path != Path::Atomic)
            return EINVAL; // no RENAME_NOREPLACE here
        if (call == C::Link && path == Path::Placeholder)
            return EPERM; // and no hard links either
        // The mark of an undo is written through the file system too.
        const bool effect = call == C::Rename || call == C::Link || call == C::CreateExclusive ||
                            call == C::Replace || call == C::Remove || call == C::WriteAt;
        if (!effect || killAt < 0)
            return 0;
        const int n = (*calls)++;
        if (leftAtKill) {
            // Killed just after this call did its work: the journal stays as
            // it is now, and nothing after it happens.
            if (n == killAt) {
                QFile f(QString::fromUtf8(journal));
                *leftAtKill = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }
            return n > killAt ? EIO : 0;
        }
        return n >= killAt ? EIO : 0;
    });
}

// Puts the journal back as a kill left it.
bool restoreJournal(const QByteArray &journal, const QByteArray &bytes)
{
    QFile f(QString::fromUtf8(journal));
    return !bytes.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes) == bytes.size();
}

} // namespace

void TestUndo::killPoints_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("inUndo");
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("afterCall");
    // Three files: one call each on the atomic path, two (link, unlink; or
    // placeholder, rename onto it) on the others; the undo takes as many.
    for (const auto &[path, name, calls] :
         {std::tuple{Path::Atomic, "atomic", 3}, std::tuple{Path::LinkThenUnlink, "link", 6},
          std::tuple{Path::Placeholder, "placeholder", 6}}) {
        for (bool inUndo : {false, true}) {
            for (int n = 0; n <= calls; ++n)
                QTest::addRow("%s, %s killed before call %d", name, inUndo ? "undo" : "job", n)
                    << int(path) << inUndo << n << false;
            for (int n = 0; n < calls; ++n)
                QTest::addRow("%s, %s killed just after call %d", name, inUndo ? "undo" : "job", n)
                    << int(path) << inUndo << n << true;
        }
    }
}

// Killed before or just after any call of the job or of its undo, before the
// program heard what the call did: every file is under one of its names,
// exactly once, and the next undo finishes the story.
void TestUndo::killPoints()
{
    QFETCH(int, path);
    QFETCH(bool, inUndo);
    QFETCH(int, killAt);
    QFETCH(bool, afterCall);
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b") && dir.create("c.txt", "c"));
    const QByteArrayList inventory = dir.inventory();
    const QByteArrayList original = dir.names();
    const QByteArrayList allowed{"a.txt", "b.txt", "c.txt", "P0.txt", "P1.txt", "P2.txt"};
    FaultyFileSystem fs;
    RenameJournal journal(state.path(), std::nullopt, RenameJournal::legacyName(), fs);
    auto leftAtKill = afterCall ? std::make_shared<QByteArray>() : nullptr;
    takePath(fs, Path(path), inUndo ? -1 : killAt, journal.file(), leftAtKill);
    QVERIFY(!runJob(fs, dir.path(), &journal).journalError);
    if (inUndo) {
        takePath(fs, Path(path), killAt, journal.file(), leftAtKill, true);
        const UndoReport dbg = RenameUndo(fs, journal).run();
        qDebug() << "DBG left" << dbg.left << "mark" << (dbg.markError ? dbg.markError->code : 0)
                 << int(RenameJournal(state.path()).loadSummary().record
                            ? RenameJournal(state.path()).loadSummary().record->state
                            : RenameJournal::State(0));
    }
    if (afterCall)
        QVERIFY(restoreJournal(journal.file(), *leftAtKill));
    // Every file there, none changed; between a link and its unlink a file
    // has two names for a moment, and between a placeholder and the rename
    // onto it an empty file of ours stands (told of in the journal before it
    // was made), which the next undo both put right.
    QByteArrayList seen = dir.inventory();
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    seen.removeAll(QCryptographicHash::hash({}, QCryptographicHash::Sha1).toHex());
    QCOMPARE(seen, inventory);
    for (const QByteArray &name : dir.names())
        QVERIFY2(allowed.contains(name), name.constData());

    takePath(fs, Path(path), -1);
    // A new start of the program reads it.
    RenameJournal again(state.path(), std::nullopt, RenameJournal::legacyName(), fs);
    (void)RenameUndo(fs, again).run();
    QCOMPARE(dir.names(), original);
    QCOMPARE(dir.inventory(), inventory);
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
}

void TestUndo::inodesAtTheJob_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("window"); // the window's listing, which hears of changes
    QTest::addColumn<QByteArrayList>("afterJob");
    const QByteArrayList all{"P0.txt", "P1.txt", "P2.txt", "P3.txt", "P4.txt"};
    for (const bool window : {false, true}) {
        const QByteArray how = window ? "window's listing: " : "plain listing: ";
        QTest::newRow(how + "nothing changed") << "none" << window << all;
        QTest::newRow(how + "a file saved again after the listing") << "saved" << window << all;
        QTest::newRow(how + "a folder put under a listed name")
            << "folder" << window
            << QByteArrayList{"P0.txt", "P2.txt", "P3.txt", "P4.txt", "b.txt"};
    }
}

// The journal records what stands under each name when the job starts, not
// what the list read before. The window's listing takes its own inodes only
// while nothing in the folder was added, removed or renamed since.
void TestUndo::inodesAtTheJob()
{
    QFETCH(QString, change);
    QFETCH(bool, window);
    QFETCH(QByteArrayList, afterJob);
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    std::unique_ptr<ListedNames> names;
    std::uint64_t device = 0, inode = 0;
    if (window) {
        auto shown = std::make_unique<CurrentFolder>(FileSystem::real());
        shown->setFilter(QStringLiteral("*.txt"), false);
        QVERIFY(shown->setPath(dir.path()) && shown->listFiles());
        if (!shown->namesUnchanged())
            QSKIP("no watch on this folder's file system (or no /proc)");
        device = shown->folderDevice();
        inode = shown->folderInode();
        names = std::move(shown);
    } else {
        auto listed = std::make_unique<Listing>(dir.path());
        device = listed->device();
        inode = listed->folderInode();
        names = std::move(listed);
    }
    QCOMPARE(names->count(), qsizetype(5));
    if (change == QLatin1String("saved")) {
        // As an editor saves: a new file renamed over the old name.
        QVERIFY(dir.create("b.txt.tmp", "b.txt saved"));
        QCOMPARE(::rename(dir.pathOf("b.txt.tmp").constData(), dir.pathOf("b.txt").constData()), 0);
    } else if (change == QLatin1String("folder")) {
        QVERIFY(dir.remove("b.txt") && dir.createFolder("b.txt"));
    }
    if (window)
        QCOMPARE(names->namesUnchanged(), change == QLatin1String("none"));

    FaultyFileSystem fs; // counts the looks at the names
    RenameJournal journal(state.path());
    RenameJob job(
        fs, {dir.path(), QStringLiteral("txt"), QStringLiteral("P"), names.get(), device, inode},
        &journal);
    const RenameReport report = job.run();
    QCOMPARE(dir.names(), afterJob);
    // One look at the folder itself (its birth time, for the journal); one
    // per name for the journal where the watch cannot vouch for the
    // listing; and at most one per name right before its rename once the
    // watch is no longer quiet (the job's own first rename ends that), so
    // that a file saved over during the job keeps its name.
    const int planned = change == QLatin1String("folder") ? 4 : 5;
    const bool vouched = window && change == QLatin1String("none");
    const int looks = fs.callCount(FaultyFileSystem::Call::Stat);
    QVERIFY(looks <= 1 + (vouched ? 0 : 5) + planned);
    if (!vouched)
        QVERIFY(looks >= 5);
    if (change == QLatin1String("folder")) {
        QCOMPARE(report.failed.size(), size_t(1));
        QCOMPARE(report.failed[0].error->code, EISDIR);
    }
    const UndoReport undone = RenameUndo(FileSystem::real(), journal).run();
    QCOMPARE(undone.restored,
             qsizetype(std::count_if(afterJob.begin(), afterJob.end(),
                                     [](const QByteArray &n) { return n.startsWith('P'); })));
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    if (change == QLatin1String("saved"))
        QCOMPARE(dir.content("b.txt"), QByteArray("b.txt saved"));
}

// A renamed file deleted and a new one made under its new name, which the
// file system numbered as the old: where it tells a file's birth, the new
// file is left alone.
void TestUndo::fileBornAfterTheJobLeftAlone()
{
    TempFolder dir, state;
    QVERIFY(dir.create("a.txt", "a") && dir.create("b.txt", "b"));
    const std::uint64_t old = inodeOf(dir.pathOf("a.txt"));
    RenameJournal journal(state.path());
    QVERIFY(!runJob(FileSystem::real(), dir.path(), &journal).journalError);
    QVERIFY(dir.remove("P0.txt") && dir.create("P0.txt", "newcomer"));
    auto opened = FileSystem::real().openFolder(dir.path());
    QVERIFY(opened);
    auto st = FileSystem::real().statEntry(*opened, "P0.txt");
    QVERIFY(st);
    if (st->bornNs == 0)
        QSKIP("this file system gives no birth time");
    NumberReused fs;
    fs.name = "P0.txt";
    fs.number = old;
    const UndoReport report = RenameUndo(fs, journal).run();
    QCOMPARE(report.restored, qsizetype(1));
    QCOMPARE(report.changed, qsizetype(1));
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "b.txt"}));
    QCOMPARE(dir.content("P0.txt"), QByteArray("newcomer"));
    QCOMPARE(dir.content("b.txt"), QByteArray("b"));
}

void TestUndo::undoFinishesLater_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("folder read-only") << EROFS;
    QTest::newRow("renaming refused") << EPERM;
    QTest::newRow("a device error") << EIO;
}

// An undo that could restore nothing is a step all the same: it says how
// many and why, the job is offered as a retry, and the retry, once the fault
// has gone, finishes it.
void TestUndo::undoFinishesLater()
{
    QFETCH(int, error);
    TempFolder dir, state;
    QVERIFY(fiveFiles(dir));
    RenameJournal journal(state.path());
    QVERIFY(!runJob(FileSystem::real(), dir.path(), &journal).journalError);
    const QByteArrayList renamed = dir.names();
    FaultyFileSystem fs;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        return call == FaultyFileSystem::Call::Rename ? error : 0;
    });
    const UndoReport failed = RenameUndo(fs, journal).run();
    QCOMPARE(failed.restored, qsizetype(0));
    QCOMPARE(failed.left, qsizetype(5));
    QCOMPARE(dir.names(), renamed);
    QCOMPARE(RenameUndo(FileSystem::real(), journal).offer().status,
             UndoOffer::Status::AlreadyUndone);
    RenameUndo retry(FileSystem::real(), journal);
    retry.setRetry(true);
    const UndoOffer offer = retry.offer();
    QCOMPARE(offer.status, UndoOffer::Status::Ready);
    QCOMPARE(offer.left, qsizetype(5));
    QCOMPARE(retryItemText(offer), QStringLiteral("Вернуть оставшиеся (5)"));
    const QString tip = undoToolTip(offer, &failed);
    QVERIFY2(tip.contains(QStringLiteral("Не вернулось в прошлый раз: 5 файл(-ов)")) &&
                 tip.contains(QStringLiteral("P0.txt — ")),
             qPrintable(tip));

    fs.clear();
    RenameUndo again(fs, journal);
    again.setRetry(true);
    const UndoReport done = again.run();
    QCOMPARE(done.restored, qsizetype(5));
    QCOMPARE(done.left, qsizetype(0));
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    QCOMPARE(again.offer().status, UndoOffer::Status::AlreadyUndone);
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
