// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/current_folder.h"
#include "core/folder/folder_path.h"
#include "core/folder/known_folders.h"
#include "core/fs/faulty_file_system.h"
#include "core/fs/volume_root.h"
#include "list_text.h"
#include "staged_mounts.h"
#include "temp_folder.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "xdg_home.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarsiko;

namespace {

QStringList listedTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// The lists report a failure as an error and success as nothing.
// Points the folder at a path as the window does: the folder list's reading,
// then the file list's files from it.
Status show(CurrentFolder &folder, const QByteArray &path)
{
    if (Status shown = folder.setPath(path); !shown)
        return shown;
    return folder.listFiles();
}

Status setPattern(CurrentFolder &folder, const QString &pattern)
{
    return folder.setPattern(pattern);
}

Status setIncludeHidden(CurrentFolder &folder, bool on)
{
    return folder.setIncludeHidden(on);
}

Status refresh(CurrentFolder &folder)
{
    return folder.refresh();
}

} // namespace

class TestLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // File list
    void fileListShowsFilesOnly();
    void fileListHiddenFilesComeAndGo();
    void fileListPatternAndOrder();
    void fileListKeepsNameBytes();
    void bothListsInTheLanguageOrder();
    void fileListReadsOnceWithoutPerFileCalls();
    void fileListTakesAListingOfItsOwnFolderOnly();
    void fileListFailedReadLeavesItEmpty();
    void fileListViewIsAModelView();
    // Folder list
    void folderPath_data();
    void folderPath();
    void dirListEntriesAndIndexes();
    void dirListColoursFollowThePalette_data();
    void dirListColoursFollowThePalette();
    void dirListIndexBackOnCurrentAfterChange();
    void dirListSignalsOnlyRealChanges();
    void dirListUnopenableFolderKeepsState_data();
    void dirListUnopenableFolderKeepsState();
    void dirListDoubleClickOpens();
    void dirListEnterDoesNotOpen();
    void dirListNameThatIsNotUtf8();
    void namesAreNeverMarkup();
    // Drive list
    void volumeFilter_data();
    void volumeFilter();
    void volumesOfATable_data();
    void volumesOfATable();
    void realVolumesStartWithRoot();
    void driveListWaitsOnNoMount();
    void driveListGoneBeforeTheAnswer();
    void driveListSignalsRealChanges();
    void driveListRemembersFolders();
    void driveListPopupKeepsValue();
    // Quick jumps
    void knownFoldersFromWindir_data();
    void knownFoldersFromWindir();
    void knownFoldersFromXdg();
};

// --- File list

void TestLists::fileListShowsFilesOnly()
{
    TempFolder t;
    QVERIFY(t.create("a.txt"));
    QVERIFY(t.create("B.txt"));
    QVERIFY(t.createFolder("sub.txt"));
    QVERIFY(t.createLink("to-folder.txt", t.pathOf("sub.txt")));
    QVERIFY(t.createLink("to-file.txt", t.pathOf("a.txt")));
    QVERIFY(t.createLink("dangling.txt", t.pathOf("missing")));

    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QVERIFY(show(listFolder, t.path()));
    // Folders and links to folders stay out; a dangling link is still a file.
    QCOMPARE(shown(list), QStringList({"a.txt", "B.txt", "dangling.txt", "to-file.txt"}));
}

void TestLists::fileListHiddenFilesComeAndGo()
{
    TempFolder t;
    QVERIFY(t.create("visible.txt"));
    QVERIFY(t.create(".hidden.txt"));
    QVERIFY(t.create(".profile"));
    QVERIFY(t.createFolder(".config"));

    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QVERIFY(!list.includeHidden()); // not listed until asked for
    QVERIFY(show(listFolder, t.path()));
    QCOMPARE(shown(list), QStringList({"visible.txt"}));
    QVERIFY(setIncludeHidden(listFolder, true));
    QCOMPARE(shown(list), QStringList({".hidden.txt", ".profile", "visible.txt"}));
    QVERIFY(setPattern(listFolder, QStringLiteral("*.txt")));
    QCOMPARE(shown(list), QStringList({".hidden.txt", "visible.txt"}));
    QVERIFY(setIncludeHidden(listFolder, false));
    QCOMPARE(shown(list), QStringList({"visible.txt"}));
}

void TestLists::fileListPatternAndOrder()
{
    TempFolder t;
    for (const char *n : {"Photo10.JPG", "photo2.jpg", "Photo1.jpg", "README", "notes.txt"})
        QVERIFY(t.create(n));
    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QCOMPARE(list.pattern(), QStringLiteral("*.*"));
    QVERIFY(show(listFolder, t.path()));
    QCOMPARE(shown(list),
             QStringList({"notes.txt", "Photo1.jpg", "photo2.jpg", "Photo10.JPG", "README"}));
    QVERIFY(setPattern(listFolder, QStringLiteral("*.jpg")));
    QCOMPARE(shown(list), QStringList({"Photo1.jpg", "photo2.jpg", "Photo10.JPG"}));
    QVERIFY(setPattern(listFolder, QStringLiteral("*.")));
    QCOMPARE(shown(list), QStringList({"README"}));

    // A refresh shows the folder as it now is, with the same pattern.
    QVERIFY(t.create("LICENSE"));
    QVERIFY(t.remove("README"));
    QVERIFY(refresh(listFolder));
    QCOMPARE(shown(list), QStringList({"LICENSE"}));
}

