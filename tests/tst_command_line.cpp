// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/command_line.h"
#include "core/folder/handed_folder.h"
#include "core/fs/faulty_file_system.h"
#include "core/settings/window_slot.h"
#include "temp_folder.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarsiko;
using Action = CommandLine::Action;

Q_DECLARE_METATYPE(tarsiko::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void platform_data();
    void platform();
    void displayMissing_data();
    void displayMissing();
    void urlPath_data();
    void urlPath();
    void uriList_data();
    void uriList();
    void handedFolder_data();
    void handedFolder();
    void handedFolderFailsAsTheSystemSays();
    void errorLineIsOneLine();
    void slotsAreTakenInTurn();
    void slotOfAnEndedProcessIsFree();
    void slotFileThatIsALinkIsPassedBy();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("offending");
    QTest::addColumn<qsizetype>("folder");

    QTest::newRow("no arguments") << QStringList{} << Action::Run << QString() << qsizetype(-1);
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << QString() << qsizetype(-1);
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << QString() << qsizetype(-1);
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << QString()
                               << qsizetype(-1);
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << QString() << qsizetype(-1);
    QTest::newRow("help after an unknown option still helps")
        << QStringList{"--bogus", "--help"} << Action::Help << QString() << qsizetype(-1);
    QTest::newRow("help wins over the version")
        << QStringList{"--version", "-h"} << Action::Help << QString() << qsizetype(-1);
    QTest::newRow("version wins over a stray argument")
        << QStringList{"photos", "--version"} << Action::Version << QString() << qsizetype(-1);
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << Action::Error << "--bogus" << qsizetype(-1);
    QTest::newRow("a prefix of --help is not help")
        << QStringList{"--hel"} << Action::Error << "--hel" << qsizetype(-1);
    QTest::newRow("first of two unknown options is named")
        << QStringList{"-x", "-y"} << Action::Error << "-x" << qsizetype(-1);
    QTest::newRow("a folder is taken")
        << QStringList{"/home"} << Action::Run << QString() << qsizetype(0);
    QTest::newRow("empty argument") << QStringList{""} << Action::Error << "" << qsizetype(-1);
    QTest::newRow("lone -- ends nothing")
        << QStringList{"--"} << Action::Run << QString() << qsizetype(-1);
    QTest::newRow("after --, --help is a folder")
        << QStringList{"--", "--help"} << Action::Run << QString() << qsizetype(1);
    QTest::newRow("a folder after --")
        << QStringList{"--", "photos"} << Action::Run << QString() << qsizetype(1);
    QTest::newRow("a second folder is one too many")
        << QStringList{"photos", "music"} << Action::Error << "music" << qsizetype(-1);
    QTest::newRow("an option after the folder still counts")
        << QStringList{"photos", "--bogus"} << Action::Error << "--bogus" << qsizetype(-1);
    QTest::newRow("a lone - is a folder name")
        << QStringList{"-"} << Action::Run << QString() << qsizetype(0);
    QTest::newRow("help with a folder still helps")
        << QStringList{"photos", "-h"} << Action::Help << QString() << qsizetype(-1);
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, offending);
    QFETCH(qsizetype, folder);

    const CommandLine got = parseCommandLine(arguments);
    QCOMPARE(got.action, action);
    QCOMPARE(got.offending, offending);
    QCOMPARE(got.offending.isNull(), offending.isNull());
    QCOMPARE(got.folder, folder);
}

void TestCommandLine::platform_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing asked") << QStringList{} << QString() << QString();
    QTest::newRow("environment only") << QStringList{"-reverse"} << "wayland"
                                      << "wayland";
    QTest::newRow("-platform overrides the environment")
        << QStringList{"-platform", "offscreen"} << "xcb"
        << "offscreen";
    QTest::newRow("--platform as well") << QStringList{"--platform", "minimal"} << ""
                                        << "minimal";
    QTest::newRow("the last -platform counts")
        << QStringList{"-platform", "xcb", "-style", "Fusion", "-platform", "offscreen"} << ""
        << "offscreen";
    QTest::newRow("-platform without a value is ignored") << QStringList{"-platform"} << "xcb"
                                                          << "xcb";
}

