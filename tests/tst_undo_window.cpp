// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Undo of the last job from the main window: Ctrl+Z and the file list's
// menu item, its state and tooltip, the progress caption, the refreshed list
// and summary, an interrupted job offered again at the next start, and a
// state folder where no journal can be written.
#include "core/folder/current_folder.h"
#include "core/rename/job_journals.h"
#include "core/rename/rename_journal.h"
#include "list_text.h"
#include "loaded_window.h"
#include "temp_folder.h"
#include "tmpfs_mount.h"
#include "ui/form1.h"
#include "ui/lists/file_list.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <cerrno>

using namespace tarsiko;

namespace {

// XDG_STATE_HOME for as long as the object lives.
class StateHome {
public:
    explicit StateHome(const QByteArray &path) : old_(qgetenv("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", path);
    }
    ~StateHome() { qputenv("XDG_STATE_HOME", old_); }

private:
    QByteArray old_;
};

bool threeFiles(TempFolder &dir)
{
    return dir.create("a.txt", "a") && dir.create("b.txt", "b") && dir.create("c.txt", "c");
}

const QByteArrayList original{"a.txt", "b.txt", "c.txt"};

// Ctrl+Z in a window's file list, given as the user gives it: the window
// active, the list focused.
void ctrlZInFileList(Form1 &w)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.File1->setFocus();
    QTest::keyClick(w.File1, Qt::Key_Z, Qt::ControlModifier);
}

// A tooltip as a tooltip shows it: rich text rendered, plain text as it is.
QString shownTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

class TestUndoWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ctrlZ_data();
    void ctrlZ();
    void menuItemStateAndTooltip();
    void interruptedJobOfferedAtNextStart();
    void stateFolderUnwritable();
    void stateFolderFailsAfterAJob_data();
    void stateFolderFailsAfterAJob();
    void twoWindows_data();
    void twoWindows();
    void jobOfAnEndedWindow();
    void tooltipsPlainAndTrue_data();
    void tooltipsPlainAndTrue();
    void jobResultTold_data();
    void jobResultTold();
    void undoLeftUndoneTold();
};

void TestUndoWindow::ctrlZ_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("box");
    QTest::newRow("template box: its typing") << "Text2" << true;
    QTest::newRow("extension box: its typing") << "Text1" << true;
    QTest::newRow("file list") << "File1" << false;
    QTest::newRow("folder list") << "Dir1" << false;
    QTest::newRow("drive list") << "Drive1" << false;
    QTest::newRow("rename button") << "Command2" << false;
    QTest::newRow("measure check box") << "Check4" << false;
    QTest::newRow("about button") << "Command4" << false;
}

void TestUndoWindow::ctrlZ()
{
    QFETCH(QString, control);
    QFETCH(bool, box);
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    Form1 &w = win.w;
    // A window shortcut needs the window shown and active.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Check4->setChecked(false);
    auto *target = w.findChild<QWidget *>(control);
    QVERIFY(target);

    // Before any job: nothing to undo but typing.
    w.Text2->setFocus();
    QTest::keyClick(w.Text2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dir.names(), original);
    QTest::keyClick(w.Text2, Qt::Key_Return);
    const QByteArrayList renamed{"Photo0.txt", "Photo1.txt", "Photo2.txt"};
    QCOMPARE(dir.names(), renamed);

    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    if (box) {
        auto *edit = static_cast<QLineEdit *>(target);
        const QString before = edit->text();
        QTest::keyClicks(edit, QStringLiteral("_x"));
        const QString typed = edit->text();
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), before);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), typed);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(dir.names(), renamed); // the job stays
        QVERIFY(w.undoAction()->isEnabled());
        return;
    }

    // The caption the undo's progress shows, as it stands when the folder is
    // read again after the undo's renames (those run aside, and only count).
    int renames = 0;
    QString caption;
    win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::Rename)
            ++renames;
        else if (call == FaultyFileSystem::Call::ListFolder && renames > 0 && caption.isNull())
            caption = w.Label4->text();
        return 0;
    });
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    win.fs.clear();
    QCOMPARE(dir.names(), original);
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
    QCOMPARE(w.Text2->text(), QStringLiteral("Photo"));
    QCOMPARE(renames, 3);
    QCOMPARE(caption, QStringLiteral("Отмена переименования"));
    QCOMPARE(shown(*w.File1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QCOMPARE(w.Label3->text(), QStringLiteral("3 файл(-ов) *.txt"));
    QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));

    // Only once.
    QVERIFY(!w.undoAction()->isEnabled());
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dir.names(), original);
}