void TestLists::fileListKeepsNameBytes()
{
    TempFolder t;
    const QByteArray bad = "bad\xff\xfe.txt";
    QVERIFY(t.create(bad));
    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QVERIFY(setPattern(listFolder, QStringLiteral("*.txt")));
    QVERIFY(show(listFolder, t.path()));
    QCOMPARE(list.listCount(), 1);
    QCOMPARE(list.listBytes(0), bad);
    QVERIFY(list.list(0).startsWith(QStringLiteral("bad")));
    QVERIFY(list.list(0).contains(QChar::ReplacementCharacter));
    QVERIFY(list.list(0).endsWith(QStringLiteral(".txt")));
    QVERIFY(t.remove(bad)); // the temporary folder's own clean-up goes by text names
}

// The file list and the folder list show the same names in the same order:
// Cyrillic first, ё beside е, accents beside their letters, numbers by value,
// a name that is not UTF-8 after the letters.
void TestLists::bothListsInTheLanguageOrder()
{
    const QByteArrayList order = {"ёлка2",  "Ёлка10", "яблоко", "eclair",
                                  "Éclair", "zebra",  "z\xff"};
    TempFolder files, folders;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        QVERIFY(files.create(*it));
        QVERIFY(folders.createFolder(*it));
    }
    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QVERIFY(show(listFolder, files.path()));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(folders.path()));
    QCOMPARE(list.listCount(), order.size());
    QCOMPARE(dir.listCount(), int(order.size()));
    for (int i = 0; i < int(order.size()); ++i) {
        QCOMPARE(list.listBytes(i), order[i]);
        QCOMPARE(dir.listBytes(i), folders.pathOf(order[i]));
    }
    QVERIFY(files.remove(order.last())); // the clean-up goes by text names
    QVERIFY(::rmdir(folders.pathOf(order.last()).constData()) == 0);
}

// The files are made from the folder list's reading only while the path leads
// to the folder read; another folder standing there by then is read anew.
void TestLists::fileListTakesAListingOfItsOwnFolderOnly()
{
    TempFolder t;
    QVERIFY(t.createFolder("work"));
    QVERIFY(t.create("work/old.txt"));
    FaultyFileSystem fs;
    CurrentFolder listFolder(fs);
    FileListBox list(listFolder);
    QVERIFY(listFolder.setPath(t.pathOf("work")));
    const int before = fs.callCount(FaultyFileSystem::Call::ListFolder);
    QVERIFY(t.create("work/later.txt")); // not in the reading the files come from
    QVERIFY(listFolder.listFiles());
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::ListFolder), before);
    QCOMPARE(shown(list), QStringList{"old.txt"});

    QVERIFY(listFolder.setPath(t.pathOf("work")));
    QVERIFY(::rename(t.pathOf("work").constData(), t.pathOf("gone").constData()) == 0);
    QVERIFY(t.createFolder("work"));
    QVERIFY(t.create("work/new.txt"));
    QVERIFY(listFolder.listFiles());
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::ListFolder), before + 2);
    QCOMPARE(shown(list), QStringList{"new.txt"});
    struct stat st = {};
    QCOMPARE(::stat(t.pathOf("work").constData(), &st), 0);
    QCOMPARE(listFolder.folderInode(), std::uint64_t(st.st_ino));
}

void TestLists::fileListReadsOnceWithoutPerFileCalls()
{
    TempFolder t;
    for (int i = 0; i < 200; ++i)
        QVERIFY(t.create("f" + QByteArray::number(i) + ".txt"));
    QVERIFY(t.createLink("link.txt", t.pathOf("f1.txt")));
    QVERIFY(t.createLink("link.doc", t.pathOf("f1.txt")));

    FaultyFileSystem fs;
    CurrentFolder listFolder(fs);
    FileListBox list(listFolder);
    QVERIFY(setPattern(listFolder, QStringLiteral("*.txt")));
    QVERIFY(listFolder.setPath(t.path()));
    const int looks = fs.callCount(FaultyFileSystem::Call::IsFolder); // the folder list's
    QVERIFY(listFolder.listFiles());
    QCOMPARE(list.listCount(), 201);
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::ListFolder), 1);
    // Only the link that the pattern lets through needs a look at its target.
    QVERIFY(fs.callCount(FaultyFileSystem::Call::IsFolder) - looks <= 1);
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::FileLength), 0);
}

