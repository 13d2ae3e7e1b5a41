// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/faulty_file_system.h"
#include "core/fs/mount_watch.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/volume_root.h"
#include "temp_folder.h"

#include <QTest>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarsiko;

// The rename primitive on real folders: it renames within a folder and never
// replaces or loses anything.
class TestFileSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamesAndKeepsContent();
    void sameNameIsNothingToDo();
    void refusals_data();
    void refusals();
    void symbolicLinkMovesAsItself_data();
    void symbolicLinkMovesAsItself();
    void errorTellsPathAndCode();
    void safeWrite_data();
    void safeWrite();
    void mountRoot_data();
    void mountRoot();
    void mountTableEscapes();
    void mountTable_data();
    void mountTable();
    void answerWithinGivesUpOnSilence();
    void folderWatch_data();
    void folderWatch();
};

namespace {

// Renames by name inside the folder, as the job does.
Status renameIn(const TempFolder &dir, const QByteArray &from, const QByteArray &to)
{
    PosixFileSystem fs;
    auto folder = fs.openFolder(dir.path());
    if (!folder)
        return folder.error();
    return fs.renameNoReplace(*folder, from, to);
}

QByteArray linkTarget(const QByteArray &path)
{
    char buf[4096];
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, n);
}

} // namespace

void TestFileSystem::renamesAndKeepsContent()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt", "alpha"));
    QVERIFY(dir.create("b.txt", "beta"));
    const auto before = dir.inventory();

    QVERIFY(renameIn(dir, "a.txt", "Фото0.txt"));

    QCOMPARE(dir.names(), QByteArrayList({"b.txt", "Фото0.txt"}));
    QCOMPARE(dir.content("Фото0.txt"), QByteArray("alpha"));
    QCOMPARE(dir.inventory(), before);
}

void TestFileSystem::sameNameIsNothingToDo()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt", "alpha"));
    QVERIFY(renameIn(dir, "a.txt", "a.txt"));
    QCOMPARE(dir.names(), QByteArrayList({"a.txt"}));
    QCOMPARE(dir.content("a.txt"), QByteArray("alpha"));
}

// What stands at the new name (or is missing at the old) before the call.
enum class Staging {
    TakenByFile,
    TakenByFolder,
    TakenByDanglingLink,
    TakenByHardLink,
    Vanished,
    NameTooLong
};

void TestFileSystem::refusals_data()
{
    QTest::addColumn<Staging>("staging");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("aboutNewName");

    QTest::newRow("new name taken by another file") << Staging::TakenByFile << EEXIST << true;
    QTest::newRow("new name taken by a folder") << Staging::TakenByFolder << EEXIST << true;
    QTest::newRow("new name taken by a dangling link")
        << Staging::TakenByDanglingLink << EEXIST << true;
    // Two links of one file: a plain rename() would report success and do
    // nothing; the primitive must say the name is taken.
    QTest::newRow("new name is a hard link of the same file")
        << Staging::TakenByHardLink << EEXIST << true;
    QTest::newRow("file vanished since listing") << Staging::Vanished << ENOENT << false;
    QTest::newRow("new name too long") << Staging::NameTooLong << ENAMETOOLONG << true;
}

void TestFileSystem::refusals()
{
    QFETCH(Staging, staging);
    QFETCH(int, code);
    QFETCH(bool, aboutNewName);

    TempFolder dir;
    QByteArray newName = "Photo0.txt";
    QVERIFY(dir.create("other.txt", "other"));
    if (staging != Staging::Vanished)
        QVERIFY(dir.create("a.txt", "alpha"));
    switch (staging) {
    case Staging::TakenByFile:
        QVERIFY(dir.create(newName, "bystander"));
        break;
    case Staging::TakenByFolder:
        QVERIFY(dir.createFolder(newName));
        break;
    case Staging::TakenByDanglingLink:
        QVERIFY(dir.createLink(newName, "nowhere"));
        break;
    case Staging::TakenByHardLink:
        QCOMPARE(::link(dir.pathOf("a.txt").constData(), dir.pathOf(newName).constData()), 0);
        break;
    case Staging::Vanished:
        break;
    case Staging::NameTooLong:
        newName = QByteArray(256, 'x') + ".txt";
        break;
    }
    const auto namesBefore = dir.names();
    const auto before = dir.inventory();

    const QByteArray from = dir.pathOf("a.txt");
    const QByteArray to = dir.pathOf(newName);
    const Status moved = renameIn(dir, "a.txt", newName);

    QVERIFY(!moved);
    const FsError &error = moved.error();
    QCOMPARE(error.code, code);
    QCOMPARE(error.path, aboutNewName ? to : from);
    QCOMPARE(dir.names(), namesBefore);
    QCOMPARE(dir.inventory(), before);
    if (staging == Staging::TakenByFile)
        QCOMPARE(dir.content(newName), QByteArray("bystander"));
    if (staging == Staging::TakenByDanglingLink)
        QCOMPARE(linkTarget(to), QByteArray("nowhere"));
}

