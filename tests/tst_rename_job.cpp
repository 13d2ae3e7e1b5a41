// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/faulty_file_system.h"
#include "core/fs/posix_file_system.h"
#include "core/measure/size_text.h"
#include "core/rename/extension.h"
#include "loaded_window.h"
#include "temp_folder.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

using namespace tarsiko;

namespace {

// Each file holds its own first name, so where every file went can be read
// back from the folder.
bool createNamed(TempFolder &dir, const QByteArrayList &names)
{
    return std::all_of(names.begin(), names.end(),
                       [&](const QByteArray &n) { return dir.create(n, n); });
}

QByteArrayList sorted(QByteArrayList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QByteArrayList listed(const FileListBox &list)
{
    QByteArrayList out;
    for (qsizetype i = 0; i < list.listCount(); ++i)
        out << list.listBytes(i);
    return out;
}

// Where each file (by its first name, in list order) is expected to end.
void verifyOutcome(const TempFolder &dir, const QByteArrayList &files,
                   const QByteArrayList &expected)
{
    QCOMPARE(dir.names(), sorted(expected));
    for (qsizetype k = 0; k < files.size(); ++k)
        QCOMPARE(dir.content(expected[k]), files[k]);
}

// Lists the real file system except for the root, which it stands in for with
// two files whose renames it records and refuses: the root's own files are
// never touched.
class RootStandIn final : public FileSystem {
public:
    std::vector<std::pair<QByteArray, QByteArray>> renames;

    Result<FolderHandle> openFolder(const QByteArray &path) override
    {
        return real_.openFolder(path);
    }
    Result<FolderListing> listFolder(const FolderHandle &folder) override
    {
        if (folder.path() != "/")
            return real_.listFolder(folder);
        FolderListing entries;
        entries.append("a.txt", DirEntry::Kind::File, 0);
        entries.append("b.txt", DirEntry::Kind::File, 0);
        return entries;
    }
    Result<bool> isFolder(const FolderHandle &folder, QByteArrayView name) override
    {
        return real_.isFolder(folder, name);
    }
    Result<std::int64_t> fileLength(const FolderHandle &folder, QByteArrayView name) override
    {
        return folder.path() == "/" ? Result<std::int64_t>(0) : real_.fileLength(folder, name);
    }
    Result<EntryStat> statEntry(const FolderHandle &folder, QByteArrayView name) override
    {
        return FsError{ENOENT, folder.pathOf(name)};
    }
    // Every change is refused; a rename is recorded first.
    Status renameExclusive(const FolderHandle &folder, QByteArrayView from,
                           QByteArrayView to) override
    {
        renames.emplace_back(folder.pathOf(from), folder.pathOf(to));
        return FsError{EROFS, folder.pathOf(from)};
    }
    Status linkEntry(const FolderHandle &folder, QByteArrayView from, QByteArrayView) override
    {
        return FsError{EROFS, folder.pathOf(from)};
    }
    Result<EntryStat> createExclusive(const FolderHandle &folder, QByteArrayView name) override
    {
        return FsError{EROFS, folder.pathOf(name)};
    }
    Status replaceEntry(const FolderHandle &folder, QByteArrayView from, QByteArrayView) override
    {
        return FsError{EROFS, folder.pathOf(from)};
    }
    Status removeEntry(const FolderHandle &folder, QByteArrayView name) override
    {
        return FsError{EROFS, folder.pathOf(name)};
    }

private:
    PosixFileSystem real_;
};

// Calls `seen` at every event of one type that reaches an object.
class EventWatch final : public QObject {
public:
    EventWatch(QObject *o, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen))
    {
        o->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

} // namespace

class TestRenameJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamesListedFiles_data();
    void renamesListedFiles();
    void rootFolderHasOneSeparator();
    void takenNameKeepsBothFiles();
    void secondRunChangesNothing();
    void failedEntryKeepsLaterNumbers_data();
    void failedEntryKeepsLaterNumbers();
    void nameLeavingFolderIsRefused_data();
    void nameLeavingFolderIsRefused();
    void progressAfterEveryFile_data();
    void progressAfterEveryFile();
    void summaryAfterJobIsNotMeasuredAgain();
    void listReadAgainAfterThePause();
    void enterRunsWholeJobOtherKeysNothing();
    void windowPaintsDuringJobInputWaits_data();
    void windowPaintsDuringJobInputWaits();
};

void TestRenameJob::renamesListedFiles_data()
{
    QTest::addColumn<QByteArrayList>("files"); // in list order
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QByteArrayList>("expected"); // the new name of each file

    QByteArrayList twelve, twelveNew;
    for (int i = 0; i < 12; ++i) {
        twelve << QByteArray("f") + QByteArray::number(i + 10) + ".txt";
        twelveNew << QByteArray("Photo") + QByteArray::number(i) + ".txt";
    }

    QTest::newRow("numbered, given extension")
        << QByteArrayList{"a.txt", "b.txt"} << "txt"
        << "Photo" << QByteArrayList{"Photo0.txt", "Photo1.txt"};
    QTest::newRow("default template keeps its X")
        << QByteArrayList{"a.txt", "b.txt"} << "txt"
        << "FileNameX" << QByteArrayList{"FileNameX0.txt", "FileNameX1.txt"};
    QTest::newRow("any extension, last dot only")
        << QByteArrayList{"a.jpg", "b.png", "c.tar.gz"} << "*"
        << "Img" << QByteArrayList{"Img0.jpg", "Img1.png", "Img2.gz"};
    QTest::newRow("extension typed upper-case") << QByteArrayList{"a.txt"} << "TXT"
                                                << "Photo" << QByteArrayList{"Photo0.TXT"};
    QTest::newRow("empty template") << QByteArrayList{"a.txt", "b.txt"} << "txt"
                                    << "" << QByteArrayList{"0.txt", "1.txt"};
    QTest::newRow("twelve files, no padding") << twelve << "txt"
                                              << "Photo" << twelveNew;
    QTest::newRow("dotless name, any extension")
        << QByteArrayList{"a.txt", "b", "c.png"} << "*"
        << "Photo" << QByteArrayList{"Photo0.txt", "Photo1", "Photo2.png"};
    QTest::newRow("upper, Cyrillic, given extension") << QByteArrayList{"Фото.jpg"} << "jpg"
                                                      << "upper%0" << QByteArrayList{"ФОТО.JPG"};
    QTest::newRow("upper, Cyrillic, any extension")
        << QByteArrayList{"Фото.jpg", "b.png"} << "*"
        << "upper%0" << QByteArrayList{"ФОТО.JPG", "B.PNG"};
    QTest::newRow("lower, Latin") << QByteArrayList{"A.TXT", "b.txt"} << "txt"
                                  << "lower%0" << QByteArrayList{"a.txt", "b.txt"};
    QTest::newRow("case template on a dotless name")
        << QByteArrayList{"read.me", "readme"} << "*"
        << "upper%0" << QByteArrayList{"READ.ME", "README"};
    QTest::newRow("\"Upper%0\" is an ordinary template")
        << QByteArrayList{"a.txt"} << "txt"
        << "Upper%0" << QByteArrayList{"Upper%00.txt"};
}

void TestRenameJob::renamesListedFiles()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, extension);
    QFETCH(QString, templ);
    QFETCH(QByteArrayList, expected);

    TempFolder dir;
    QVERIFY(createNamed(dir, files));
    const auto before = dir.inventory();
    LoadedWindow win(dir.pathText(), extension, templ);
    QCOMPARE(listed(*win.w.File1), files);

    win.w.Command2->click();

    verifyOutcome(dir, files, expected);
    QCOMPARE(dir.inventory(), before);
    // The list is read again and the summary replaces the percent line.
    QCOMPARE(sorted(listed(*win.w.File1)), sorted(expected));
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
    QVERIFY2(!win.w.Label3->text().contains(QStringLiteral("% готово")),
             qPrintable(win.w.Label3->text()));
    if (extension == QLatin1String("*"))
        QCOMPARE(win.w.ras, extensionOf(QString::fromUtf8(files.last()))); // the last entry's
}

