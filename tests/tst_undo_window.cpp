// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The folder's history from the main window: Ctrl+Z walking back job by job,
// Ctrl+Shift+Z and Ctrl+Y forward again, the file list's menu items and their
// texts, the status line's words, an undo in part and its retry, the
// progress caption, the refreshed list and summary, an interrupted job
// offered again at the next start, two windows on one folder, the folder's
// lock, and a state folder where no journal can be written.
#include "core/folder/current_folder.h"
#include "core/rename/folder_history.h"
#include "core/rename/rename_journal.h"
#include "folder_snapshot.h"
#include "list_text.h"
#include "loaded_window.h"
#include "temp_folder.h"
#include "tmpfs_mount.h"
#include "ui/form1.h"
#include "ui/lists/file_list.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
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

// Ctrl+Shift+Z (or Ctrl+Y) the same way.
void redoInFileList(Form1 &w, bool ctrlY = false)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.File1->setFocus();
    if (ctrlY)
        QTest::keyClick(w.File1, Qt::Key_Y, Qt::ControlModifier);
    else
        QTest::keyClick(w.File1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// The lines of one of the menu's submenus.
QStringList linesOf(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << a->text();
    return out;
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
    void walkBackAndForth_data();
    void walkBackAndForth();
    void menuItemsStateAndText();
    void interruptedJobOfferedAtNextStart();
    void stateFolderUnwritable();
    void stateFolderFailsAfterAJob_data();
    void stateFolderFailsAfterAJob();
    void twoWindows_data();
    void twoWindows();
    void folderBusy();
    void listedAgainOnlyWhenChanged();
    void watchedAgainAfterWork();
    void jobOfAnotherFolder();
    void tooltipsPlainAndTrue_data();
    void tooltipsPlainAndTrue();
    void jobResultTold_data();
    void jobResultTold();
    void undoInPartTold_data();
    void undoInPartTold();
    void statusWordsFitTheLine_data();
    void statusWordsFitTheLine();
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
        // The boxes keep all three keys for their typing.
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
    QCOMPARE(w.Label4->text(), QStringLiteral("Отменено: 3 файл(-ов)"));

    // Back to before the first job: nothing more, and it says so.
    QVERIFY(!w.undoAction()->isEnabled());
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dir.names(), original);
    QCOMPARE(w.Label4->text(), QStringLiteral("Нечего отменять"));

    // Forward again.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dir.names(), renamed);
    QCOMPARE(w.Label4->text(), QStringLiteral("Повторено: 3 файл(-ов)"));
    QCOMPARE(shown(*w.File1), (QStringList{"Photo0.txt", "Photo1.txt", "Photo2.txt"}));
}

void TestUndoWindow::walkBackAndForth_data()
{
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<bool>("ctrlY");
    QTest::addColumn<bool>("folderUnderAName"); // Holiday_1.jpg a folder: a name kept
    QTest::newRow("a typo put right, Ctrl+Shift+Z")
        << QStringList{"Holidya_", "Holiday_"} << false << false;
    QTest::newRow("a typo put right, Ctrl+Y")
        << QStringList{"Holidya_", "Holiday_"} << true << false;
    QTest::newRow("Enter twice where a name was kept")
        << QStringList{"Holiday_", "Holiday_"} << false << true;
}