void TestFileSystem::symbolicLinkMovesAsItself_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

void TestFileSystem::symbolicLinkMovesAsItself()
{
    QFETCH(bool, dangling);
    TempFolder dir;
    if (!dangling)
        QVERIFY(dir.create("target.txt", "kept"));
    QVERIFY(dir.createLink("link.txt", "target.txt"));

    QVERIFY(renameIn(dir, "link.txt", "Photo0.txt"));

    QCOMPARE(linkTarget(dir.pathOf("Photo0.txt")), QByteArray("target.txt"));
    if (dangling) {
        QCOMPARE(dir.names(), QByteArrayList({"Photo0.txt"}));
    } else {
        QCOMPARE(dir.names(), QByteArrayList({"Photo0.txt", "target.txt"}));
        QCOMPARE(dir.content("target.txt"), QByteArray("kept"));
    }
}

void TestFileSystem::errorTellsPathAndCode()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt"));
    QVERIFY(dir.create("b.txt"));
    const Status moved = renameIn(dir, "a.txt", "b.txt");
    QVERIFY(!moved);
    const FsError &error = moved.error();
    QCOMPARE(error.code, EEXIST);
    QVERIFY(!error.deviceUnavailable());
    const QString message = error.message();
    QVERIFY2(message.startsWith(QString::fromUtf8(dir.pathOf("b.txt")) + QStringLiteral(": ")),
             qPrintable(message));
    QVERIFY2(message.size() > dir.pathOf("b.txt").size() + 2, qPrintable(message));
}

void TestFileSystem::mountRoot_data()
{
    QTest::addColumn<QByteArrayList>("mounts");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("root");
    const QByteArrayList mounts{"/", "/home", "/media/usb", "/media/usb/inner", "/mnt/my disk"};
    QTest::newRow("root volume") << mounts << QByteArray("/etc/ssh") << QByteArray("/");
    QTest::newRow("the root itself") << mounts << QByteArray("/") << QByteArray("/");
    QTest::newRow("inside a mount")
        << mounts << QByteArray("/home/u/photos") << QByteArray("/home");
    QTest::newRow("a mount folder itself")
        << mounts << QByteArray("/media/usb") << QByteArray("/media/usb");
    QTest::newRow("a mount inside a mount: the longest wins")
        << mounts << QByteArray("/media/usb/inner/a") << QByteArray("/media/usb/inner");
    QTest::newRow("a longer name is not inside")
        << mounts << QByteArray("/media/usbx/a") << QByteArray("/");
    QTest::newRow("a space in the mount folder")
        << mounts << QByteArray("/mnt/my disk/x") << QByteArray("/mnt/my disk");
    QTest::newRow("an empty table") << QByteArrayList() << QByteArray("/home/u") << QByteArray("/");
    QTest::newRow("table order does not matter")
        << QByteArrayList{"/media/usb/inner", "/", "/media/usb"} << QByteArray("/media/usb/a")
        << QByteArray("/media/usb");
}

void TestFileSystem::mountRoot()
{
    QFETCH(QByteArrayList, mounts);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, root);
    QCOMPARE(mountRootOf(std::vector<QByteArray>(mounts.begin(), mounts.end()), path), root);
}

void TestFileSystem::mountTableEscapes()
{
    QCOMPARE(unescapeMountField("/mnt/my\\040disk\\011tab\\134x"),
             QByteArray("/mnt/my disk\ttab\\x"));
    QCOMPARE(unescapeMountField("/a\\9z\\04"), QByteArray("/a\\9z\\04"));
    // Whatever the machine's table holds (a chroot may show nothing, not even
    // the root), a folder's volume is one of its mount folders or the root,
    // and a path that does not exist is looked up through the folders above.
    const std::vector<QByteArray> points = mountPoints();
    const QByteArray root = volumeRootOf("/etc/nonexistent/deeper");
    QVERIFY2(root == "/" || std::find(points.begin(), points.end(), root) != points.end(),
             root.constData());
    QCOMPARE(root, volumeRootOf("/etc"));
}