void TestUndoWindow::menuItemStateAndTooltip()
{
    TempFolder root, state;
    StateHome home(state.path());
    QVERIFY(root.createFolder("photos"));
    for (const char *n : {"a.txt", "b.txt"})
        QVERIFY(root.create("photos/" + QByteArray(n)));
    const QString folder = QString::fromUtf8(root.pathOf("photos"));
    LoadedWindow win(folder, QStringLiteral("txt"), QStringLiteral("P"));
    Form1 &w = win.w;
    QAction *item = w.undoAction();
    QCOMPARE(item->text(), QStringLiteral("Отменить последнее переименование"));
    QVERIFY(w.fileMenu()->actions().contains(item));
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->toolTip(), QStringLiteral("Нечего отменять"));

    w.Command2->click();
    QVERIFY(item->isEnabled());
    QCOMPARE(item->toolTip(),
             QStringLiteral("Вернуть прежние имена: 2 файл(-ов) в папке ") + folder);

    // Moved away: opening the menu looks again and says why not.
    QCOMPARE(::rename(root.pathOf("photos").constData(), root.pathOf("moved").constData()), 0);
    w.File1_ContextMenu(QPoint(5, 5));
    QVERIFY(w.fileMenu()->isVisible());
    w.fileMenu()->hide();
    QVERIFY(!item->isEnabled());
    QVERIFY2(item->toolTip().contains(folder) && item->toolTip().contains(QStringLiteral("нельзя")),
             qPrintable(item->toolTip()));
    item->trigger(); // disabled: nothing happens
    QVERIFY(!QFile::exists(folder));
    QCOMPARE(root.names(), (QByteArrayList{"moved"}));
}

void TestUndoWindow::interruptedJobOfferedAtNextStart()
{
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    {
        LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
        // The job stops for good after its first rename, as a killed one does.
        int renames = 0;
        win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
            return call == FaultyFileSystem::Call::Rename && renames++ >= 1 ? EIO : 0;
        });
        win.w.Command2->click();
    }
    {
        // Its window gone, the journal is free, and reads as a killed job's.
        const auto journal = JobJournals().takeNewest();
        QVERIFY(journal);
        QVERIFY(!journal->mark(RenameJournal::State::Running));
    }
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "b.txt", "c.txt"}));

    // The next start offers it, and does nothing until asked.
    LoadedWindow again;
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "b.txt", "c.txt"}));
    QVERIFY(again.w.undoAction()->isEnabled());
    QVERIFY2(again.w.undoAction()->toolTip().contains(QStringLiteral("прервано")),
             qPrintable(again.w.undoAction()->toolTip()));
    again.w.UndoLastJob();
    QCOMPARE(dir.names(), original);
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
}

void TestUndoWindow::stateFolderUnwritable()
{
    TempFolder dir, state;
    QVERIFY(state.create("file"));
    StateHome home(state.pathOf("file")); // no folder can be made below a file
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.Command2->click();
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt", "P2.txt"}));
    QVERIFY(!win.w.undoAction()->isEnabled());
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
}

void TestUndoWindow::stateFolderFailsAfterAJob_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no folder to write in") << "gone";
    QTest::newRow("full") << "full";
}

