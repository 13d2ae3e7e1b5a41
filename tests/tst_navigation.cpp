// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The drive, folder and file lists of the main window kept in step, on real
// temporary folders: a temporary folder stands in for a drive.
#include "core/fs/faulty_file_system.h"
#include "list_text.h"
#include "staged_mounts.h"
#include "temp_folder.h"
#include "tmpfs_mount.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "xdg_home.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

using namespace tarsiko;

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void driveFolderFilesSummary();
    void extensionBoxFilters();
    void movingTheHighlightChangesNothing();
    void enterOpensThenGoesUp();
    void enterOnTheRootStays();
    void hiddenFilesComeAndGoWithTheCount();
    void driveWithoutMediumGoesBack();
    void silentDriveGoesBackWithoutWaiting();
    void folderLostBeforeItsFilesGoesBack();
    void restoreIsTriedOnce();
    void restoreBeforeAnythingRecordedStays();
    void otherFailuresEndQuietly();
    void jumpsWithWindir();
    void jumpsToXdgFolders();
    void missingJumpFolderShowsNothing_data();
    void missingJumpFolderShowsNothing();
    void firstRunOpensTheCurrentDrivesRoot_data();
    void firstRunOpensTheCurrentDrivesRoot();
    void documentsOnWindirsDrive_data();
    void documentsOnWindirsDrive();

private:
    std::unique_ptr<Form1> open(FileSystem &fs = FileSystem::real());
    QString drive() const { return tree_->pathText(); }
    QString usb() const { return tree_->pathText() + QStringLiteral("/usb"); }
    QString usb2() const { return tree_->pathText() + QStringLiteral("/usb2"); }
    QString sub() const { return tree_->pathText() + QStringLiteral("/sub"); }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<TempFolder> tree_;
};

void TestNavigation::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path()));
    qunsetenv("windir");

    // drive/  a.txt b.txt README .hidden.txt  sub/{x.txt, deeper/}  usb/  usb2/  .cache/
    tree_ = std::make_unique<TempFolder>();
    TempFolder &t = *tree_;
    QVERIFY(t.create("a.txt", "aaa"));
    QVERIFY(t.create("b.txt", "bb"));
    QVERIFY(t.create("README", "r"));
    QVERIFY(t.create(".hidden.txt", "h"));
    QVERIFY(t.createFolder("sub"));
    QVERIFY(t.create("sub/x.txt", "hello"));
    QVERIFY(t.createFolder("sub/deeper"));
    QVERIFY(t.createFolder("usb"));
    QVERIFY(t.create("usb/photo.jpg"));
    QVERIFY(t.createFolder("usb2"));
    QVERIFY(t.createFolder(".cache"));
}

void TestNavigation::cleanup()
{
    tree_.reset();
    home_.reset();
}

std::unique_ptr<Form1> TestNavigation::open(FileSystem &fs)
{
    auto w = std::make_unique<Form1>(fs);
    w->Form_Load();
    w->Drive1->setVolumes({{QStringLiteral("/"), QStringLiteral("/dev/sda1")},
                           {drive(), QStringLiteral("TEST")},
                           {usb(), QStringLiteral("USB")},
                           {usb2(), QStringLiteral("USB2")}});
    return w;
}

void TestNavigation::driveFolderFilesSummary()
{
    auto w = open();
    QCOMPARE(w->Text1->text(), QStringLiteral("*"));

    // Choosing a drive brings the folder list, the file list and the summary.
    w->Drive1->setDrive(drive());
    QCOMPARE(w->Dir1->pathBytes(), tree_->path());
    QCOMPARE(w->File1->pathBytes(), tree_->path());
    QCOMPARE(shown(*w->File1), QStringList({"a.txt", "b.txt", "README"}));
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));

    // A subfolder: the file list follows and the files are measured again.
    w->Check4->setChecked(true);
    QCOMPARE(w->Label3->text(), QStringLiteral("6 байт в 3 файлах(-е) *.*"));
    QVERIFY(!w->Dir1->setPath(sub()));
    QCOMPARE(w->File1->path(), sub());
    QCOMPARE(w->Label3->text(), QStringLiteral("5 байт в 1 файлах(-е) *.*"));

    // Each drive comes back at the folder last shown on it.
    w->Drive1->setDrive(QStringLiteral("/"));
    QCOMPARE(w->Dir1->path(), QStringLiteral("/"));
    w->Drive1->setDrive(drive());
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->Label3->text(), QStringLiteral("5 байт в 1 файлах(-е) *.*"));

    // A folder change alone leaves the drive list on its drive.
    QVERIFY(!w->Dir1->setPath(usb()));
    QCOMPARE(w->Drive1->drive(), drive());
}