void TestLists::fileListFailedReadLeavesItEmpty()
{
    TempFolder t;
    QVERIFY(t.create("a.txt"));
    FaultyFileSystem fs;
    CurrentFolder listFolder(fs);
    FileListBox list(listFolder);
    QVERIFY(show(listFolder, t.path()));
    QCOMPARE(list.listCount(), 1);

    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, t.path(), ENOMEDIUM);
    const Status error = refresh(listFolder);
    QVERIFY(!error);
    QVERIFY(error.error().deviceUnavailable());
    QCOMPARE(list.listCount(), 0);
    QCOMPARE(list.model()->rowCount(), 0);

    fs.clear();
    const Status missing = show(listFolder, t.pathOf("gone"));
    QVERIFY(!missing);
    QCOMPARE(missing.error().code, ENOENT);
    QVERIFY(!missing.error().deviceUnavailable());
    QCOMPARE(list.listCount(), 0);
}

void TestLists::fileListViewIsAModelView()
{
    TempFolder t;
    QVERIFY(t.create("b.txt"));
    QVERIFY(t.create("a.txt"));
    CurrentFolder listFolder(FileSystem::real());
    FileListBox list(listFolder);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    QVERIFY(show(listFolder, t.path()));
    QCOMPARE(reset.count(), 1);
    QVERIFY(list.uniformItemSizes());
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.model()->rowCount(), 2);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("a.txt"));
}

// --- Folder list

void TestLists::folderPath_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("backslash is the root")
        << QByteArray("/home") << QByteArray("\\") << QByteArray("/");
    QTest::newRow("root stays") << QByteArray("/home") << QByteArray("/") << QByteArray("/");
    QTest::newRow("trailing slash dropped")
        << QByteArray("/") << QByteArray("/a/b/") << QByteArray("/a/b");
    QTest::newRow("doubled slashes and dots")
        << QByteArray("/") << QByteArray("//a//./b/c/..") << QByteArray("/a/b");
    QTest::newRow("up from the root stays at the root")
        << QByteArray("/") << QByteArray("/../..") << QByteArray("/");
    QTest::newRow("relative to the current folder")
        << QByteArray("/a") << QByteArray("x/y") << QByteArray("/a/x/y");
    QTest::newRow("relative, one up")
        << QByteArray("/a/b") << QByteArray("../c") << QByteArray("/a/c");
    QTest::newRow("relative from the root")
        << QByteArray("/") << QByteArray("x") << QByteArray("/x");
    QTest::newRow("empty is the current folder")
        << QByteArray("/a") << QByteArray() << QByteArray("/a");
    QTest::newRow("bytes that are not UTF-8 kept")
        << QByteArray("/") << QByteArray("/x\xff/") << QByteArray("/x\xff");
    QTest::newRow("backslash inside a name is a letter")
        << QByteArray("/") << QByteArray("/a\\b") << QByteArray("/a\\b");
}

void TestLists::folderPath()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(resolveFolderPath(current, path), expected);
}

void TestLists::dirListEntriesAndIndexes()
{
    TempFolder t;
    const QByteArray here = t.path() + "/work";
    QVERIFY(t.createFolder("work"));
    for (const char *n : {"work/e10", "work/c", "work/D", "work/e9", "work/.hidden"})
        QVERIFY(t.createFolder(n));
    QVERIFY(t.create("work/file.txt"));
    QVERIFY(t.createLink("work/linked", t.pathOf("work/c")));
    QVERIFY(t.createLink("work/dangling", t.pathOf("nothing")));

    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(here));
    QCOMPARE(dir.pathBytes(), here);
    // Subfolders in natural order, hidden ones left out, a link to a folder in.
    QCOMPARE(subfolders(dir), QStringList({here + "/c", here + "/D", here + "/e9", here + "/e10",
                                           here + "/linked"}));
    QCOMPARE(dir.listCount(), 5);
    QCOMPARE(dir.list(5), QString());

    // Ancestors from the current folder (-1) up to the root.
    const std::vector<QByteArray> chain = folderChain(here);
    const int depth = int(chain.size());
    QCOMPARE(dir.listBytes(-1), here);
    QCOMPARE(dir.listBytes(-2), t.path());
    QCOMPARE(dir.list(-depth), QStringLiteral("/"));
    QCOMPARE(dir.list(-depth - 1), QString());
    for (int i = 1; i <= depth; ++i)
        QCOMPARE(dir.listBytes(-i), chain[size_t(depth - i)]);
    QCOMPARE(dir.model()->rowCount(), depth + 5);

    QVERIFY(dirFolder.setPath(QByteArray("/")));
    QCOMPARE(dir.path(), QStringLiteral("/"));
    QCOMPARE(dir.list(-1), QStringLiteral("/"));
    QCOMPARE(dir.list(-2), QString());
    QVERIFY(dir.listCount() > 0);
    QVERIFY(dir.list(0).startsWith(QLatin1Char('/')));
    QVERIFY(!dir.list(0).mid(1).contains(QLatin1Char('/')));
}

namespace {

double luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette paletteOf(QColor window, QColor windowText, QColor base, QColor text)
{
    QPalette p = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, windowText);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::Text, text);
    }
    return p;
}

} // namespace