// A job whose journal cannot be written cannot be undone, and no earlier job
// stands in for it: Ctrl+Z and the menu do nothing to either folder.
void TestUndoWindow::stateFolderFailsAfterAJob()
{
    QFETCH(QString, how);
    TempFolder a, b, state;
    TmpfsMount small;
    if (how == QLatin1String("full") && !small.mount(state.pathText()))
        QSKIP("mounting a tmpfs needs root");
    StateHome home(state.path());
    QVERIFY(threeFiles(a) && threeFiles(b));
    LoadedWindow win(a.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.Command2->click();
    const QByteArrayList renamed{"P0.txt", "P1.txt", "P2.txt"};
    QCOMPARE(a.names(), renamed);
    QVERIFY(win.w.undoAction()->isEnabled());

    const QByteArray jobs = state.pathOf("Tarsiko/jobs");
    if (how == QLatin1String("gone")) {
        QCOMPARE(::rename(jobs.constData(), state.pathOf("Tarsiko/gone").constData()), 0);
        QVERIFY(state.create("Tarsiko/jobs")); // a file: no folder can be made there
    } else {
        QFile filler(QString::fromUtf8(state.pathOf("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    (void)win.w.Dir1->setPath(b.pathText());
    win.w.Command2->click();
    QCOMPARE(b.names(), renamed);
    win.w.ShowUndoOffer();
    QVERIFY(!win.w.undoAction()->isEnabled());
    win.w.undoAction()->trigger();
    win.w.show();
    ctrlZInFileList(win.w);
    QCOMPARE(a.names(), renamed);
    QCOMPARE(b.names(), renamed);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
}

// Two windows in one process, each undoing its own job and never the
// other's, in both orders; on two folders and on the same one.
void TestUndoWindow::twoWindows_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("secondFirst");
    QTest::addColumn<QByteArrayList>("afterFirstUndo");
    QTest::addColumn<QByteArrayList>("afterBoth");
    // Two folders: the second window's folder as listed after each step.
    QTest::newRow("two folders, first window undoes first")
        << false << false << QByteArrayList{"Q0.txt", "Q1.txt", "Q2.txt"} << original;
    QTest::newRow("two folders, second window undoes first")
        << false << true << original << original;
    // One folder: the first job made P*, the second Q* of those.
    QTest::newRow("same folder, later job undone first")
        << true << true << QByteArrayList{"P0.txt", "P1.txt", "P2.txt"} << original;
    QTest::newRow("same folder, earlier job undone first: its files are gone")
        << true << false << QByteArrayList{"Q0.txt", "Q1.txt", "Q2.txt"}
        << QByteArrayList{"P0.txt", "P1.txt", "P2.txt"};
}

void TestUndoWindow::twoWindows()
{
    QFETCH(bool, sameFolder);
    QFETCH(bool, secondFirst);
    QFETCH(QByteArrayList, afterFirstUndo);
    QFETCH(QByteArrayList, afterBoth);
    TempFolder a, b, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(a) && threeFiles(b));
    TempFolder &second = sameFolder ? a : b;
    LoadedWindow w1(a.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    LoadedWindow w2(second.pathText(), QStringLiteral("txt"), QStringLiteral("Q"));
    w1.w.show();
    w2.w.show();
    w1.w.Command2->click();
    QCOMPARE(a.names(), (QByteArrayList{"P0.txt", "P1.txt", "P2.txt"}));
    if (sameFolder)
        QVERIFY(w2.w.folder().refresh());
    w2.w.Command2->click();
    QCOMPARE(second.names(), (QByteArrayList{"Q0.txt", "Q1.txt", "Q2.txt"}));

    Form1 &firstUndo = secondFirst ? w2.w : w1.w;
    Form1 &secondUndo = secondFirst ? w1.w : w2.w;
    ctrlZInFileList(firstUndo);
    if (sameFolder) {
        QCOMPARE(a.names(), afterFirstUndo);
    } else {
        // Only the folder of the window that undid changed back.
        QCOMPARE(secondFirst ? b.names() : a.names(), original);
        QCOMPARE(secondFirst ? a.names() : b.names(),
                 secondFirst ? (QByteArrayList{"P0.txt", "P1.txt", "P2.txt"}) : afterFirstUndo);
    }
    if (sameFolder)
        QVERIFY(secondUndo.folder().refresh());
    ctrlZInFileList(secondUndo);
    QCOMPARE(a.names(), sameFolder ? afterBoth : original);
    if (!sameFolder)
        QCOMPARE(b.names(), original);
}

// A window that ended (or was killed: its lock goes the same way) leaves its
// job to a window started later, never to one still running; the later one
// takes it only when asked, from the menu, since its folder is not on show.
void TestUndoWindow::jobOfAnEndedWindow()
{
    TempFolder a, b, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(a) && threeFiles(b));
    auto w1 =
        std::make_unique<LoadedWindow>(a.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    LoadedWindow running(b.pathText(), QStringLiteral("txt"), QStringLiteral("Q"));
    w1->w.Command2->click();
    const QByteArrayList renamed{"P0.txt", "P1.txt", "P2.txt"};
    QCOMPARE(a.names(), renamed);
    w1.reset();

    running.w.show();
    ctrlZInFileList(running.w);
    running.w.File1_ContextMenu(QPoint(5, 5));
    running.w.fileMenu()->hide();
    QVERIFY(!running.w.undoAction()->isEnabled());
    running.w.undoAction()->trigger();
    QCOMPARE(a.names(), renamed);

    LoadedWindow later(b.pathText(), QStringLiteral("txt"), QStringLiteral("Q"));
    later.w.show();
    ctrlZInFileList(later.w); // A is not on show: nothing
    QCOMPARE(a.names(), renamed);
    QCOMPARE(b.names(), original);
    later.w.File1_ContextMenu(QPoint(5, 5));
    later.w.fileMenu()->hide();
    QAction *item = later.w.undoAction();
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(),
             QStringLiteral("Отменить последнее переименование в «") + a.pathText() + "»");
    // The running window still offers nothing of it.
    running.w.File1_ContextMenu(QPoint(5, 5));
    running.w.fileMenu()->hide();
    QVERIFY(!running.w.undoAction()->isEnabled());

    item->trigger();
    QCOMPARE(a.names(), original);
    QCOMPARE(b.names(), original);
    QCOMPARE(later.w.File1->pathBytes(), a.path()); // the folder undone is shown
    QCOMPARE(shown(*later.w.File1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QVERIFY(!item->isEnabled());
}

void TestUndoWindow::tooltipsPlainAndTrue_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("markup in the name") << QByteArray("<i>italic <b>bold");
    QTest::newRow("a newline in the name") << QByteArray("two\nlines");
    QTest::newRow("an ampersand") << QByteArray("R&D");
}

// The folder as typed, and the number of files really renamed: of a.txt,
// b.txt and c.txt, b.txt cannot become P1.txt, which a folder holds.
void TestUndoWindow::tooltipsPlainAndTrue()
{
    QFETCH(QByteArray, folder);
    TempFolder root, state;
    StateHome home(state.path());
    QVERIFY(root.createFolder(folder) && root.createFolder(folder + "/P1.txt"));
    for (const char *n : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(root.create(folder + '/' + n));
    const QString path = QString::fromUtf8(root.pathOf(folder));
    {
        LoadedWindow win(path, QStringLiteral("txt"), QStringLiteral("P"));
        win.w.Command2->click();
        QCOMPARE(shownTip(win.w.undoAction()->toolTip()),
                 QStringLiteral("Вернуть прежние имена: 2 файл(-ов) в папке ") + path);
    }
    // A window elsewhere names the folder in its item, as typed.
    LoadedWindow later(state.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    QAction *item = later.w.undoAction();
    later.w.ShowUndoOffer();
    QCOMPARE(shownTip(item->toolTip()),
             QStringLiteral("Вернуть прежние имена: 2 файл(-ов) в папке ") + path);
    QString text = item->text();
    QCOMPARE(text.replace(QLatin1String("&&"), QLatin1String("&")),
             QStringLiteral("Отменить последнее переименование в «") + path + "»");
}

void TestUndoWindow::jobResultTold_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("a name taken") << "P"
                                  << QStringList{"Переименовано: 2 файл(-ов)",
                                                 "остались с прежними именами: 1",
                                                 "b.txt — имя занято"};
    QTest::newRow("a template that cannot be a name")
        << "a/b"
        << QStringList{"Переименовано: 0 файл(-ов)", "остались с прежними именами: 3",
                       "a.txt — недопустимое имя", "c.txt — недопустимое имя"};
}

// The summary line's tooltip and description tell what the job did; its
// visible texts stay as they are.
void TestUndoWindow::jobResultTold()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, told);
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir) && dir.createFolder("P1.txt"));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), templ);
    win.w.Command2->click();
    for (const QString &part : told) {
        QVERIFY2(win.w.Label3->toolTip().contains(part), qPrintable(win.w.Label3->toolTip()));
        QVERIFY(win.w.Label3->accessibleDescription().contains(part));
    }
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
    QVERIFY(win.w.Label3->text().endsWith(QStringLiteral("файл(-ов) *.txt")));
}