void TestNavigation::extensionBoxFilters()
{
    auto w = open();
    w->Drive1->setDrive(drive());
    w->Text1->setText(QStringLiteral("txt"));
    QCOMPARE(w->File1->pattern(), QStringLiteral("*.txt"));
    QCOMPARE(w->Label3->text(), QStringLiteral("2 файл(-ов) *.txt"));
    w->Text1->setText(QStringLiteral("TXT"));
    QCOMPARE(w->Label3->text(), QStringLiteral("2 файл(-ов) *.TXT"));
    w->Text1->setText(QString());
    QCOMPARE(shown(*w->File1), QStringList({"README"}));
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *."));
    w->Text1->setText(QStringLiteral("*"));
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));
}

void TestNavigation::movingTheHighlightChangesNothing()
{
    auto w = open();
    w->Drive1->setDrive(drive());
    const QString summary = w->Label3->text();
    w->Dir1->setListIndex(0);
    w->Dir1->setListIndex(-2);
    QCOMPARE(w->Dir1->pathBytes(), tree_->path());
    QCOMPARE(w->File1->pathBytes(), tree_->path());
    QCOMPARE(w->Label3->text(), summary);
}

void TestNavigation::enterOpensThenGoesUp()
{
    auto w = open();
    QVERIFY(!w->Dir1->setPath(sub()));
    QCOMPARE(w->tempp, QString());

    // The first Enter after start-up, on the current folder, only arms the next.
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->tempp, sub());
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QCOMPARE(w->Dir1->pathBytes(), tree_->path());
    QCOMPARE(w->File1->pathBytes(), tree_->path());
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));

    // Highlight a subfolder: Enter opens it, Enter again comes back.
    const int at =
        int(QStringList({w->Dir1->list(0), w->Dir1->list(1), w->Dir1->list(2)}).indexOf(sub()));
    QVERIFY(at >= 0);
    w->Dir1->setListIndex(at);
    QTest::keyClick(w->Dir1, Qt::Key_Enter);
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->Dir1->listIndex(), -1);
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *.*"));
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QCOMPARE(w->Dir1->pathBytes(), tree_->path());
    // And every further Enter one more level up.
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QCOMPARE(w->Dir1->pathBytes(), tree_->path().left(tree_->path().lastIndexOf('/')));
}

void TestNavigation::enterOnTheRootStays()
{
    auto w = open();
    QVERIFY(!w->Dir1->setPath(QStringLiteral("/")));
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QTest::keyClick(w->Dir1, Qt::Key_Return);
    QCOMPARE(w->Dir1->path(), QStringLiteral("/"));
    QCOMPARE(w->tempp, QStringLiteral("/"));
}

void TestNavigation::hiddenFilesComeAndGoWithTheCount()
{
    auto w = open();
    w->Drive1->setDrive(drive());
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));
    w->Check2->setChecked(true);
    QVERIFY(w->File1->includeHidden());
    QCOMPARE(shown(*w->File1), QStringList({".hidden.txt", "a.txt", "b.txt", "README"}));
    QCOMPARE(w->Label3->text(), QStringLiteral("4 файл(-ов) *.*"));
    w->Check2->setChecked(false);
    QCOMPARE(shown(*w->File1), QStringList({"a.txt", "b.txt", "README"}));
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));
}

void TestNavigation::driveWithoutMediumGoesBack()
{
    FaultyFileSystem fs;
    auto w = open(fs);
    w->Drive1->setDrive(drive());
    QVERIFY(!w->Dir1->setPath(sub()));
    w->Form_MouseMove(Qt::NoButton, {}, QPoint(5, 5)); // records drive and folder
    QCOMPARE(w->dirprev, sub());
    QVERIFY(!w->Dir1->setPath(drive()));
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));

    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, "/usb", ENOMEDIUM);
    w->Drive1->setDrive(usb());
    QCOMPARE(w->Drive1->drive(), drive());
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->File1->path(), sub());
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *.*"));
}