void TestRenameJob::rootFolderHasOneSeparator()
{
    RootStandIn fs;
    Form1 w(fs);
    w.Form_Load();
    (void)w.folder().setPath(QByteArray("/"));
    w.Text1->setText(QStringLiteral("txt"));
    w.Text2->setText(QStringLiteral("Photo"));
    QCOMPARE(w.File1->listCount(), 2);

    w.Command2->click();

    const std::vector<std::pair<QByteArray, QByteArray>> want{{"/a.txt", "/Photo0.txt"},
                                                              {"/b.txt", "/Photo1.txt"}};
    QCOMPARE(fs.renames, want);
}

// Photo0.txt is taken when a.txt wants it, so a.txt stays; the second file
// then gets the number of its own place.
void TestRenameJob::takenNameKeepsBothFiles()
{
    TempFolder dir;
    const QByteArrayList files{"a.txt", "Photo0.txt"};
    QVERIFY(createNamed(dir, files));
    const auto before = dir.inventory();
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    QCOMPARE(listed(*win.w.File1), files);

    win.w.Command2->click();

    verifyOutcome(dir, files, {"a.txt", "Photo1.txt"});
    QCOMPARE(dir.inventory(), before);
}

void TestRenameJob::secondRunChangesNothing()
{
    TempFolder dir;
    QByteArrayList files;
    for (int i = 0; i < 12; ++i)
        files << QByteArray("img_") + QByteArray::number(100 + i) + ".txt";
    QVERIFY(createNamed(dir, files));
    const auto before = dir.inventory();
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));

    win.w.Command2->click();
    const QByteArrayList afterFirst = dir.names();
    QCOMPARE(afterFirst.size(), 12);
    QCOMPARE(listed(*win.w.File1).at(10), QByteArray("Photo10.txt"));
    QByteArrayList contents;
    for (const QByteArray &n : afterFirst)
        contents << dir.content(n);

    const int callsBefore = win.renames();
    win.w.Command2->click();

    QCOMPARE(dir.names(), afterFirst);
    for (qsizetype k = 0; k < afterFirst.size(); ++k)
        QCOMPARE(dir.content(afterFirst[k]), contents[k]);
    QCOMPARE(win.renames(), callsBefore); // every new name equalled the old one
    QCOMPARE(dir.inventory(), before);
}