void TestCommandLine::platform()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    QCOMPARE(requestedPlatform(arguments, environment), expected);
}

void TestCommandLine::displayMissing_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("waylandSocket");
    QTest::addColumn<bool>("missing");

    QTest::newRow("desktop default, nothing set") << ""
                                                  << ""
                                                  << ""
                                                  << "" << true;
    QTest::newRow("desktop default, X display") << ""
                                                << ":0"
                                                << ""
                                                << "" << false;
    QTest::newRow("desktop default, Wayland display") << ""
                                                      << ""
                                                      << "wayland-0"
                                                      << "" << false;
    QTest::newRow("Wayland socket handed over") << "wayland"
                                                << ""
                                                << ""
                                                << "3" << false;
    QTest::newRow("xcb, nothing set") << "xcb"
                                      << ""
                                      << ""
                                      << "" << true;
    QTest::newRow("xcb with plugin options") << "xcb:nograb"
                                             << ""
                                             << ""
                                             << "" << true;
    QTest::newRow("wayland-egl, nothing set") << "wayland-egl"
                                              << ""
                                              << ""
                                              << "" << true;
    QTest::newRow("offscreen needs no display") << "offscreen"
                                                << ""
                                                << ""
                                                << "" << false;
    QTest::newRow("offscreen with plugin options") << "offscreen:enable_fonts"
                                                   << ""
                                                   << ""
                                                   << "" << false;
    QTest::newRow("minimal needs no display") << "minimal"
                                              << ""
                                              << ""
                                              << "" << false;
    QTest::newRow("linuxfb needs no display") << "linuxfb"
                                              << ""
                                              << ""
                                              << "" << false;
    QTest::newRow("all of a list need a display") << "wayland;xcb"
                                                  << ""
                                                  << ""
                                                  << "" << true;
    QTest::newRow("a list falling back to offscreen") << "wayland;offscreen"
                                                      << ""
                                                      << ""
                                                      << "" << false;
}

void TestCommandLine::displayMissing()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, waylandSocket);
    QFETCH(bool, missing);
    QCOMPARE(tarsiko::displayMissing({platform, display, waylandDisplay, waylandSocket}), missing);
}

void TestCommandLine::urlPath_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<std::optional<QByteArray>>("path");

    const std::optional<QByteArray> none;
    QTest::newRow("three slashes")
        << QByteArray("file:///a/b") << std::optional<QByteArray>("/a/b");
    QTest::newRow("scheme in capitals")
        << QByteArray("FILE:///a") << std::optional<QByteArray>("/a");
    QTest::newRow("no authority") << QByteArray("file:/a") << std::optional<QByteArray>("/a");
    QTest::newRow("localhost, any case")
        << QByteArray("file://LocalHost/a") << std::optional<QByteArray>("/a");
    QTest::newRow("%20 and UTF-8 escapes")
        << QByteArray("file:///%D0%A4%20x") << std::optional<QByteArray>("/\xD0\xA4 x");
    QTest::newRow("an escaped byte that is not UTF-8")
        << QByteArray("file:///a%ff") << std::optional<QByteArray>("/a\xFF");
    QTest::newRow("a % that starts no escape stays")
        << QByteArray("file:///100%/a%2") << std::optional<QByteArray>("/100%/a%2");
    QTest::newRow("another host") << QByteArray("file://server/a") << none;
    QTest::newRow("a host and no path") << QByteArray("file://server") << none;
    QTest::newRow("a relative path") << QByteArray("file:a") << none;
    QTest::newRow("another scheme") << QByteArray("sftp:///a") << none;
    QTest::newRow("an escaped NUL") << QByteArray("file:///a%00b") << none;
}

void TestCommandLine::urlPath()
{
    QFETCH(QByteArray, url);
    QFETCH(std::optional<QByteArray>, path);
    QCOMPARE(localPathOfUrl(url), path);
}