// As a user would: thirty camera photos, a template with a typo and Enter,
// the template put right and Enter again; Ctrl+Z twice brings back the
// camera's names byte for byte, Ctrl+Shift+Z twice the last job's again.
void TestUndoWindow::walkBackAndForth()
{
    QFETCH(QStringList, templates);
    QFETCH(bool, ctrlY);
    QFETCH(bool, folderUnderAName);
    TempFolder dir, state;
    StateHome home(state.path());
    for (int i = 0; i < 30; ++i) {
        const QByteArray name = "IMG_" + QByteArray::number(2001 + i) + ".jpg";
        QVERIFY(dir.create(name, "photo " + name));
    }
    if (folderUnderAName)
        QVERIFY(dir.createFolder("Holiday_1.jpg"));
    const FolderSnapshot original = snapshotOf(dir.path());
    LoadedWindow win(dir.pathText(), QStringLiteral("jpg"), templates.first());
    Form1 &w = win.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    std::vector<FolderSnapshot> after;
    for (const QString &t : templates) {
        w.Text2->setFocus();
        w.Text2->setText(t);
        QTest::keyClick(w.Text2, Qt::Key_Return);
        after.push_back(snapshotOf(dir.path()));
    }
    QVERIFY(after[0] != original);
    if (!folderUnderAName)
        QVERIFY(after[1] != after[0]);

    ctrlZInFileList(w);
    QVERIFY2(snapshotOf(dir.path()) == after[0],
             describeDifference(after[0], snapshotOf(dir.path())).constData());
    ctrlZInFileList(w);
    QVERIFY2(snapshotOf(dir.path()) == original,
             describeDifference(original, snapshotOf(dir.path())).constData());
    QCOMPARE(w.Label4->text(), QStringLiteral("Отменено: 30 файл(-ов)").left(10) +
                                   w.Label4->text().mid(10)); // «Отменено: N файл(-ов)»
    QVERIFY(w.Label4->text().startsWith(QStringLiteral("Отменено: ")));
    QCOMPARE(shown(*w.File1).first(), QStringLiteral("IMG_2001.jpg"));
    ctrlZInFileList(w);
    QCOMPARE(w.Label4->text(), QStringLiteral("Нечего отменять"));
    QCOMPARE(snapshotOf(dir.path()), original);

    redoInFileList(w, ctrlY);
    QCOMPARE(snapshotOf(dir.path()), after[0]);
    redoInFileList(w, ctrlY);
    QVERIFY2(snapshotOf(dir.path()) == after[1],
             describeDifference(after[1], snapshotOf(dir.path())).constData());
    QVERIFY(w.Label4->text().startsWith(QStringLiteral("Повторено: ")));
    redoInFileList(w, ctrlY);
    QCOMPARE(w.Label4->text(), QStringLiteral("Нечего повторять"));
    QCOMPARE(snapshotOf(dir.path()), after[1]);
}

// The menu names what Ctrl+Z and Ctrl+Shift+Z would do, in the items' own
// texts; a folder moved on its volume keeps its chain under its new path.
void TestUndoWindow::menuItemsStateAndText()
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
    QCOMPARE(item->text(), QStringLiteral("Нечего отменять"));
    QVERIFY(w.fileMenu()->actions().contains(item));
    QVERIFY(!item->isEnabled());
    QVERIFY(!w.redoAction()->isVisible());

    w.Command2->click();
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QStringLiteral("Отменить: переименование 2 файл(-ов)"));
    QCOMPARE(item->toolTip(),
             QStringLiteral("Вернуть прежние имена: 2 файл(-ов) в папке ") + folder);
    item->trigger();
    QCOMPARE(root.names(), (QByteArrayList{"photos"}));
    QVERIFY(w.redoAction()->isVisible() && w.redoAction()->isEnabled());
    QCOMPARE(w.redoAction()->text(), QStringLiteral("Повторить: переименование 2 файл(-ов)"));
    w.redoAction()->trigger();
    QCOMPARE(shown(*w.File1), (QStringList{"P0.txt", "P1.txt"}));

    // Moved away: at its old path the menu looks again and offers nothing;
    // shown under its new path, its chain follows it.
    const QString moved = QString::fromUtf8(root.pathOf("moved"));
    QCOMPARE(::rename(root.pathOf("photos").constData(), root.pathOf("moved").constData()), 0);
    w.File1_ContextMenu(QPoint(5, 5));
    QVERIFY(w.fileMenu()->isVisible());
    w.fileMenu()->hide();
    QVERIFY(!item->isEnabled());
    item->trigger(); // disabled: nothing happens
    QVERIFY(!QFile::exists(folder));
    (void)w.folder().setPath(moved.toUtf8());
    w.File1_ContextMenu(QPoint(5, 5));
    w.fileMenu()->hide();
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(shown(*w.File1), (QStringList{"a.txt", "b.txt"}));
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
        // Its window gone, the journal reads as a killed job's.
        FolderHistory history(FileSystem::real());
        const auto chain = history.chain(*folderKeyOf(FileSystem::real(), dir.path()));
        QCOMPARE(chain.size(), size_t(1));
        RenameJournal journal(history.jobsFolder(), std::nullopt, chain.front().journal);
        QVERIFY(journal.mark(RenameJournal::State::Running));
    }
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "b.txt", "c.txt"}));

    // The next start offers it, and does nothing until asked.
    LoadedWindow again(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "b.txt", "c.txt"}));
    again.w.ShowUndoOffer();
    QVERIFY(again.w.undoAction()->isEnabled());
    QCOMPARE(again.w.undoAction()->text(),
             QStringLiteral("Отменить: прерванное переименование, до 3 файл(-ов)"));
    QVERIFY2(again.w.undoAction()->toolTip().contains(QStringLiteral("прервано")),
             qPrintable(again.w.undoAction()->toolTip()));
    again.w.undoAction()->trigger();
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
    QCOMPARE(win.w.undoAction()->text(),
             QStringLiteral("Отменить нельзя: журнал не записан — нет папки"));
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
}