void TestFileSystem::mountTable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("entries"); // point, type, source of each
    QTest::newRow("no optional fields")
        << QByteArray("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n")
        << QByteArrayList{"/", "ext4", "/dev/sda1"};
    QTest::newRow("optional fields before the separator")
        << QByteArray("36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 shared:7 - ext3 "
                      "/dev/root rw,errors=continue\n")
        << QByteArrayList{"/mnt/parent", "ext3", "/dev/root"};
    QTest::newRow("escapes in the folder and the source")
        << QByteArray("40 22 0:40 / /mnt/my\\040disk rw - fuse.sshfs u@h:/a\\040b rw\n")
        << QByteArrayList{"/mnt/my disk", "fuse.sshfs", "u@h:/a b"};
    QTest::newRow("several lines in order, the last without a newline")
        << QByteArray("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                      "30 22 0:5 / /proc rw - proc proc rw\n"
                      "31 22 0:30 / /media/usb rw - vfat /dev/sdb1 rw")
        << QByteArrayList{"/",    "ext4",       "/dev/sda1", "/proc",    "proc",
                          "proc", "/media/usb", "vfat",      "/dev/sdb1"};
    QTest::newRow("a line without its separator or fields is left out")
        << QByteArray("22 1 8:1 / / rw ext4 /dev/sda1 rw\n"
                      "garbage\n\n"
                      "23 1 8:2 / /home rw -\n"
                      "24 1 8:3 / /srv rw - xfs /dev/sdc1 rw\n")
        << QByteArrayList{"/srv", "xfs", "/dev/sdc1"};
    QTest::newRow("an empty table (no /proc)") << QByteArray() << QByteArrayList();
}

void TestFileSystem::mountTable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, entries);
    QByteArrayList got;
    for (const MountEntry &e : parseMountTable(text))
        got << e.point << e.type << e.source;
    QCOMPARE(got, entries);
}

void TestFileSystem::answerWithinGivesUpOnSilence()
{
    QCOMPARE(answerWithin<int>(std::chrono::seconds(30), [] { return 7; }), std::optional<int>(7));

    // A call that does not answer: the caller goes on without it, and the
    // call, released later, ends on its own with what it owns.
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> done{false};
    };
    auto gate = std::make_shared<Gate>();
    const auto answer = answerWithin<QByteArray>(std::chrono::milliseconds(20), [gate] {
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->opened.wait(hold, [&] { return gate->open; });
        gate->done = true;
        return QByteArray("late");
    });
    QVERIFY(!answer);
    QVERIFY(!gate->done);
    {
        const std::lock_guard<std::mutex> hold(gate->lock);
        gate->open = true;
    }
    gate->opened.notify_all();
    QTRY_VERIFY(gate->done);
}

// The one safe write: the new content streams in a piece at a time, and the
// name holds the old file or the new one, never a part of either, with
// nothing left beside it.
void TestFileSystem::safeWrite_data()
{
    QTest::addColumn<QByteArray>("before");   // the name's file at the start ("": none)
    QTest::addColumn<bool>("replacing");      // the write replaces the file read
    QTest::addColumn<QByteArray>("meddling"); // what another program does meanwhile
    QTest::addColumn<int>("fault");           // the new copy fails half-way with it
    QTest::addColumn<int>("error");
    QTest::newRow("a first file") << QByteArray() << false << QByteArray() << 0 << 0;
    QTest::newRow("a file replaced") << QByteArray("old") << true << QByteArray() << 0 << 0;
    QTest::newRow("a free name taken meanwhile")
        << QByteArray() << false << QByteArray("create") << 0 << EEXIST;
    QTest::newRow("the file replaced meanwhile")
        << QByteArray("old") << true << QByteArray("replace") << 0 << ESTALE;
    QTest::newRow("the disk full half-way")
        << QByteArray("old") << true << QByteArray() << ENOSPC << ENOSPC;
}