// How the third of five files comes to fail.
enum class Fault { ReadOnly, Vanished, NameTooLong };

void TestRenameJob::failedEntryKeepsLaterNumbers_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("read-only file system") << Fault::ReadOnly;
    QTest::newRow("file vanished after listing") << Fault::Vanished;
    QTest::newRow("new name too long") << Fault::NameTooLong;
}

void TestRenameJob::failedEntryKeepsLaterNumbers()
{
    QFETCH(Fault, fault);
    TempFolder dir;
    // With a 250-character extension the third file's numbered name is over
    // the length limit, its own name is not.
    const QByteArray third = fault == Fault::NameTooLong ? "c." + QByteArray(250, 'x') : "c.txt";
    QByteArrayList files{"a.txt", "b.txt", third, "d.txt", "e.txt"};
    QVERIFY(createNamed(dir, files));
    LoadedWindow win(dir.pathText(), QStringLiteral("*"), QStringLiteral("Photo"));
    QCOMPARE(listed(*win.w.File1), files);

    QByteArrayList expected{"Photo0.txt", "Photo1.txt", third, "Photo3.txt", "Photo4.txt"};
    if (fault == Fault::ReadOnly)
        win.fs.failWhenPathContains(FaultyFileSystem::Call::Rename, "/c.txt", EROFS);
    if (fault == Fault::Vanished) {
        QVERIFY(dir.remove(third));
        files.removeAt(2);
        expected.removeAt(2);
    }
    const auto before = dir.inventory();

    win.w.Command2->click();

    verifyOutcome(dir, files, expected);
    QCOMPARE(dir.inventory(), before);
    QCOMPARE(win.renames(), 5);
}