void TestUndoWindow::stateFolderFailsAfterAJob_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");
    QTest::newRow("no folder to write in") << "gone"
                                           << "нет папки";
    QTest::newRow("full") << "full"
                          << "нет места";
}

// A job whose journal cannot be written cannot be undone, says so in the
// menu item's own text, and no earlier job stands in for it: Ctrl+Z there
// does nothing to either folder.
void TestUndoWindow::stateFolderFailsAfterAJob()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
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
    (void)win.w.folder().setPath(b.pathText().toUtf8());
    win.w.Command2->click();
    QCOMPARE(b.names(), renamed);
    win.w.ShowUndoOffer();
    QVERIFY(!win.w.undoAction()->isEnabled());
    QCOMPARE(win.w.undoAction()->text(),
             QStringLiteral("Отменить нельзя: журнал не записан — ") + why);
    win.w.undoAction()->trigger();
    win.w.show();
    ctrlZInFileList(win.w);
    QCOMPARE(a.names(), renamed);
    QCOMPARE(b.names(), renamed);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Отменить нельзя: журнал не записан"));
}

// Two windows in one process on two folders or on one: whichever undoes
// first, each Ctrl+Z walks back the chain of the folder it shows, both end at
// the original names, and neither lists a name that is gone once it is
// brought to the front.
void TestUndoWindow::twoWindows_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("secondFirst");
    QTest::newRow("two folders, first window undoes first") << false << false;
    QTest::newRow("two folders, second window undoes first") << false << true;
    QTest::newRow("same folder, the later job's window undoes first") << true << true;
    QTest::newRow("same folder, the earlier job's window undoes first") << true << false;
}

void TestUndoWindow::twoWindows()
{
    QFETCH(bool, sameFolder);
    QFETCH(bool, secondFirst);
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
    // Brought to the front, the second window lists what is there now.
    w2.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w2.w));
    if (sameFolder)
        QTRY_COMPARE(shown(*w2.w.File1), (QStringList{"P0.txt", "P1.txt", "P2.txt"}));
    w2.w.Command2->click();
    QCOMPARE(second.names(), (QByteArrayList{"Q0.txt", "Q1.txt", "Q2.txt"}));

    Form1 &firstUndo = secondFirst ? w2.w : w1.w;
    Form1 &secondUndo = secondFirst ? w1.w : w2.w;
    const auto listsWhatIsThere = [](Form1 &w, TempFolder &dir) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList names;
        for (const QByteArray &n : dir.names())
            names << QString::fromUtf8(n);
        QTRY_COMPARE(shown(*w.File1), names);
    };
    ctrlZInFileList(firstUndo);
    if (sameFolder) {
        // The newest job of the folder, whichever window ran it.
        QCOMPARE(a.names(), (QByteArrayList{"P0.txt", "P1.txt", "P2.txt"}));
        listsWhatIsThere(secondUndo, a);
    } else {
        QCOMPARE(secondFirst ? b.names() : a.names(), original);
    }
    ctrlZInFileList(secondUndo);
    QCOMPARE(a.names(), original);
    QCOMPARE(b.names(), original);
    listsWhatIsThere(firstUndo, secondFirst ? second : a);
    listsWhatIsThere(secondUndo, secondFirst ? a : second);
}