void TestCommandLine::uriList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<std::optional<QByteArray>>("path");

    QTest::newRow("one URL") << QByteArray("file:///a%20b\r\n")
                             << std::optional<QByteArray>("/a b");
    QTest::newRow("a comment first")
        << QByteArray("# from a drag\r\nfile:///b\r\n") << std::optional<QByteArray>("/b");
    QTest::newRow("the first local one of several")
        << QByteArray("https://x/y\r\nfile:///c\r\nfile:///d\r\n")
        << std::optional<QByteArray>("/c");
    QTest::newRow("nothing local") << QByteArray("https://x/y\r\n") << std::optional<QByteArray>();
    QTest::newRow("empty") << QByteArray() << std::optional<QByteArray>();
}

void TestCommandLine::uriList()
{
    QFETCH(QByteArray, list);
    QFETCH(std::optional<QByteArray>, path);
    QCOMPARE(firstLocalPathOfUriList(list), path);
}

void TestCommandLine::handedFolder_data()
{
    // "@" stands for the temporary folder below.
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("working");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<int>("error");

    QTest::newRow("a folder") << QByteArray("@/photos") << QByteArray("/") << QByteArray("@/photos")
                              << 0;
    QTest::newRow("a trailing slash")
        << QByteArray("@/photos/") << QByteArray("/") << QByteArray("@/photos") << 0;
    QTest::newRow("a file opens its folder")
        << QByteArray("@/photos/a.jpg") << QByteArray("/") << QByteArray("@/photos") << 0;
    QTest::newRow("a relative folder")
        << QByteArray("photos") << QByteArray("@") << QByteArray("@/photos") << 0;
    QTest::newRow("a relative file")
        << QByteArray("a.jpg") << QByteArray("@/photos") << QByteArray("@/photos") << 0;
    QTest::newRow("dot steps as the path shows them")
        << QByteArray("./photos/../photos/.") << QByteArray("@") << QByteArray("@/photos") << 0;
    QTest::newRow("a link to a folder keeps its own path")
        << QByteArray("@/linked") << QByteArray("/") << QByteArray("@/linked") << 0;
    QTest::newRow("a link to a file opens the link's folder")
        << QByteArray("@/photos/elsewhere.jpg") << QByteArray("/") << QByteArray("@/photos") << 0;
    QTest::newRow("a URL with %20")
        << QByteArray("file://@/my%20photos") << QByteArray("/") << QByteArray("@/my photos") << 0;
    QTest::newRow("a URL of a file") << QByteArray("file://localhost@/photos/a.jpg")
                                     << QByteArray("/") << QByteArray("@/photos") << 0;
    QTest::newRow("a backslash is a name like any other")
        << QByteArray("\\") << QByteArray("@") << QByteArray("@/\\") << 0;
    QTest::newRow("missing") << QByteArray("@/none") << QByteArray("/") << QByteArray() << ENOENT;
    QTest::newRow("under a file") << QByteArray("@/photos/a.jpg/x") << QByteArray("/")
                                  << QByteArray() << ENOTDIR;
    QTest::newRow("a link that leads nowhere")
        << QByteArray("@/dangling") << QByteArray("/") << QByteArray() << ENOENT;
    QTest::newRow("a URL of another host")
        << QByteArray("file://elsewhere@/photos") << QByteArray("/") << QByteArray() << EINVAL;
    QTest::newRow("a URL with an escaped NUL")
        << QByteArray("file://@/photos%00x") << QByteArray("/") << QByteArray() << EINVAL;
    QTest::newRow("empty") << QByteArray() << QByteArray("@") << QByteArray() << ENOENT;
}

void TestCommandLine::handedFolder()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, working);
    QFETCH(QByteArray, folder);
    QFETCH(int, error);

    TempFolder t;
    QVERIFY(t.createFolder("photos") && t.create("photos/a.jpg") && t.createFolder("my photos") &&
            t.createFolder("\\") && t.createFolder("other") && t.create("other/b.jpg") &&
            t.createLink("linked", t.pathOf("other")) &&
            t.createLink("photos/elsewhere.jpg", t.pathOf("other/b.jpg")) &&
            t.createLink("dangling", t.pathOf("gone")));
    const auto at = [&t](QByteArray text) { return text.replace('@', t.path()); };

    const Result<FolderHandle> got = findHandedFolder(FileSystem::real(), at(given), at(working));
    QCOMPARE(got ? 0 : got.error().code, error);
    QCOMPARE(got ? got->path() : QByteArray(), at(folder));
}