void TestLists::dirListColoursFollowThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light theme") << paletteOf(QColor(239, 239, 239), Qt::black, Qt::white,
                                              Qt::black);
    QTest::newRow("dark theme") << paletteOf(QColor(53, 53, 53), QColor(238, 238, 238),
                                             QColor(35, 35, 35), QColor(238, 238, 238));
    // Entry fields light, window dark: the text must be the window's.
    QTest::newRow("dark window, light fields")
        << paletteOf(QColor(48, 48, 48), Qt::white, Qt::white, Qt::black);
}

// The folder list stands on the window's colour and writes its entries in the
// window's text colour, so they read well in any theme, also one chosen while
// the list is on screen.
void TestLists::dirListColoursFollowThePalette()
{
    QFETCH(QPalette, palette);
    TempFolder t;
    // Long names: the right half of an entry is text, clear of its icon.
    QVERIFY(t.createFolder("Документы и прочие бумаги"));
    QVERIFY(t.createFolder("Изображения и снимки экрана"));
    const QPalette before = QApplication::palette();
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.path()));
    dir.resize(240, 300);
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();

    const QImage shot = dir.grab().toImage();
    QApplication::setPalette(before);
    const QColor window = palette.color(QPalette::Window);
    // Below the last entry the list shows only its background.
    const QRect last = dir.visualRect(dir.model()->index(dir.model()->rowCount() - 1, 0));
    const QPoint empty(dir.viewport()->x() + 20, dir.viewport()->y() + last.bottom() + 20);
    QVERIFY(empty.y() < shot.height() - 4);
    QCOMPARE(shot.pixelColor(empty), window);

    // The first subfolder is not highlighted.
    const int row = dir.model()->rowCount() - 2;
    const QRect entry =
        dir.visualRect(dir.model()->index(row, 0)).translated(dir.viewport()->pos());
    double best = 1.0;
    for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.center().x(); x <= entry.right(); ++x)
            best = std::max(best, contrast(shot.pixelColor(x, y), window));
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("best contrast %1").arg(best)));
}

void TestLists::dirListIndexBackOnCurrentAfterChange()
{
    TempFolder t;
    QVERIFY(t.createFolder("a"));
    QVERIFY(t.createFolder("a/b"));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.path()));
    QCOMPARE(dir.listIndex(), -1);
    dir.setListIndex(0);
    QCOMPARE(dir.listIndex(), 0);
    dir.setListIndex(-2);
    QCOMPARE(dir.listIndex(), -2);
    dir.setListIndex(7); // outside the list: the highlight stays
    QCOMPARE(dir.listIndex(), -2);

    QVERIFY(dirFolder.setPath(t.pathOf("a")));
    QCOMPARE(dir.listIndex(), -1);
    dir.setListIndex(0);
    QVERIFY(dirFolder.setPath(t.pathOf("a"))); // the same path again
    QCOMPARE(dir.listIndex(), -1);
}

void TestLists::dirListSignalsOnlyRealChanges()
{
    TempFolder t;
    QVERIFY(t.createFolder("a"));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QSignalSpy changed(&dir, &DirListBox::pathChanged);
    QByteArray seen;
    connect(&dir, &DirListBox::pathChanged, this, [&] { seen = dir.pathBytes(); });

    QVERIFY(dirFolder.setPath(t.path()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(seen, t.path()); // raised before the setter returned, with the new path
    QVERIFY(dirFolder.setPath(t.path() + "/"));
    QVERIFY(dirFolder.setPath(t.path() + "/a/.."));
    QCOMPARE(changed.count(), 1);
    QVERIFY(dirFolder.setPath(QByteArray("a")));
    QCOMPARE(dir.pathBytes(), t.pathOf("a"));
    QCOMPARE(changed.count(), 2);
    QVERIFY(dirFolder.setPath(QByteArray("\\")));
    QCOMPARE(dir.path(), QStringLiteral("/"));
    QCOMPARE(changed.count(), 3);
}

void TestLists::dirListUnopenableFolderKeepsState_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("deviceUnavailable");
    QTest::newRow("no medium") << ENOMEDIUM << true;
    QTest::newRow("i/o error") << EIO << true;
    QTest::newRow("permission denied") << EACCES << false;
}

void TestLists::dirListUnopenableFolderKeepsState()
{
    QFETCH(int, error);
    QFETCH(bool, deviceUnavailable);
    TempFolder t;
    QVERIFY(t.createFolder("ok"));
    QVERIFY(t.createFolder("ok/inner"));
    QVERIFY(t.createFolder("bad"));
    FaultyFileSystem fs;
    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, "/bad", error);
    CurrentFolder dirFolder(fs);
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.pathOf("ok")));
    dir.setListIndex(0);
    QSignalSpy changed(&dir, &DirListBox::pathChanged);

    const auto failed = dirFolder.setPath(t.pathOf("bad"));
    QVERIFY(!failed);
    QCOMPARE(failed.error().code, error);
    QCOMPARE(failed.error().deviceUnavailable(), deviceUnavailable);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(dir.pathBytes(), t.pathOf("ok"));
    QCOMPARE(subfolders(dir), QStringList({QString::fromUtf8(t.pathOf("ok/inner"))}));
    QCOMPARE(dir.listIndex(), 0);

    const auto missing = dirFolder.setPath(t.pathOf("missing"));
    QVERIFY(!missing);
    QCOMPARE(missing.error().code, ENOENT);
    QCOMPARE(dir.pathBytes(), t.pathOf("ok"));
}