void TestRenameJob::nameLeavingFolderIsRefused_data()
{
    QTest::addColumn<QString>("templ");
    QTest::newRow("into the parent folder") << QStringLiteral("../Photo");
    QTest::newRow("into a subfolder") << QStringLiteral("sub/Photo");
    QTest::newRow("from the root") << QStringLiteral("/tmp/Photo");
}

void TestRenameJob::nameLeavingFolderIsRefused()
{
    QFETCH(QString, templ);
    TempFolder outer;
    QVERIFY(outer.createFolder("work"));
    QVERIFY(outer.createFolder("work/sub"));
    const QByteArrayList files{"a.txt", "b.txt"};
    for (const QByteArray &f : files)
        QVERIFY(outer.create("work/" + f, f));
    const QByteArrayList outerBefore = outer.names();
    const QDir work(QString::fromUtf8(outer.pathOf("work")));
    const QStringList workBefore = work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    LoadedWindow win(work.path(), QStringLiteral("txt"), templ);
    QCOMPARE(listed(*win.w.File1), files);

    win.w.Command2->click();

    QCOMPARE(win.renames(), 0);
    QCOMPARE(outer.names(), outerBefore);
    QCOMPARE(work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), workBefore);
    QVERIFY(QDir(work.filePath(QStringLiteral("sub"))).isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/Photo0.txt")));
    QCOMPARE(listed(*win.w.File1), files);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
}

// The percent line is read at each rename after the first and at the refresh
// after the loop: it shows the step of the file handled just before.
void TestRenameJob::progressAfterEveryFile_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    QTest::newRow("empty list") << 0 << QString(); // no progress step at all
    QTest::newRow("one file") << 1 << QStringLiteral("0% готово");
    QTest::newRow("three files") << 3 << QStringLiteral("100% готово");
    QTest::newRow("many files") << 3000 << QStringLiteral("100% готово");
}

// The progress shown while the job runs, in order, and the last file's as the
// line stands when the folder is read again after the pause.
void TestRenameJob::progressAfterEveryFile()
{
    QFETCH(int, count);
    QFETCH(QString, last);
    TempFolder dir;
    QByteArrayList files;
    for (int i = 0; i < count; ++i)
        files << "f" + QByteArray::number(i) + ".txt";
    QVERIFY(createNamed(dir, files));
    const auto before = dir.inventory();
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    if (last.isNull())
        last = win.w.Label3->text();
    win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));

    QList<long long> painted; // the percentages, as each was painted
    EventWatch watch(win.w.Label3, QEvent::Paint, [&] {
        const QString text = win.w.Label3->text();
        if (text.endsWith(QStringLiteral("% готово")))
            painted << text.section(QLatin1Char('%'), 0, 0).toLongLong();
    });
    QString atReading;
    win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::ListFolder && path == dir.path())
            atReading = win.w.Label3->text();
        return 0;
    });
    win.w.Command2->click();
    win.fs.clear();

    QCOMPARE(atReading, last);
    QVERIFY(std::is_sorted(painted.begin(), painted.end()));
    if (count > 0) {
        QVERIFY(!painted.isEmpty());
        QCOMPARE(QString::number(painted.last()) + QStringLiteral("% готово"), last);
    } else {
        QVERIFY(painted.isEmpty());
    }
    QCOMPARE(dir.names().size(), count);
    QCOMPARE(dir.inventory(), before);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
    QVERIFY2(!win.w.Label3->text().contains(QStringLiteral("% готово")),
             qPrintable(win.w.Label3->text()));
}