void TestCommandLine::handedFolderFailsAsTheSystemSays()
{
    TempFolder t;
    QVERIFY(t.createFolder("photos") && t.create("photos/a.jpg"));
    FaultyFileSystem fs;
    // The folder itself, and the folder that holds a file given.
    fs.failWhenPathContains(FaultyFileSystem::Call::OpenFolder, "photos", EIO);
    for (const QByteArray &given : {t.pathOf("photos"), t.pathOf("photos/a.jpg")}) {
        const Result<FolderHandle> got = findHandedFolder(fs, given, "/");
        QVERIFY2(!got, given.constData());
        QCOMPARE(got.error().code, EIO);
    }
}

void TestCommandLine::errorLineIsOneLine()
{
    const QString missing = handedFolderErrorText("/a\nb", FsError{ENOENT, "/a\nb"});
    QCOMPARE(missing, QStringLiteral("tarsiko: '/a?b' не найден / no such file or folder\n"));
    const QString unreadable = handedFolderErrorText("ph\x1b[2Jotos", FsError{EIO, "/x/photos"});
    QCOMPARE(unreadable.count(QLatin1Char('\n')), 1);
    QVERIFY(unreadable.endsWith(QLatin1Char('\n')));
    QVERIFY2(unreadable.contains(QStringLiteral("'ph?[2Jotos'")), qPrintable(unreadable));
    QVERIFY2(unreadable.contains(QString::fromLocal8Bit(std::strerror(EIO))),
             qPrintable(unreadable));
    QVERIFY(handedFolderErrorText("file://h/a", FsError{EINVAL, "file://h/a"})
                .contains(QStringLiteral("not a local file URL")));
}

void TestCommandLine::slotsAreTakenInTurn()
{
    TempFolder t;
    const QByteArray folder = t.pathOf("run/Tarsiko");
    WindowSlot first = WindowSlot::take(folder, "k");
    QCOMPARE(first.index(), 0);
    QCOMPARE(WindowSlot::take(folder, "k").index(), 1); // and let go at once
    const WindowSlot second = WindowSlot::take(folder, "k");
    QCOMPARE(second.index(), 1);
    QCOMPARE(WindowSlot::take(folder, "another settings file").index(), 0);
    first = WindowSlot();
    QCOMPARE(WindowSlot::take(folder, "k").index(), 0);
    // Made for this user alone.
    struct stat st;
    QCOMPARE(::stat(folder.constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // Two windows of one settings file share a key; other files have others.
    QCOMPARE(WindowSlot::keyFor("/h/.config/Tarsiko/Tarsiko.conf"),
             WindowSlot::keyFor("/h/.config/Tarsiko/Tarsiko.conf"));
    QVERIFY(WindowSlot::keyFor("/h/a.conf") != WindowSlot::keyFor("/h/b.conf"));

    // A folder that others may write to is not used.
    QVERIFY(t.createFolder("open"));
    QCOMPARE(::chmod(t.pathOf("open").constData(), 0777), 0);
    QCOMPARE(WindowSlot::take(t.pathOf("open"), "k").index(), -1);
}

void TestCommandLine::slotOfAnEndedProcessIsFree()
{
    TempFolder t;
    const QByteArray folder = t.pathOf("slots");
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const WindowSlot slot = WindowSlot::take(folder, "k");
        const char index = char(slot.index());
        [[maybe_unused]] const auto n = ::write(ready[1], &index, 1);
        ::pause(); // until killed, as a window that crashes
        ::_exit(0);
    }
    ::close(ready[1]);
    char index = -2;
    QCOMPARE(::read(ready[0], &index, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(int(index), 0);
    const WindowSlot mine = WindowSlot::take(folder, "k");
    QCOMPARE(mine.index(), 1);

    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(WindowSlot::take(folder, "k").index(), 0);
}

void TestCommandLine::slotFileThatIsALinkIsPassedBy()
{
    TempFolder t;
    QVERIFY(t.createFolder("slots") && t.createLink("slots/window-k-0", t.pathOf("target")));
    QCOMPARE(WindowSlot::take(t.pathOf("slots"), "k").index(), 1);
    QVERIFY(!QFile::exists(t.pathText() + "/target")); // nothing made through the link
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