void TestLists::dirListDoubleClickOpens()
{
    TempFolder t;
    QVERIFY(t.createFolder("one"));
    QVERIFY(t.createFolder("two"));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    dir.resize(300, 400);
    QVERIFY(dirFolder.setPath(t.path()));
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    // The list tells of the user's choice; the window changes the folder.
    QSignalSpy chosen(&dir, &DirListBox::folderChosen);
    QObject::connect(&dir, &DirListBox::folderChosen, &dirFolder,
                     [&dirFolder](const QByteArray &path) { (void)dirFolder.setPath(path); });
    QSignalSpy changed(&dir, &DirListBox::pathChanged);

    // A single click only moves the highlight.
    const QRect two = dir.visualRect(dir.model()->index(dir.model()->rowCount() - 1, 0));
    QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, two.center());
    QCOMPARE(dir.listIndex(), 1);
    QCOMPARE(chosen.count(), 0);

    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, two.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toByteArray(), t.pathOf("two"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dir.pathBytes(), t.pathOf("two"));
    QCOMPARE(dir.listIndex(), -1);
}

void TestLists::dirListEnterDoesNotOpen()
{
    TempFolder t;
    QVERIFY(t.createFolder("one"));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.path()));
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setListIndex(0);
    QTest::keyClick(&dir, Qt::Key_Return);
    QTest::keyClick(&dir, Qt::Key_Enter);
    QCOMPARE(dir.pathBytes(), t.path());
}

void TestLists::dirListNameThatIsNotUtf8()
{
    TempFolder t;
    const QByteArray bad = "caf\xe9";
    QVERIFY(t.createFolder(bad));
    QVERIFY(t.create(bad + "/inside.txt"));
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.path()));
    QCOMPARE(dir.listBytes(0), t.pathOf(bad));
    QVERIFY(dirFolder.setPath(dir.listBytes(0)));
    QCOMPARE(dir.pathBytes(), t.pathOf(bad));
    CurrentFolder filesFolder(FileSystem::real());
    FileListBox files(filesFolder);
    QVERIFY(show(filesFolder, dir.pathBytes()));
    QCOMPARE(files.listCount(), 1);
    QVERIFY(t.remove(bad + "/inside.txt"));
    QCOMPARE(::rmdir(t.pathOf(bad).constData()), 0);
}

void TestLists::namesAreNeverMarkup()
{
    TempFolder t;
    const QByteArray names[] = {"<b>bold", "a &amp; <i>b", "plain"};
    for (const QByteArray &n : names) {
        QVERIFY(t.createFolder(n));
        QVERIFY(t.create(n + ".txt"));
    }
    CurrentFolder dirFolder(FileSystem::real());
    DirListBox dir(dirFolder);
    QVERIFY(dirFolder.setPath(t.path()));
    CurrentFolder filesFolder(FileSystem::real());
    FileListBox files(filesFolder);
    QVERIFY(show(filesFolder, t.path()));
    // A tooltip or a list entry shows the text a label would show: read as
    // markup when it looks like markup, so the name must not.
    const auto shownText = [](const QString &text) {
        QTextDocument doc;
        if (Qt::mightBeRichText(text))
            doc.setHtml(text);
        else
            doc.setPlainText(text);
        return doc.toPlainText();
    };
    QAbstractItemModel *model = dir.model();
    QStringList tips;
    for (int row = 0; row < model->rowCount(); ++row)
        tips << shownText(model->index(row, 0).data(Qt::ToolTipRole).toString());
    for (const QByteArray &n : names)
        QVERIFY2(tips.contains(t.pathText() + '/' + QString::fromUtf8(n)),
                 qPrintable(tips.join('|')));
    // The entries themselves are drawn as plain text by the item views.
    QStringList entries;
    for (int row = 0; row < files.model()->rowCount(); ++row)
        entries << files.model()->index(row, 0).data().toString();
    QVERIFY(entries.contains(QStringLiteral("<b>bold.txt")));
}

// --- Drive list