// The job ends with the summary line alone: the total and unit measured
// before the job, the count of the list as it is read again afterwards.
void TestRenameJob::summaryAfterJobIsNotMeasuredAgain()
{
    const auto line = [](int files) {
        return QStringLiteral("1") + userDecimalSeparator() +
               QStringLiteral("9531 Кбайт в %1 файлах(-е) *.txt").arg(files);
    };
    TempFolder dir;
    QVERIFY(dir.create("a.txt", QByteArray(1000, 'a')));
    QVERIFY(dir.create("b.txt", QByteArray(1000, 'b')));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    win.w.Check4->setChecked(true);
    QCOMPARE(win.w.Label3->text(), line(2));
    // A file that arrives after the list was read is not renamed, but the
    // list read after the job shows it.
    QVERIFY(dir.create("late.txt", QByteArray(5000, 'l')));
    const int lengthsBefore = win.fs.callCount(FaultyFileSystem::Call::FileLength);

    win.w.Command2->click();

    QCOMPARE(dir.names(), QByteArrayList({"Photo0.txt", "Photo1.txt", "late.txt"}));
    QVERIFY(win.fs.callCount(FaultyFileSystem::Call::FileLength) <= lengthsBefore + 1);
    QCOMPARE(win.w.Label3->text(), line(3));
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
}

void TestRenameJob::listReadAgainAfterThePause()
{
    TempFolder dir;
    QVERIFY(createNamed(dir, {"a.txt", "b.txt"}));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    QElapsedTimer clock;
    clock.start();
    qint64 lastRenameNs = -1, readAgainNs = -1;
    win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::Rename)
            lastRenameNs = clock.nsecsElapsed();
        else if (call == FaultyFileSystem::Call::ListFolder && path == dir.path() &&
                 lastRenameNs >= 0 && readAgainNs < 0)
            readAgainNs = clock.nsecsElapsed();
        return 0;
    });

    win.w.Command2->click();

    verifyOutcome(dir, {"a.txt", "b.txt"}, {"Photo0.txt", "Photo1.txt"});
    QVERIFY(lastRenameNs >= 0);
    QVERIFY2(readAgainNs - lastRenameNs >= 20'000'000,
             qPrintable(QStringLiteral("read again %1 µs after the last rename")
                            .arg((readAgainNs - lastRenameNs) / 1000)));
}

void TestRenameJob::enterRunsWholeJobOtherKeysNothing()
{
    TempFolder dir;
    const QByteArrayList files{"a.txt", "b.txt"};
    QVERIFY(createNamed(dir, files));
    const auto before = dir.inventory();
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));

    // Typing into the box starts nothing, and the key reaches the box.
    QTest::keyClick(win.w.Text2, Qt::Key_S);
    QTest::keyClick(win.w.Text2, Qt::Key_Backspace);
    QTest::keyClick(win.w.Text2, Qt::Key_S);
    QCOMPARE(win.w.Text2->text(), QStringLiteral("Photos"));
    QCOMPARE(win.renames(), 0);
    QCOMPARE(dir.names(), sorted(files));

    // Enter runs the whole job before the key press returns.
    QTest::keyClick(win.w.Text2, Qt::Key_Return);
    verifyOutcome(dir, files, {"Photos0.txt", "Photos1.txt"});
    QCOMPARE(sorted(listed(*win.w.File1)), QByteArrayList({"Photos0.txt", "Photos1.txt"}));
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
    QCOMPARE(win.w.Text2->text(), QStringLiteral("Photos"));

    // The key pad's Enter is Enter too.
    win.w.Text2->setText(QStringLiteral("Img"));
    QTest::keyClick(win.w.Text2, Qt::Key_Enter, Qt::KeypadModifier);
    verifyOutcome(dir, files, {"Img0.txt", "Img1.txt"});
    QCOMPARE(dir.inventory(), before);
}

void TestRenameJob::windowPaintsDuringJobInputWaits_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a click on the size switch") << QStringLiteral("click");
    QTest::newRow("a close from the window manager") << QStringLiteral("close");
    QTest::newRow("an undo asked for") << QStringLiteral("undo");
}

