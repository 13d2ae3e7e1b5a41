// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Undo of the last job from the main window: Ctrl+Z and the file list's
// menu item, its state and tooltip, the progress caption, the refreshed list
// and summary, an interrupted job offered again at the next start, and a
// state folder where no journal can be written.
#include "app/form1.h"
#include "browse/file_list.h"
#include "list_text.h"
#include "loaded_window.h"
#include "rename/rename_journal.h"
#include "temp_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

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

} // namespace

class TestUndoWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ctrlZ_data();
    void ctrlZ();
    void menuItemStateAndTooltip();
    void interruptedJobOfferedAtNextStart();
    void stateFolderUnwritable();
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

    // The caption while the undo runs, seen at each of its renames.
    QStringList captions;
    win.fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::Rename)
            captions << w.Label4->text();
        return 0;
    });
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    win.fs.clear();
    QCOMPARE(dir.names(), original);
    QCOMPARE(dir.content("a.txt"), QByteArray("a"));
    QCOMPARE(w.Text2->text(), QStringLiteral("Photo"));
    QCOMPARE(captions.size(), 3);
    QCOMPARE(captions.mid(1), (QStringList{"Отмена переименования", "Отмена переименования"}));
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
    QVERIFY(!RenameJournal().mark(RenameJournal::State::Running));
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

QTEST_MAIN(TestUndoWindow)
#include "tst_undo_window.moc"