void TestLists::volumeFilter_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("listed");
    const auto row = [](const char *tag, const char *root, const char *type, bool listed) {
        QTest::newRow(tag) << QString::fromUtf8(root) << QByteArray(type) << listed;
    };
    row("root on a disk", "/", "ext4", true);
    row("root of a container", "/", "overlay", true);
    row("home partition", "/home", "ext4", true);
    row("boot partition", "/boot/efi", "vfat", true);
    row("usb stick under /media", "/media/user/USB", "vfat", true);
    row("usb stick under /run/media", "/run/media/user/USB", "exfat", true);
    row("ntfs disk", "/mnt/win", "fuseblk", true);
    row("samba share", "/mnt/share", "cifs", true);
    row("nfs share", "/srv/nfs", "nfs4", true);
    row("ssh share", "/home/u/remote", "fuse.sshfs", true);
    row("ram disk elsewhere", "/mnt/ram", "tmpfs", true);
    row("proc", "/proc", "proc", false);
    row("sysfs", "/sys", "sysfs", false);
    row("cgroup", "/sys/fs/cgroup/cpu", "cgroup", false);
    row("cgroup2", "/sys/fs/cgroup/unified", "cgroup2", false);
    row("device tree", "/dev", "devtmpfs", false);
    row("shared memory", "/dev/shm", "tmpfs", false);
    row("terminals", "/dev/pts", "devpts", false);
    row("runtime folder", "/run", "tmpfs", false);
    row("user runtime folder", "/run/user/1000", "tmpfs", false);
    row("desktop helper mount", "/run/user/1000/gvfs", "fuse.gvfsd-fuse", false);
    row("lock folder", "/run/lock", "tmpfs", false);
    row("container layer", "/var/lib/docker/overlay2/x/merged", "overlay", false);
    row("snap package", "/snap/core/123", "squashfs", false);
    row("automounter trigger", "/mnt/auto", "autofs", false);
    row("binfmt", "/proc/sys/fs/binfmt_misc", "binfmt_misc", false);
    row("debugfs", "/sys/kernel/debug", "debugfs", false);
    row("name that only starts like /dev", "/devices", "ext4", true);
}

void TestLists::volumeFilter()
{
    QFETCH(QString, root);
    QFETCH(QByteArray, type);
    QFETCH(bool, listed);
    QCOMPARE(isUserVolume(root, type), listed);
}

void TestLists::volumesOfATable_data()
{
    QTest::addColumn<QByteArray>("table");
    // What each mount answered: "point folder|file|empty|error"; a mount not
    // named has not answered.
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<QStringList>("shown");
    const auto table = [](std::vector<MountEntry> mounts) { return mountInfoText(mounts); };
    const MountEntry root{"/", "ext4", "/dev/sda1"};
    QTest::newRow("answered volumes: the root first, the rest in natural order")
        << table({root,
                  {"/media/usb10", "vfat", "/dev/sdc1"},
                  {"/proc", "proc", "proc"},
                  {"/media/usb9", "vfat", "/dev/sdb1"}})
        << QByteArrayList{"/ folder", "/media/usb10 folder", "/media/usb9 folder"}
        << QStringList{"/  [/dev/sda1]", "/media/usb9  [PHOTOS]", "/media/usb10  [/dev/sdc1]"};
    QTest::newRow("a mount that has not answered is listed, not ready")
        << table({root, {"/mnt/share", "fuse.sshfs", "u@h:/a b"}}) << QByteArrayList{"/ folder"}
        << QStringList{"/  [/dev/sda1]", "/mnt/share  [u@h:/a b]  (не готов)"};
    QTest::newRow("a mount that answered with an error is not ready")
        << table({root, {"/mnt/gone", "fuse.bindfs", "/srv/x"}})
        << QByteArrayList{"/ folder", "/mnt/gone error"}
        << QStringList{"/  [/dev/sda1]", "/mnt/gone  [/srv/x]  (не готов)"};
    QTest::newRow("a file bound as a mount and an empty file system are left out")
        << table({root, {"/etc/hosts", "ext4", "/dev/sda1"}, {"/mnt/none", "fuse.x", "x"}})
        << QByteArrayList{"/ folder", "/etc/hosts file", "/mnt/none empty"}
        << QStringList{"/  [/dev/sda1]"};
    QTest::newRow("the root is listed whatever it answers")
        << table({root, {"/home", "ext4", "/dev/sda2"}}) << QByteArrayList{"/ empty"}
        << QStringList{"/  [/dev/sda1]", "/home  [/dev/sda2]  (не готов)"};
    QTest::newRow("a root that has not answered is not ready")
        << table({root}) << QByteArrayList{} << QStringList{"/  [/dev/sda1]  (не готов)"};
    QTest::newRow("a folder mounted over shows the last mount")
        << table({root, {"/mnt/x", "ext4", "/dev/sdd1"}, {"/mnt/x", "vfat", "/dev/sde1"}})
        << QByteArrayList{"/ folder", "/mnt/x folder"}
        << QStringList{"/  [/dev/sda1]", "/mnt/x  [/dev/sde1]"};
    QTest::newRow("no root in the table (a chroot)")
        << table({{"/srv", "xfs", "/dev/sdf1"}}) << QByteArrayList{"/srv folder"}
        << QStringList{"/", "/srv  [/dev/sdf1]"};
    QTest::newRow("an empty table") << QByteArray() << QByteArrayList{} << QStringList{"/"};
}