void TestNavigation::silentDriveGoesBackWithoutWaiting()
{
    // The window starts while one mount does not answer at all.
    const QByteArray silent = tree_->pathOf("usb");
    StagedMounts mounts({{"/", "ext4", "rootdev"},
                         {tree_->path(), "ext4", "disk"},
                         {silent, "fuse.bindfs", "stopped"}},
                        silent);
    auto w = std::make_unique<Form1>(FileSystem::real());
    w->Form_Load();
    const int at = w->Drive1->findData(usb());
    QCOMPARE(w->Drive1->itemText(at), usb() + QStringLiteral("  [stopped]  (не готов)"));

    w->Drive1->setDrive(drive());
    QVERIFY(!w->Dir1->setPath(sub()));
    w->Form_MouseMove(Qt::NoButton, {}, QPoint(5, 5));
    QVERIFY(!w->Dir1->setPath(drive()));
    // Choosing it is choosing a drive that is not ready: the lists go back.
    w->Drive1->setDrive(usb());
    QCOMPARE(w->Drive1->drive(), drive());
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->File1->path(), sub());
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *.*"));
    QCOMPARE(mounts.asked(silent), 1);

    // Once it answers it is a drive like any other.
    mounts.open();
    QTRY_COMPARE(w->Drive1->itemText(at), usb() + QStringLiteral("  [stopped]"));
    w->Drive1->setDrive(usb());
    QCOMPARE(w->Dir1->path(), usb());
    QCOMPARE(shown(*w->File1), QStringList({"photo.jpg"}));
}

void TestNavigation::folderLostBeforeItsFilesGoesBack()
{
    FaultyFileSystem fs;
    auto w = open(fs);
    w->Drive1->setDrive(drive());
    w->Form_MouseMove(Qt::NoButton, {}, QPoint(5, 5));

    // The folder list still opens and reads the folder; the medium is gone
    // when the file list opens it.
    const QByteArray lost = tree_->pathOf("usb");
    int reads = 0;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call != FaultyFileSystem::Call::OpenFolder || path != lost)
            return 0;
        return ++reads > 1 ? ENOMEDIUM : 0;
    });
    QVERIFY(!w->Dir1->setPathBytes(lost));
    QCOMPARE(reads, 2);
    QCOMPARE(w->Dir1->pathBytes(), tree_->path());
    QCOMPARE(w->File1->pathBytes(), tree_->path());
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.*"));
}

void TestNavigation::restoreIsTriedOnce()
{
    FaultyFileSystem fs;
    auto w = open(fs);
    // The recorded place is a drive whose medium goes away later.
    w->Drive1->setDrive(usb2());
    w->Form_MouseMove(Qt::NoButton, {}, QPoint(5, 5));
    QCOMPARE(w->drprev, usb2());
    w->Drive1->setDrive(drive());
    QCOMPARE(w->Dir1->path(), drive());
    const QString summary = w->Label3->text();

    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, "/usb", ENOMEDIUM);
    const int before = fs.callCount(FaultyFileSystem::Call::ListFolder);
    w->Drive1->setDrive(usb());
    // One try of the chosen drive, one of the recorded drive, one of the
    // recorded folder; then the lists stay where they stand.
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::ListFolder) - before, 3);
    QCOMPARE(w->Dir1->path(), drive());
    QCOMPARE(w->File1->path(), drive());
    QCOMPARE(w->Drive1->drive(), usb2());
    QCOMPARE(w->Label3->text(), summary);

    // The next failure gets its own single attempt.
    w->Drive1->setDrive(usb());
    QCOMPARE(fs.callCount(FaultyFileSystem::Call::ListFolder) - before, 6);
    QCOMPARE(w->Dir1->path(), drive());
}

void TestNavigation::restoreBeforeAnythingRecordedStays()
{
    FaultyFileSystem fs;
    auto w = open(fs);
    w->Drive1->setDrive(drive());
    QCOMPARE(w->drprev, QString());
    const QString summary = w->Label3->text();
    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, "/usb", ENOMEDIUM);
    w->Drive1->setDrive(usb());
    QCOMPARE(w->Drive1->drive(), usb());
    QCOMPARE(w->Dir1->path(), drive());
    QCOMPARE(w->File1->path(), drive());
    QCOMPARE(w->Label3->text(), summary);
}

