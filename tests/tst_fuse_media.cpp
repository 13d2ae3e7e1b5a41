// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Rename jobs and their undo on real file systems that the machine's own
// disks do not offer: a FAT image through fusefat (no renameat2 flag, no hard
// links, letter case ignored: the placeholder and case-change paths) and a
// bindfs view of a normal folder. Skipped where FUSE mounting is refused.
#include "core/fs/faulty_file_system.h"
#include "core/fs/mount_watch.h"
#include "core/fs/volume_root.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "folder_snapshot.h"
#include "listing.h"
#include "temp_folder.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <memory>

#include <csignal>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace tarsiko;

namespace {

constexpr long fuseMagic = 0x65735546;

bool run(const QString &program, const QStringList &args, QString *why = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok =
        p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && why)
        *why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return ok;
}

bool isFuseMount(const QByteArray &path)
{
    struct statfs fs;
    return ::statfs(path.constData(), &fs) == 0 && long(fs.f_type) == fuseMagic;
}

// A FUSE mount for as long as the object lives.
class Mount {
public:
    ~Mount()
    {
        if (mounted_)
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), QString::fromUtf8(at_)}) ||
                run(QStringLiteral("umount"), {QStringLiteral("-l"), QString::fromUtf8(at_)});
    }
    // Empty when mounted, else why not.
    QString mount(const QString &program, const QStringList &args, const QByteArray &at)
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("/dev/fuse is not there or not usable");
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program + QStringLiteral(" is not installed");
        QString why;
        if (!run(program, args, &why))
            return why;
        at_ = at;
        mounted_ = isFuseMount(at);
        return mounted_ ? QString() : program + QStringLiteral(" mounted nothing");
    }

private:
    QByteArray at_;
    bool mounted_ = false;
};

RenameReport runJob(FileSystem &fs, const QByteArray &folder, RenameJournal &journal,
                    const QString &templ, const QString &extension = QStringLiteral("*"))
{
    const Listing names(folder);
    RenameJob job(fs, {folder, extension, templ, &names, names.device(), names.folderInode()},
                  &journal);
    return job.run();
}

} // namespace

class TestFuseMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void caseTemplatesOnFat_data();
    void caseTemplatesOnFat();
    void numberedOnFat();
    void takenTemporaryNameOnFat();
    void caseChangeCutShortOnFat_data();
    void caseChangeCutShortOnFat();
    void bindfsView();
    void stoppedDaemonHoldsNothingUp();

private:
    QString mountFat(); // empty when mounted
    QByteArray fat() const { return root_->pathOf("fat"); }
    bool make(const QByteArrayList &names);

    std::unique_ptr<TempFolder> root_, state_;
    std::unique_ptr<Mount> mount_;
};

void TestFuseMedia::init()
{
    root_ = std::make_unique<TempFolder>();
    state_ = std::make_unique<TempFolder>();
    QVERIFY(root_->createFolder("fat") && root_->createFolder("plain") &&
            root_->createFolder("bound"));
}

void TestFuseMedia::cleanup()
{
    mount_.reset();
    root_.reset();
    state_.reset();
}

QString TestFuseMedia::mountFat()
{
    const QString image = QString::fromUtf8(root_->pathOf("fat.img"));
    QString why;
    if (!run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("16M"), image},
             &why))
        return why;
    if (QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"})
            .isEmpty())
        return QStringLiteral("mkfs.vfat is not installed (dosfstools)");
    if (!run(QStringLiteral("/usr/sbin/mkfs.vfat"), {image}, &why))
        return why;
    mount_ = std::make_unique<Mount>();
    return mount_->mount(
        QStringLiteral("fusefat"),
        {QStringLiteral("-o"), QStringLiteral("rw+"), image, QString::fromUtf8(fat())}, fat());
}

bool TestFuseMedia::make(const QByteArrayList &names)
{
    for (const QByteArray &n : names) {
        if (!createExclusive(fat() + '/' + n, "content of " + n))
            return false;
    }
    return true;
}

void TestFuseMedia::caseTemplatesOnFat_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::newRow("upper%0") << "upper%0" << QByteArrayList{"HOLIDAY.JPG", "README.TXT", "X.TXT"};
    QTest::newRow("lower%0") << "lower%0" << QByteArrayList{"holiday.jpg", "readme.txt", "x.txt"};
}