void TestLists::volumesOfATable()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArrayList, answers);
    QFETCH(QStringList, shown);
    QHash<QByteArray, MountDetails> given;
    for (const QByteArray &a : answers) {
        const QByteArray kind = a.mid(a.lastIndexOf(' ') + 1);
        MountDetails d{0, kind != "file", kind == "empty" ? 0u : 1u << 20};
        if (kind == "error")
            d = MountDetails{ENOTCONN, false, 0};
        given.insert(a.left(a.lastIndexOf(' ')), d);
    }
    QStringList got;
    for (const Volume &v : userVolumes(parseMountTable(table), given, {{"/dev/sdb1", "PHOTOS"}}))
        got << volumeText(v);
    QCOMPARE(got, shown);
}

void TestLists::realVolumesStartWithRoot()
{
    const std::vector<Volume> volumes = userVolumes();
    QVERIFY(!volumes.empty());
    QCOMPARE(volumes.front().root, QStringLiteral("/"));
    for (size_t i = 0; i < volumes.size(); ++i) {
        const QString &r = volumes[i].root;
        QVERIFY2(i == 0 || r != QLatin1String("/"), qPrintable(r));
        QVERIFY2(!r.startsWith(QLatin1String("/proc")) && !r.startsWith(QLatin1String("/sys/")),
                 qPrintable(r));
    }
    // Other tests mount and unmount file systems meanwhile: the list is held
    // against the volumes of a moment when they stood still around it.
    const auto roots = [](const std::vector<Volume> &v) {
        QStringList r;
        for (const Volume &volume : v)
            r << volume.root;
        return r;
    };
    for (int attempt = 0;; ++attempt) {
        const std::vector<Volume> before = userVolumes();
        DriveListBox drives;
        const std::vector<Volume> after = userVolumes();
        if (roots(before) != roots(after) && attempt < 50)
            continue;
        QCOMPARE(drives.drive(), QStringLiteral("/"));
        QCOMPARE(drives.count(), int(after.size()));
        QCOMPARE(drives.itemText(0), volumeText(after.front()));
        break;
    }
}

void TestLists::driveListWaitsOnNoMount()
{
    StagedMounts mounts({{"/", "ext4", "rootdev"},
                         {"/mnt/silent", "fuse.sshfs", "server:/share"},
                         {"/media/usb", "vfat", "usb-stick"}},
                        "/mnt/silent");
    // The list is built while the silent mount's question is still open.
    DriveListBox drives;
    QCOMPARE(listedTexts(drives), QStringList({"/  [rootdev]", "/media/usb  [usb-stick]",
                                               "/mnt/silent  [server:/share]  (не готов)"}));
    QVERIFY(!drives.answers(QStringLiteral("/mnt/silent")));
    QVERIFY(drives.answers(QStringLiteral("/media/usb")));
    // Opening the list reads the table again, and the mount still silent is
    // neither asked again nor waited for.
    drives.reload();
    QCOMPARE(mounts.asked("/mnt/silent"), 1);
    QCOMPARE(drives.itemText(2), QStringLiteral("/mnt/silent  [server:/share]  (не готов)"));
    QCOMPARE(drives.drive(), QStringLiteral("/"));

    // Its answer, when it comes, shows it ready where it stands.
    mounts.open();
    QTRY_COMPARE(drives.itemText(2), QStringLiteral("/mnt/silent  [server:/share]"));
    QVERIFY(drives.answers(QStringLiteral("/mnt/silent")));
    QCOMPARE(drives.drive(), QStringLiteral("/"));
}

void TestLists::driveListGoneBeforeTheAnswer()
{
    StagedMounts mounts({{"/", "ext4", "rootdev"}, {"/mnt/silent", "fuse.sshfs", "server:/"}},
                        "/mnt/silent");
    auto drives = std::make_unique<DriveListBox>();
    QCOMPARE(drives->itemText(1), QStringLiteral("/mnt/silent  [server:/]  (не готов)"));
    // The list goes (the window closes) with the question open; the answer
    // that comes afterwards finds nothing to update and is dropped.
    drives.reset();
    mounts.open();
    QTRY_COMPARE(mounts.answered(), 2);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(mounts.asked("/mnt/silent"), 1);
}