void TestNavigation::otherFailuresEndQuietly()
{
    FaultyFileSystem fs;
    auto w = open(fs);
    w->Drive1->setDrive(drive());
    QVERIFY(!w->Dir1->setPath(sub()));
    w->Form_MouseMove(Qt::NoButton, {}, QPoint(5, 5));
    QVERIFY(!w->Dir1->setPath(drive()));
    const QString summary = w->Label3->text();

    // A drive that refuses access: nothing moves, nothing is restored.
    fs.failWhenPathContains(FaultyFileSystem::Call::ListFolder, "/usb", EACCES);
    w->Drive1->setDrive(usb());
    QCOMPARE(w->Dir1->path(), drive());
    QCOMPARE(w->Label3->text(), summary);

    // The file list refused after the folder list opened the folder: the
    // handler ends, the summary stays as it was.
    const QByteArray locked = tree_->pathOf("usb2");
    int reads = 0;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call != FaultyFileSystem::Call::OpenFolder || path != locked)
            return 0;
        return ++reads > 1 ? EACCES : 0;
    });
    QVERIFY(!w->Dir1->setPathBytes(locked));
    QCOMPARE(w->Dir1->pathBytes(), locked);
    QCOMPARE(w->File1->listCount(), 0);
    QCOMPARE(w->Label3->text(), summary);

    // A file that vanished before it was measured: the measurement fails, the
    // handler ends quietly, no restore.
    w->Check4->setChecked(true);
    fs.setRule([](FaultyFileSystem::Call call, const QByteArray &path) {
        return call == FaultyFileSystem::Call::FileLength && path.endsWith("/x.txt") ? ENOENT : 0;
    });
    QVERIFY(!w->Dir1->setPath(sub()));
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->File1->path(), sub());
}

void TestNavigation::jumpsWithWindir()
{
    auto w = open();
    QVERIFY(tree_->createFolder("win"));
    QVERIFY(tree_->createFolder("win/рабочий стол"));
    w->Drive1->setDrive(drive());
    const QString summary = w->Label3->text();

    qputenv("windir", tree_->pathOf("win"));
    w->Command1->click();
    QCOMPARE(w->Dir1->path(), drive() + QStringLiteral("/win/рабочий стол"));
    QCOMPARE(w->File1->path(), w->Dir1->path());
    QCOMPARE(w->Label3->text(), QStringLiteral("0 файл(-ов) *.*"));
    QCOMPARE(w->Drive1->drive(), drive());

    // "/Мои документы" is not there: the folder stays, the status line says so.
    w->Command5->click();
    QCOMPARE(w->Dir1->path(), drive() + QStringLiteral("/win/рабочий стол"));

    // A value written the Windows way names no folder here.
    QVERIFY(!w->Dir1->setPath(drive()));
    qputenv("windir", "C:\\WINDOWS");
    w->Command1->click();
    w->Command5->click();
    QCOMPARE(w->Dir1->path(), drive());
    QCOMPARE(w->Label3->text(), summary);
    QCOMPARE(w->Drive1->drive(), drive());
    qunsetenv("windir");
}

void TestNavigation::jumpsToXdgFolders()
{
    XdgHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.folder().create("Документы/отчёт.doc"));

    auto w = open();
    w->Drive1->setDrive(drive());
    w->Command5->click();
    QCOMPARE(w->Dir1->path(), home.documents());
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *.*"));
    w->Command1->click();
    QCOMPARE(w->Dir1->path(), home.desktop());
    QCOMPARE(w->Drive1->drive(), drive());

    // A desktop folder that is gone keeps the current folder.
    QCOMPARE(::rmdir(home.folder().pathOf("Рабочий стол").constData()), 0);
    w->Command5->click();
    w->Command1->click();
    QCOMPARE(w->Dir1->path(), home.documents());
}