void TestFileSystem::safeWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, replacing);
    QFETCH(QByteArray, meddling);
    QFETCH(int, fault);
    QFETCH(int, error);
    TempFolder t;
    if (!before.isEmpty())
        QVERIFY(t.create("settings", before));
    FaultyFileSystem fs;
    if (fault)
        fs.failWhenPathContains(FaultyFileSystem::Call::WriteNewFile, "settings", fault);
    Result<FolderHandle> folder = fs.openFolder(t.path());
    QVERIFY(folder);
    const Result<EntryStat> old = fs.statEntry(*folder, "settings");
    QCOMPARE(bool(old), !before.isEmpty());

    // Three pieces of a mebibyte each, none held beside the others.
    QByteArray whole;
    const FileWriter writer = [&](FileSink &out) -> Status {
        for (char c : {'a', 'b', 'c'}) {
            const QByteArray piece(1 << 20, c);
            whole += piece;
            if (Status s = out.append(piece); !s)
                return s;
        }
        if (meddling == "create")
            return t.create("settings", "theirs") ? Status() : Status(FsError{EIO, {}});
        if (meddling == "replace")
            return t.create("theirs", "theirs") && ::rename(t.pathOf("theirs").constData(),
                                                            t.pathOf("settings").constData()) == 0
                       ? Status()
                       : Status(FsError{EIO, {}});
        return {};
    };
    SafeWrite how;
    how.replacing = replacing ? &*old : nullptr;
    const Result<OpenFile> written = fs.writeFileSafely(*folder, "settings", writer, how);
    QCOMPARE(written ? 0 : written.error().code, error);
    QCOMPARE(t.names(), QByteArrayList{"settings"});
    const QByteArray expected = error == 0 ? whole : meddling.isEmpty() ? before : "theirs";
    QVERIFY(t.content("settings") == expected);
    if (error == 0)
        QVERIFY(fs.callCount(FaultyFileSystem::Call::SyncFolder) > 0); // the name lasts a power cut
}

QTEST_GUILESS_MAIN(TestFileSystem)
void TestFileSystem::folderWatch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("nothing") << "none" << true;
    QTest::newRow("a file written in place") << "write" << true;
    QTest::newRow("a file's mode changed") << "chmod" << true;
    QTest::newRow("a file made in a subfolder") << "deeper" << true;
    QTest::newRow("a file made") << "create" << false;
    QTest::newRow("a file removed") << "remove" << false;
    QTest::newRow("a file renamed") << "rename" << false;
    QTest::newRow("a file moved in") << "in" << false;
    QTest::newRow("a file moved out") << "out" << false;
    QTest::newRow("a second name linked") << "link" << false;
}

// A listing's watch hears of every name made, removed or renamed in its
// folder, and of nothing that leaves each name on its inode.
void TestFileSystem::folderWatch()
{
    QFETCH(QString, change);
    QFETCH(bool, quiet);
    TempFolder root, elsewhere;
    QVERIFY(root.createFolder("f") && root.create("f/a", "a") && root.createFolder("f/sub"));
    QVERIFY(elsewhere.create("x", "x"));
    const QByteArray dir = root.pathOf("f");
    FileSystem &fs = FileSystem::real();
    auto opened = fs.openFolder(dir);
    QVERIFY(opened);
    auto listed = fs.listFolder(*opened);
    QVERIFY(listed);
    if (!listed->watch)
        QSKIP("no watch on this folder's file system (or no /proc)");
    // A second listing of the same folder, dropped: the first one's watch
    // stands all the same.
    (void)fs.listFolder(*opened);
    QVERIFY(listed->watch->quiet());

    const QByteArray a = dir + "/a";
    if (change == QLatin1String("write")) {
        const int fd = ::open(a.constData(), O_WRONLY | O_APPEND);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "more", 4), ssize_t(4));
        ::close(fd);
    } else if (change == QLatin1String("chmod")) {
        QCOMPARE(::chmod(a.constData(), 0600), 0);
    } else if (change == QLatin1String("deeper")) {
        QVERIFY(root.create("f/sub/b", "b"));
    } else if (change == QLatin1String("create")) {
        QVERIFY(root.create("f/b", "b"));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(root.remove("f/a"));
    } else if (change == QLatin1String("rename")) {
        QCOMPARE(::rename(a.constData(), (dir + "/b").constData()), 0);
    } else if (change == QLatin1String("in")) {
        QCOMPARE(::rename(elsewhere.pathOf("x").constData(), (dir + "/x").constData()), 0);
    } else if (change == QLatin1String("out")) {
        QCOMPARE(::rename(a.constData(), elsewhere.pathOf("a").constData()), 0);
    } else if (change == QLatin1String("link")) {
        QCOMPARE(::link(a.constData(), (dir + "/b").constData()), 0);
    }
    QCOMPARE(listed->watch->quiet(), quiet);
    QCOMPARE(listed->watch->quiet(), quiet); // and stays so
}

#include "tst_file_system.moc"