// While another holds the folder's lock (a job in another window or the
// terminal), Ctrl+Z and Enter do nothing to the files and say so.
void TestUndoWindow::folderBusy()
{
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.show();
    win.w.Command2->click();
    const QByteArrayList renamed{"P0.txt", "P1.txt", "P2.txt"};
    FolderHistory other(FileSystem::real());
    auto lock = other.lock(*folderKeyOf(FileSystem::real(), dir.path()));
    QVERIFY(lock);
    ctrlZInFileList(win.w);
    QCOMPARE(dir.names(), renamed);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Папка занята другим переименованием"));
    win.w.Text2->setText(QStringLiteral("Q"));
    win.w.Command2->click();
    QCOMPARE(dir.names(), renamed);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Папка занята другим переименованием"));
    lock = FsError{};
    ctrlZInFileList(win.w);
    QCOMPARE(dir.names(), original);
}

// Brought to the front, a window reads its folder again only when its chain
// or (where no watch vouches for the listing) its change time differs from
// what it listed; a change on disk is listed without it.
void TestUndoWindow::listedAgainOnlyWhenChanged()
{
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.Command2->click();
    const auto activate = [&] {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&win.w, &e);
    };
    const auto listings = [&] { return win.fs.callCount(FaultyFileSystem::Call::ListFolder); };
    int before = listings();
    activate();
    QCOMPARE(listings(), before); // nothing changed: nothing read

    // Another (a window, the terminal) undoes the job.
    FolderHistory other(FileSystem::real());
    QVERIFY(other.undo(*folderKeyOf(FileSystem::real(), dir.path())).report.complete());
    activate();
    QCOMPARE(listings(), before + 1);
    QCOMPARE(shown(*win.w.File1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // What the window knew of the job's journal is not taken for what the
    // other left in it.
    win.w.ShowUndoOffer(); // as the file list's menu opens
    QVERIFY(win.w.redoAction()->isVisible() && win.w.redoAction()->isEnabled());
    QVERIFY(!win.w.undoAction()->isEnabled());
    before = listings();
    activate();
    QCOMPARE(listings(), before);

    // A file made there: the folder's watch brings it into the list.
    QVERIFY(dir.create("d.txt", "d"));
    QTRY_COMPARE(shown(*win.w.File1), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

// The folder's watch rests while a job or an undo renames there, and is back
// once it has ended: a file made afterwards comes into the list.
void TestUndoWindow::watchedAgainAfterWork()
{
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.Command2->click();
    QVERIFY(dir.create("d.txt", "d"));
    QTRY_COMPARE(shown(*win.w.File1), (QStringList{"d.txt", "P0.txt", "P1.txt", "P2.txt"}));

    win.w.show();
    ctrlZInFileList(win.w);
    QCOMPARE(shown(*win.w.File1), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    QVERIFY(dir.create("e.txt", "e"));
    QTRY_COMPARE(shown(*win.w.File1), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
}

// The newest job of another folder is offered beside the folder on show,
// named in the item's text; Ctrl+Z never reaches a folder not on show.
void TestUndoWindow::jobOfAnotherFolder()
{
    TempFolder a, b, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(a) && threeFiles(b));
    {
        LoadedWindow w1(a.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
        w1.w.Command2->click();
    }
    const QByteArrayList renamed{"P0.txt", "P1.txt", "P2.txt"};
    QCOMPARE(a.names(), renamed);

    LoadedWindow later(b.pathText(), QStringLiteral("txt"), QStringLiteral("Q"));
    later.w.show();
    ctrlZInFileList(later.w); // A is not on show: nothing
    QCOMPARE(a.names(), renamed);
    QCOMPARE(b.names(), original);
    QCOMPARE(later.w.Label4->text(), QStringLiteral("Нечего отменять"));
    later.w.File1_ContextMenu(QPoint(5, 5));
    later.w.fileMenu()->hide();
    QVERIFY(!later.w.undoAction()->isEnabled());
    QAction *item = later.w.otherUndoAction();
    QVERIFY(item->isVisible() && item->isEnabled());
    QCOMPARE(item->text(),
             QStringLiteral("Отменить: переименование 3 файл(-ов) в «") + a.pathText() + "»");

    item->trigger();
    QCOMPARE(a.names(), original);
    QCOMPARE(b.names(), original);
    QCOMPARE(later.w.File1->pathBytes(), a.path()); // the folder undone is shown
    QCOMPARE(shown(*later.w.File1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QVERIFY(!item->isVisible());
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
        QCOMPARE(win.w.undoAction()->text(),
                 QStringLiteral("Отменить: переименование 2 файл(-ов)"));
    }
    // A window elsewhere names the folder in its item, as typed.
    LoadedWindow later(state.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    QAction *item = later.w.otherUndoAction();
    later.w.ShowUndoOffer();
    QCOMPARE(shownTip(item->toolTip()),
             QStringLiteral("Вернуть прежние имена: 2 файл(-ов) в папке ") + path);
    QString text = item->text();
    QCOMPARE(text.replace(QLatin1String("&&"), QLatin1String("&")),
             QStringLiteral("Отменить: переименование 2 файл(-ов) в «") + path + "»");
}

void TestUndoWindow::jobResultTold_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("a name taken") << "P"
                                  << QStringList{"Переименовано: 2 файл(-ов)",
                                                 "остались с прежними именами: 1",
                                                 "b.txt — имя занято"}
                                  << QStringList{"b.txt — имя занято"};
    QTest::newRow("a template that cannot be a name")
        << "a/b"
        << QStringList{"Переименовано: 0 файл(-ов)", "остались с прежними именами: 3",
                       "a.txt — недопустимое имя", "c.txt — недопустимое имя"}
        << QStringList{"a.txt — недопустимое имя", "b.txt — недопустимое имя",
                       "c.txt — недопустимое имя"};
}

// The summary line's description and the menu tell what the job did and
// which files kept their names; its visible texts stay as they are, and
// neither line has a tooltip.
void TestUndoWindow::jobResultTold()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, told);
    QFETCH(QStringList, kept);
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir) && dir.createFolder("P1.txt"));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), templ);
    win.w.Command2->click();
    for (const QString &part : told)
        QVERIFY2(win.w.Label3->accessibleDescription().contains(part),
                 qPrintable(win.w.Label3->accessibleDescription()));
    QCOMPARE(win.w.Label3->toolTip(), QString());
    QCOMPARE(win.w.Label4->toolTip(), QString());
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Готово"));
    QVERIFY(win.w.Label3->text().endsWith(QStringLiteral("файл(-ов) *.txt")));
    win.w.ShowUndoOffer();
    const bool anyRenamed = templ == QLatin1String("P");
    QCOMPARE(win.w.keptMenu()->menuAction()->isVisible(), anyRenamed);
    if (anyRenamed) {
        QCOMPARE(win.w.keptMenu()->title(), QStringLiteral("Остались с прежними именами"));
        QCOMPARE(linesOf(win.w.keptMenu()), kept);
    }
}