void TestNavigation::missingJumpFolderShowsNothing_data()
{
    QTest::addColumn<QString>("windir"); // "-" leaves it unset
    QTest::addColumn<bool>("desktop");   // which button
    QTest::newRow("desktop folder gone") << "-" << true;
    QTest::newRow("documents folder gone") << "-" << false;
    QTest::newRow("windir without its desktop") << "win" << true;
    QTest::newRow("windir written the Windows way") << "C:\\WINDOWS" << false;
    QTest::newRow("a file where the folder should be") << "file.txt" << true;
}

void TestNavigation::missingJumpFolderShowsNothing()
{
    QFETCH(QString, windir);
    QFETCH(bool, desktop);
    XdgHome home;
    QVERIFY(home.isValid());
    QCOMPARE(::rmdir(home.folder().pathOf("Рабочий стол").constData()), 0);
    QCOMPARE(::rmdir(home.folder().pathOf("Документы").constData()), 0);
    QVERIFY(tree_->createFolder("win"));
    QVERIFY(tree_->create("file.txt"));
    if (windir != QLatin1String("-"))
        qputenv("windir", windir.contains(QLatin1Char('\\')) ? windir.toUtf8()
                                                             : tree_->pathOf(windir.toUtf8()));

    auto w = open();
    w->Drive1->setDrive(drive());
    QVERIFY(!w->Dir1->setPath(sub()));
    const QString summary = w->Label3->text();
    const QString status = w->Label4->text();
    (desktop ? w->Command1 : w->Command5)->click();
    QCOMPARE(w->Dir1->path(), sub());
    QCOMPARE(w->Label3->text(), summary);
    QCOMPARE(w->Label4->text(), status);
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));
    qunsetenv("windir");
}

// Rows for the tests that need a second volume: a real tmpfs where mounting
// is allowed, and the same volume given through the file-system seam.
static void volumeRows()
{
    QTest::addColumn<bool>("realMount");
    QTest::newRow("a tmpfs mounted in a temporary folder") << true;
    QTest::newRow("a volume given through the file-system seam") << false;
}

void TestNavigation::firstRunOpensTheCurrentDrivesRoot_data()
{
    volumeRows();
}

void TestNavigation::firstRunOpensTheCurrentDrivesRoot()
{
    QFETCH(bool, realMount);
    QTemporaryDir volume;
    TmpfsMount mount;
    FaultyFileSystem fs;
    if (!realMount)
        fs.setMountPoints({"/", QFile::encodeName(volume.path())});
    else if (!mount.mount(volume.path()))
        QSKIP("mounting a tmpfs was refused here; the seam row covers the rule");
    QVERIFY(QDir(volume.path()).mkpath("work/deeper"));
    QFile top(volume.path() + "/top.txt");
    QVERIFY(top.open(QIODevice::WriteOnly));
    top.close();

    WorkingFolder cwd(volume.path() + "/work/deeper");
    QVERIFY(cwd.isValid());
    // An empty store: "\\" is the root of the volume the program started on.
    auto w = std::make_unique<Form1>(fs);
    w->Form_Load();
    QCOMPARE(w->Dir1->path(), volume.path());
    QCOMPARE(w->Drive1->drive(), volume.path());
    QCOMPARE(w->Label3->text(), QStringLiteral("1 файл(-ов) *.*"));
}

void TestNavigation::documentsOnWindirsDrive_data()
{
    volumeRows();
}

void TestNavigation::documentsOnWindirsDrive()
{
    QFETCH(bool, realMount);
    QTemporaryDir volume;
    TmpfsMount mount;
    FaultyFileSystem fs;
    if (!realMount)
        fs.setMountPoints({"/", QFile::encodeName(volume.path())});
    else if (!mount.mount(volume.path()))
        QSKIP("mounting a tmpfs was refused here; the seam row covers the rule");
    QVERIFY(QDir(volume.path()).mkpath("WINDOWS"));
    QVERIFY(QDir(volume.path()).mkpath(QStringLiteral("Мои документы")));

    auto w = open(fs);
    w->Drive1->setDrive(drive());
    qputenv("windir", QFile::encodeName(volume.path() + "/WINDOWS"));
    w->Command5->click();
    qunsetenv("windir");
    QCOMPARE(w->Dir1->path(), volume.path() + QStringLiteral("/Мои документы"));
    QCOMPARE(w->Drive1->drive(), drive());
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