// While a job of many files runs, the window paints when it is asked to; a
// click, a close or an undo that comes meanwhile is acted on only once the
// job has ended and its summary is shown.
void TestRenameJob::windowPaintsDuringJobInputWaits()
{
    QFETCH(QString, what);
    constexpr int count = 2000;
    TempFolder dir;
    QByteArrayList files;
    for (int i = 0; i < count; ++i)
        files << "f" + QByteArray::number(i) + ".txt";
    QVERIFY(createNamed(dir, files));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    QVERIFY(!win.w.Check4->isChecked());

    // A patch of the window that tells of its paints.
    std::mutex lock;
    std::condition_variable paintedNow;
    int paints = 0;
    auto *patch = new QWidget(&win.w);
    patch->setGeometry(QRect(win.w.Label4->geometry().center(), QSize(4, 4)));
    EventWatch watch(patch, QEvent::Paint, [&] {
        const std::lock_guard<std::mutex> hold(lock);
        ++paints;
        paintedNow.notify_all();
    });
    patch->show();
    patch->raise();
    QTRY_VERIFY(paints > 0);

    // A quarter of the way through, a paint is asked for and the click or
    // the close is made; that rename waits until the window has painted.
    std::atomic<int> renames{0};
    bool paintedMidJob = false;
    QWindow *window = win.w.windowHandle();
    QByteArrayList renamed; // what each rename took, in order
    win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::Rename)
            renamed << path.mid(path.lastIndexOf('/') + 1);
        if (call != FaultyFileSystem::Call::Rename || ++renames != count / 4)
            return 0;
        std::unique_lock<std::mutex> hold(lock);
        const int before = paints;
        QMetaObject::invokeMethod(
            patch, [patch] { patch->update(); }, Qt::QueuedConnection);
        if (what == QLatin1String("close")) {
            QCoreApplication::postEvent(window, new QCloseEvent);
        } else if (what == QLatin1String("undo")) {
            QMetaObject::invokeMethod(
                &win.w, [&] { win.w.UndoShownJob(); }, Qt::QueuedConnection);
        } else {
            const QPointF centre = QRectF(win.w.Check4->rect()).center();
            const QPointF global = win.w.Check4->mapToGlobal(centre);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    win.w.Check4, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                                  type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                   : Qt::NoButton,
                                                  Qt::NoModifier));
        }
        paintedMidJob =
            paintedNow.wait_for(hold, std::chrono::seconds(20), [&] { return paints > before; });
        return 0;
    });
    int renamedWhenActed = -1;
    QString captionWhenActed, lineWhenActed;
    const auto acted = [&] {
        renamedWhenActed = renames.load();
        captionWhenActed = win.w.Label4->text();
        lineWhenActed = win.w.Label3->text();
    };
    EventWatch closing(&win.w, QEvent::Close, acted);
    connect(win.w.Check4, &QCheckBox::clicked, this, acted);

    win.w.Command2->click();
    win.fs.clear();

    QVERIFY(paintedMidJob);
    if (what == QLatin1String("undo")) {
        // The undo ran after the job, never beside it: every old name went,
        // then every new one came back.
        QTRY_COMPARE(renamed.size(), 2 * count);
        QTRY_COMPARE(dir.names(), sorted(files));
        for (int i = 0; i < 2 * count; ++i)
            QVERIFY2(renamed[i].startsWith(i < count ? "f" : "Photo"), renamed[i].constData());
        return;
    }
    if (what == QLatin1String("close"))
        QTRY_VERIFY(!win.w.isVisible());
    else
        QTRY_VERIFY(win.w.Check4->isChecked());
    QCOMPARE(renamedWhenActed, count);
    QCOMPARE(captionWhenActed, QStringLiteral("Готово"));
    QVERIFY2(lineWhenActed.contains(QStringLiteral("файл")), qPrintable(lineWhenActed));
    QCOMPARE(dir.names().size(), count);
    QVERIFY(dir.names().contains("Photo1999.txt"));
}

QTEST_MAIN(TestRenameJob)
#include "tst_rename_job.moc"