void TestUndoWindow::undoInPartTold_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("notBack");
    QTest::newRow("a new file under an old name")
        << "new a.txt"
        << "Отменено 2 из 3" << QStringList{"Kx0.txt — имя занято"};
    QTest::newRow("the folder read-only")
        << "read-only"
        << "Отменено 0 из 3"
        << QStringList{"Kx2.txt — только для чтения", "Kx1.txt — только для чтения",
                       "Kx0.txt — только для чтения"};
}

// An undo that could not put every file back shows its count in the status
// line, names the files and why in the menu and the summary line's
// description, counts as a step, and offers «Вернуть оставшиеся (N)».
void TestUndoWindow::undoInPartTold()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(QStringList, notBack);
    TempFolder dir, state;
    StateHome home(state.path());
    QVERIFY(threeFiles(dir));
    LoadedWindow win(dir.pathText(), QStringLiteral("*"), QStringLiteral("Kx"));
    win.w.show();
    win.w.Command2->click();
    const QByteArrayList renamed{"Kx0.txt", "Kx1.txt", "Kx2.txt"};
    QCOMPARE(dir.names(), renamed);
    if (fault == QLatin1String("new a.txt")) {
        QVERIFY(dir.create("a.txt", "new"));
    } else {
        win.fs.setRule([](FaultyFileSystem::Call call, const QByteArray &) {
            return call == FaultyFileSystem::Call::Rename ? EROFS : 0;
        });
    }
    ctrlZInFileList(win.w);
    QCOMPARE(win.w.Label4->text(), status);
    const QString description = win.w.Label3->accessibleDescription();
    for (const QString &line : notBack)
        QVERIFY2(description.contains(line), qPrintable(description));
    QCOMPARE(win.w.Label3->toolTip(), QString());
    win.w.File1_ContextMenu(QPoint(5, 5));
    win.w.fileMenu()->hide();
    QVERIFY(win.w.leftMenu()->menuAction()->isVisible());
    QCOMPARE(win.w.leftMenu()->title(), QStringLiteral("Не вернулось"));
    QCOMPARE(linesOf(win.w.leftMenu()), notBack);
    QAction *retry = win.w.retryAction();
    QVERIFY(retry->isVisible() && retry->isEnabled());
    QCOMPARE(retry->text(), QStringLiteral("Вернуть оставшиеся (%1)").arg(notBack.size()));

    // A step: the next Ctrl+Z goes on to the job before (none here).
    ctrlZInFileList(win.w);
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Нечего отменять"));

    win.fs.clear();
    if (fault == QLatin1String("new a.txt"))
        QCOMPARE(::rename(dir.pathOf("a.txt").constData(), dir.pathOf("new.txt").constData()), 0);
    retry->trigger();
    QCOMPARE(win.w.Label4->text(), QStringLiteral("Возвращено: %1 файл(-ов)").arg(notBack.size()));
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
    QVERIFY(!retry->isVisible());
    QCOMPARE(win.w.Label3->accessibleDescription(), QString());
}