// An undo that could put nothing back says so beside the summary line, and
// once the fault has gone the next one does, and says nothing more.
void TestUndoWindow::undoLeftUndoneTold()
{
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.show(); // the key needs the window shown
    win.w.Command2->click();
    const QByteArrayList renamed{"P0.txt", "P1.txt", "P2.txt"};
    QCOMPARE(dir.names(), renamed);
    win.fs.setRule([](FaultyFileSystem::Call call, const QByteArray &) {
        return call == FaultyFileSystem::Call::Rename ? EROFS : 0;
    });
    ctrlZInFileList(win.w);
    QCOMPARE(dir.names(), renamed);
    for (const QString &part : {QStringLiteral("Не удалось вернуть: 3 файл(-ов)"),
                                QStringLiteral("P0.txt — только для чтения")}) {
        QVERIFY2(win.w.Label3->toolTip().contains(part), qPrintable(win.w.Label3->toolTip()));
        QVERIFY(win.w.Label3->accessibleDescription().contains(part));
    }
    QVERIFY(win.w.undoAction()->isEnabled());

    win.fs.clear();
    ctrlZInFileList(win.w);
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt"}));
    QCOMPARE(win.w.Label3->toolTip(), QString());
    QCOMPARE(win.w.Label3->accessibleDescription(), QString());
}

QTEST_MAIN(TestUndoWindow)
#include "tst_undo_window.moc"