// Every change of case goes through the visible temporary name and arrives;
// the undo brings the old spellings back the same way.
void TestFuseMedia::caseTemplatesOnFat()
{
    QFETCH(QString, templ);
    QFETCH(QByteArrayList, expected);
    if (const QString why = mountFat(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FAT image through FUSE here: ") + why));
    const QByteArrayList original{"Holiday.jpg", "ReadMe.txt", "x.TXT"};
    QVERIFY(make(original));
    const QByteArrayList contents = contentsOf(snapshotOf(fat()));

    RenameJournal journal(state_->path());
    FaultyFileSystem fs;
    const RenameReport report = runJob(fs, fat(), journal, templ);
    QCOMPARE(qsizetype(report.renamed.size()), qsizetype(3));
    QVERIFY(report.failed.empty());
    QVERIFY(fs.callCount(FaultyFileSystem::Call::CreateExclusive) >= 6); // two steps each
    QByteArrayList now;
    for (const auto &[name, what] : snapshotOf(fat()))
        now << name;
    QCOMPARE(now, expected);
    QCOMPARE(contentsOf(snapshotOf(fat())), contents);

    const UndoReport undone = RenameUndo(FileSystem::real(), journal).run();
    QCOMPARE(undone.restored, qsizetype(3));
    now.clear();
    for (const auto &[name, what] : snapshotOf(fat()))
        now << name;
    QCOMPARE(now, original);
    QCOMPARE(contentsOf(snapshotOf(fat())), contents);
}

// A temporary name already taken gives way to the next numbered one; the
// undo finds the file there too.
void TestFuseMedia::takenTemporaryNameOnFat()
{
    if (const QString why = mountFat(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FAT image through FUSE here: ") + why));
    const QByteArrayList original{"C.TXT.tarsiko-case", "c.txt"};
    QVERIFY(make(original));
    const QByteArrayList contents = contentsOf(snapshotOf(fat()));
    RenameJournal journal(state_->path());
    FaultyFileSystem fs;
    QStringList temps;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::CreateExclusive)
            temps << QString::fromUtf8(fs.target());
        return 0;
    });
    const RenameReport report = runJob(fs, fat(), journal, QStringLiteral("upper%0"));
    QVERIFY(report.failed.empty());
    QVERIFY2(temps.join(' ').contains(QStringLiteral("C.TXT.tarsiko-case-2")),
             qPrintable(temps.join(' ')));
    QByteArrayList now;
    for (const auto &[name, what] : snapshotOf(fat()))
        now << name;
    QCOMPARE(now, (QByteArrayList{"C.TXT", "C.TXT.TARSIKO-CASE"}));
    QCOMPARE(contentsOf(snapshotOf(fat())), contents);

    QCOMPARE(RenameUndo(FileSystem::real(), journal).run().restored, qsizetype(2));
    now.clear();
    for (const auto &[name, what] : snapshotOf(fat()))
        now << name;
    QCOMPARE(now, original);
    QCOMPARE(contentsOf(snapshotOf(fat())), contents);
}

// Numbered names through the placeholder: a taken name is refused, the file
// under it kept.
void TestFuseMedia::numberedOnFat()
{
    if (const QString why = mountFat(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FAT image through FUSE here: ") + why));
    QVERIFY(make({"a.txt", "b.txt", "p1.TXT"}));
    RenameJournal journal(state_->path());
    FaultyFileSystem fs;
    const RenameReport report =
        runJob(fs, fat(), journal, QStringLiteral("P"), QStringLiteral("txt"));
    // The names were claimed by placeholders, the one way FAT leaves.
    QVERIFY(fs.callCount(FaultyFileSystem::Call::Replace) > 0);
    // On FAT p1.TXT holds the place of P1.txt, so b.txt keeps its name.
    QCOMPARE(report.failed.size(), size_t(1));
    QCOMPARE(report.failed[0].entry, QByteArray("b.txt"));
    QCOMPARE(report.failed[0].error->code, EEXIST);
    QCOMPARE(snapshotOf(fat()), (FolderSnapshot{{"P0.txt", fileWhat("content of a.txt")},
                                                {"P2.txt", fileWhat("content of p1.TXT")},
                                                {"b.txt", fileWhat("content of b.txt")}}));
}

void TestFuseMedia::caseChangeCutShortOnFat_data()
{
    QTest::addColumn<bool>("otherFileAppears"); // else both later steps fail
    QTest::addColumn<bool>("killed");           // the journal left running
    QTest::newRow("another file takes the name between the steps") << true << false;
    QTest::newRow("second step and the way back fail") << false << false;
    QTest::newRow("killed between the two steps, then undone") << false << true;
}

// A change of case stopped between its two steps leaves the file under the
// visible temporary name at worst, and the undo puts it back.
void TestFuseMedia::caseChangeCutShortOnFat()
{
    QFETCH(bool, otherFileAppears);
    QFETCH(bool, killed);
    if (const QString why = mountFat(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FAT image through FUSE here: ") + why));
    QVERIFY(make({"holiday.jpg"}));
    const QByteArray temp = "HOLIDAY.JPG.tarsiko-case";
    RenameJournal journal(state_->path());
    FaultyFileSystem fs;
    bool appeared = false;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call != FaultyFileSystem::Call::Rename || !path.endsWith(temp))
            return 0;
        if (!otherFileAppears)
            return EIO;
        if (!appeared)
            appeared = createExclusive(fat() + "/HOLIDAY.JPG", "theirs");
        return 0;
    });
    const RenameReport report = runJob(fs, fat(), journal, QStringLiteral("upper%0"));
    fs.clear();
    QCOMPARE(report.failed.size(), size_t(1));
    QVERIFY(!otherFileAppears || appeared);

    FolderSnapshot after = snapshotOf(fat());
    // Nothing replaced: the user's file is under its temporary name, visible.
    QCOMPARE(after.at(temp), fileWhat("content of holiday.jpg"));
    if (otherFileAppears) {
        QCOMPARE(after.at("HOLIDAY.JPG"), fileWhat("theirs"));
        QCOMPARE(after.size(), size_t(2));
    } else {
        QCOMPARE(after.size(), size_t(1));
    }
    if (killed)
        QVERIFY(journal.mark(RenameJournal::State::Running));

    const UndoReport undone = RenameUndo(FileSystem::real(), journal).run();
    after = snapshotOf(fat());
    if (otherFileAppears) {
        // The old name is the other file's on FAT: both stay as they are,
        // and the undo stays offered for the file still to go back.
        QCOMPARE(undone.left, qsizetype(1));
        QCOMPARE(after.at(temp), fileWhat("content of holiday.jpg"));
    } else {
        QCOMPARE(undone.restored, qsizetype(1));
        QCOMPARE(after, (FolderSnapshot{{"holiday.jpg", fileWhat("content of holiday.jpg")}}));
    }
}

// bindfs passes a normal folder through FUSE: whatever steps it allows, the
// job renames, refuses a taken name, and the undo restores.
void TestFuseMedia::bindfsView()
{
    const QByteArray plain = root_->pathOf("plain"), bound = root_->pathOf("bound");
    for (const char *n : {"a.txt", "b.txt", "P1.txt", "Mixed.Case"})
        QVERIFY(root_->create("plain/" + QByteArray(n), n));
    mount_ = std::make_unique<Mount>();
    if (const QString why = mount_->mount(
            QStringLiteral("bindfs"), {QString::fromUtf8(plain), QString::fromUtf8(bound)}, bound);
        !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no bindfs mount here: ") + why));
    const FolderSnapshot before = snapshotOf(plain);
    RenameJournal journal(state_->path());
    FaultyFileSystem fs;
    const RenameReport report = runJob(fs, bound, journal, QStringLiteral("P"));
    qInfo("bindfs: %d renameat2, %d link, %d placeholder calls",
          fs.callCount(FaultyFileSystem::Call::Rename), fs.callCount(FaultyFileSystem::Call::Link),
          fs.callCount(FaultyFileSystem::Call::CreateExclusive));
    // In byte order Mixed.Case, P1.txt, a.txt, b.txt: P1.txt is already
    // its own new name.
    QCOMPARE(report.unchanged, qsizetype(1));
    QCOMPARE(qsizetype(report.renamed.size()), qsizetype(3));
    QCOMPARE(contentsOf(snapshotOf(plain)), contentsOf(before));
    QCOMPARE(RenameUndo(FileSystem::real(), journal).run().restored, qsizetype(3));
    QCOMPARE(snapshotOf(plain), before);
}

void TestFuseMedia::stoppedDaemonHoldsNothingUp()
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("/dev/fuse is not there or not usable");
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        QSKIP("bindfs is not installed");
    const QByteArray plain = root_->pathOf("plain"), bound = root_->pathOf("bound");
    QVERIFY(root_->createFolder("plain/sub"));
    // The daemon in the foreground, so that it can be stopped by its id.
    QProcess daemon;
    daemon.start(QStringLiteral("bindfs"),
                 {QStringLiteral("-f"), QString::fromUtf8(plain), QString::fromUtf8(bound)});
    QVERIFY(daemon.waitForStarted());
    struct Unmount {
        QProcess &daemon;
        QByteArray at;
        ~Unmount()
        {
            ::kill(pid_t(daemon.processId()), SIGCONT);
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), QString::fromUtf8(at)});
            if (!daemon.waitForFinished(10000))
                daemon.kill();
        }
    } unmount{daemon, bound};
    if (!QTest::qWaitFor([&] { return isFuseMount(bound) || daemon.state() != QProcess::Running; },
                         10000) ||
        !isFuseMount(bound))
        QSKIP(qPrintable(QStringLiteral("no bindfs mount here: ") +
                         QString::fromLocal8Bit(daemon.readAll())));

    QCOMPARE(::kill(pid_t(daemon.processId()), SIGSTOP), 0);
    // Every stat and statfs on the mount waits now. The volume rule takes the
    // mount table's word for it...
    QCOMPARE(volumeRootOf(bound + "/sub"), bound);
    // ...and the mount is reported silent while its neighbour answers.
    MountWatch watch;
    QSignalSpy late(&watch, &MountWatch::answered);
    QVERIFY(!watch.ask({bound}).contains(bound));
    const QHash<QByteArray, MountDetails> answers = watch.ask({plain}, std::chrono::seconds(30));
    QVERIFY(answers.contains(plain));
    QCOMPARE(answers[plain].error, 0);
    QVERIFY(answers[plain].folder);

    // Going on, it answers the question that was left open.
    QCOMPARE(::kill(pid_t(daemon.processId()), SIGCONT), 0);
    QTRY_COMPARE(late.count(), 1);
    QCOMPARE(late[0][0].toByteArray(), bound);
    const auto details = late[0][1].value<MountDetails>();
    QCOMPARE(details.error, 0);
    QVERIFY(details.folder);
}

QTEST_GUILESS_MAIN(TestFuseMedia)
#include "tst_fuse_media.moc"