void TestLists::driveListSignalsRealChanges()
{
    DriveListBox drives;
    drives.setVolumes({{QStringLiteral("/"), QStringLiteral("/dev/sda1")},
                       {QStringLiteral("/media/usb"), QStringLiteral("USB")}});
    QCOMPARE(drives.itemText(1), QStringLiteral("/media/usb  [USB]"));
    drives.setDrive(QStringLiteral("/"));
    QSignalSpy changed(&drives, &DriveListBox::driveChanged);
    QString seen;
    connect(&drives, &DriveListBox::driveChanged, this, [&] { seen = drives.drive(); });

    drives.setDrive(QStringLiteral("/"));
    QCOMPARE(changed.count(), 0);
    drives.setDrive(QStringLiteral("/media/usb"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(seen, QStringLiteral("/media/usb"));
    QCOMPARE(drives.currentIndex(), 1);

    // The user's choice in the combo raises the same event.
    drives.setCurrentIndex(0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(drives.drive(), QStringLiteral("/"));

    // A value not listed is added.
    drives.setDrive(QStringLiteral("/mnt/cd"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(drives.count(), 3);
    QCOMPARE(drives.currentText(), QStringLiteral("/mnt/cd"));
}

void TestLists::driveListRemembersFolders()
{
    DriveListBox drives;
    drives.setVolumes({{QStringLiteral("/"), {}},
                       {QStringLiteral("/media/usb"), {}},
                       {QStringLiteral("/media/usb2"), {}}});
    QCOMPARE(drives.driveOf(QStringLiteral("/media/usb2/photos")), QStringLiteral("/media/usb2"));
    QCOMPARE(drives.driveOf(QStringLiteral("/media/usb")), QStringLiteral("/media/usb"));
    QCOMPARE(drives.driveOf(QStringLiteral("/media/usbx")), QStringLiteral("/"));
    QCOMPARE(drives.driveOf(QStringLiteral("/home/u")), QStringLiteral("/"));

    QCOMPARE(drives.folderFor(QStringLiteral("/media/usb")), QByteArray("/media/usb"));
    drives.rememberFolder("/media/usb/photos");
    drives.rememberFolder("/home/u");
    QCOMPARE(drives.folderFor(QStringLiteral("/media/usb")), QByteArray("/media/usb/photos"));
    QCOMPARE(drives.folderFor(QStringLiteral("/")), QByteArray("/home/u"));
    QCOMPARE(drives.folderFor(QStringLiteral("/media/usb2")), QByteArray("/media/usb2"));
    // A folder whose name is not UTF-8 is remembered as its exact bytes.
    drives.rememberFolder("/media/usb/\xff\xfe");
    QCOMPARE(drives.folderFor(QStringLiteral("/media/usb")), QByteArray("/media/usb/\xff\xfe"));
}

void TestLists::driveListPopupKeepsValue()
{
    DriveListBox drives; // the system's own volumes
    drives.setDrive(QStringLiteral("/"));
    QSignalSpy changed(&drives, &DriveListBox::driveChanged);
    drives.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drives));
    drives.showPopup();
    drives.hidePopup();
    QCOMPARE(drives.drive(), QStringLiteral("/"));
    QCOMPARE(drives.currentIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

// --- Quick jumps

void TestLists::knownFoldersFromWindir_data()
{
    QTest::addColumn<QString>("windir");
    QTest::addColumn<QByteArrayList>("mounts");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("documents");
    const QByteArrayList plain{"/", "/home"};
    QTest::newRow("Windows value")
        << QStringLiteral("C:\\WINDOWS") << plain << QStringLiteral("C:\\WINDOWS\\рабочий стол")
        << QStringLiteral("C:\\Мои документы");
    QTest::newRow("other drive letter")
        << QStringLiteral("D:\\WinNT") << plain << QStringLiteral("D:\\WinNT\\рабочий стол")
        << QStringLiteral("D:\\Мои документы");
    QTest::newRow("POSIX value on the root volume")
        << QStringLiteral("/opt/windows") << plain << QStringLiteral("/opt/windows/рабочий стол")
        << QStringLiteral("/Мои документы");
    QTest::newRow("POSIX value on a volume of its own")
        << QStringLiteral("/mnt/win/WINDOWS")
        << QByteArrayList{"/", "/mnt", "/mnt/win", "/mnt/winnt"}
        << QStringLiteral("/mnt/win/WINDOWS/рабочий стол")
        << QStringLiteral("/mnt/win/Мои документы");
    QTest::newRow("POSIX value that is itself a mount folder")
        << QStringLiteral("/win") << QByteArrayList{"/", "/win"}
        << QStringLiteral("/win/рабочий стол") << QStringLiteral("/win/Мои документы");
}

void TestLists::knownFoldersFromWindir()
{
    QFETCH(QString, windir);
    QFETCH(QByteArrayList, mounts);
    QFETCH(QString, desktop);
    QFETCH(QString, documents);
    const std::vector<QByteArray> points(mounts.begin(), mounts.end());
    QCOMPARE(desktopFolder(windir), desktop);
    QCOMPARE(documentsFolder(windir,
                             [&](const QString &path) {
                                 return QString::fromUtf8(mountRootOf(points, path.toUtf8()));
                             }),
             documents);

    qputenv("windir", windir.toUtf8());
    QCOMPARE(windirValue(), std::optional<QString>(windir));
    qputenv("windir", QByteArray());
    QCOMPARE(windirValue(), std::nullopt);
    qunsetenv("windir");
    QCOMPARE(windirValue(), std::nullopt);
}

void TestLists::knownFoldersFromXdg()
{
    XdgHome home;
    QVERIFY(home.isValid());
    qunsetenv("windir");

    QCOMPARE(desktopFolder(windirValue()), home.desktop());
    QCOMPARE(documentsFolder(windirValue()), home.documents());
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