void TestUndoWindow::statusWordsFitTheLine_data()
{
    using Action = FolderHistory::Action;
    using Kind = FolderHistory::Outcome::Kind;
    QTest::addColumn<QString>("text");
    FolderHistory::Outcome o;
    o.kind = Kind::Done;
    o.report.offer.status = UndoOffer::Status::Ready;
    o.report.restored = 99999;
    QTest::newRow("undone") << outcomeStatusText(Action::Undo, o);
    QTest::newRow("redone") << outcomeStatusText(Action::Redo, o);
    o.report.left = 99999;
    QTest::newRow("undone in part") << outcomeStatusText(Action::Undo, o);
    QTest::newRow("retried in part") << outcomeStatusText(Action::Retry, o);
    o.kind = Kind::Nothing;
    QTest::newRow("nothing to undo") << outcomeStatusText(Action::Undo, o);
    QTest::newRow("nothing to redo") << outcomeStatusText(Action::Redo, o);
    o.kind = Kind::Busy;
    QTest::newRow("busy") << outcomeStatusText(Action::Undo, o);
    o.kind = Kind::Refused;
    for (const auto status : {UndoOffer::Status::Damaged, UndoOffer::Status::OtherMachine,
                              UndoOffer::Status::FolderGone, UndoOffer::Status::FolderReplaced}) {
        o.report.offer.status = status;
        QTest::addRow("refused %d", int(status)) << outcomeStatusText(Action::Redo, o);
    }
    QTest::newRow("no journal") << QStringLiteral("Отменить нельзя: журнал не записан");
}

// The status line's words fit its width in its font on one line.
void TestUndoWindow::statusWordsFitTheLine()
{
    QFETCH(QString, text);
    LoadedWindow win;
    QLabel *line = win.w.Label4;
    const int width = line->fontMetrics().horizontalAdvance(text);
    QVERIFY2(width <= line->width(),
             qPrintable(QStringLiteral("%1: %2 px of %3").arg(text).arg(width).arg(line->width())));
}

QTEST_MAIN(TestUndoWindow)
#include "tst_undo_window.moc"
