// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Each file's new name in the file list's tooltip: what the job would make of
// it, from the boxes as they stand and the folder as it is now; and the whole
// plan in the list itself, row by row, turned on by Ctrl+P or the menu.
#include "loaded_window.h"
#include "temp_folder.h"
#include "ui/lists/file_list.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

using namespace tarsiko;

namespace {

// What a tooltip shows, read as a tooltip reads it.
QString shownText(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument doc;
    doc.setHtml(toolTip);
    return doc.toPlainText();
}

QModelIndex rowOf(const FileListBox &list, const QByteArray &name)
{
    for (qsizetype i = 0; i < list.listCount(); ++i) {
        if (list.listBytes(i) == name)
            return list.model()->index(int(i), 0);
    }
    return {};
}

QStringList rowTexts(const FileListBox &list, int role)
{
    QStringList out;
    for (int i = 0; i < int(list.listCount()); ++i)
        out << list.model()->index(i, 0).data(role).toString();
    return out;
}

// Ctrl+P as the user presses it, in the file list of the active window.
void ctrlP(Form1 &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.File1->setFocus();
    QTest::keyClick(w.File1, Qt::Key_P, Qt::ControlModifier);
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolTipSaysWhatTheJobWouldDo_data();
    void toolTipSaysWhatTheJobWouldDo();
    void followsTheBoxes();
    void looksIntoTheFolderOnlyWhenAsked();
    void wholePlan_data();
    void wholePlan();
    void wholePlanFollowsTheBoxesAndGoesOff();
    void wholePlanOnlyForRowsOnShow();
};

void TestPreview::toolTipSaysWhatTheJobWouldDo_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("expected");

    const QString taken = QStringLiteral("имя занято: останется как есть");
    QTest::newRow("numbered, given extension") << QByteArrayList{"a.txt", "b.txt"} << "txt"
                                               << "Photo" << QByteArray("b.txt") << "→ Photo1.txt";
    QTest::newRow("any extension, two dots") << QByteArrayList{"c.tar.gz"} << "*"
                                             << "Img" << QByteArray("c.tar.gz") << "→ Img0.gz";
    QTest::newRow("any extension, dotless name") << QByteArrayList{"README"} << "*"
                                                 << "Img" << QByteArray("README") << "→ Img0";
    QTest::newRow("extension typed in another case")
        << QByteArrayList{"a.txt"} << "TXT"
        << "Photo" << QByteArray("a.txt") << "→ Photo0.TXT";
    QTest::newRow("upper case, Cyrillic") << QByteArrayList{"Фото.jpg"} << "*"
                                          << "upper%0" << QByteArray("Фото.jpg") << "→ ФОТО.JPG";
    QTest::newRow("lower case of a lower-case name")
        << QByteArrayList{"a.txt"} << "*"
        << "lower%0" << QByteArray("a.txt") << "имя не изменится";
    QTest::newRow("the same numbered job run again")
        << QByteArrayList{"Photo0.txt"} << "txt"
        << "Photo" << QByteArray("Photo0.txt") << "имя не изменится";
    QTest::newRow("template with a slash")
        << QByteArrayList{"a.txt"} << "txt"
        << "../Photo" << QByteArray("a.txt") << "недопустимое имя: останется как есть";
    // The collision example: the first file's new name belongs to the second.
    QTest::newRow("name held by another file") << QByteArrayList{"a.txt", "Photo0.txt"} << "txt"
                                               << "Photo" << QByteArray("a.txt") << taken;
    QTest::newRow("the other file of that example")
        << QByteArrayList{"a.txt", "Photo0.txt"} << "txt"
        << "Photo" << QByteArray("Photo0.txt") << "→ Photo1.txt";
    // The folder as it is now: Photo1.txt is freed by the first rename of
    // the job, so the job will in fact give b.txt that name.
    QTest::newRow("a name an earlier entry would free first")
        << QByteArrayList{"Photo1.txt", "x.txt"} << "txt"
        << "Photo" << QByteArray("x.txt") << taken;
    QTest::newRow("markup in a name") << QByteArrayList{"<b>x.txt"} << "*"
                                      << "upper%0" << QByteArray("<b>x.txt") << "→ <B>X.TXT";
    QTest::newRow("markup in the template") << QByteArrayList{"a.txt"} << "txt"
                                            << "<i>P" << QByteArray("a.txt") << "→ <i>P0.txt";
}

void TestPreview::toolTipSaysWhatTheJobWouldDo()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, extension);
    QFETCH(QString, templ);
    QFETCH(QByteArray, entry);
    QFETCH(QString, expected);

    TempFolder dir;
    for (const QByteArray &f : files)
        QVERIFY(dir.create(f, f));
    LoadedWindow win(dir.pathText(), extension, templ);
    const QModelIndex at = rowOf(*win.w.File1, entry);
    QVERIFY(at.isValid());
    const QString toolTip = at.data(Qt::ToolTipRole).toString();
    QCOMPARE(shownText(toolTip), expected);
    // A screen reader hears what the tooltip shows, the arrow in words.
    const QString arrow = QStringLiteral("→ ");
    QCOMPARE(at.data(Qt::AccessibleDescriptionRole).toString(),
             expected.startsWith(arrow) ? QStringLiteral("станет ") + expected.mid(arrow.size())
                                        : expected);
    // Telling renames nothing.
    QCOMPARE(dir.names().size(), files.size());
    QCOMPARE(win.renames(), 0);
}

void TestPreview::followsTheBoxes()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt"));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Photo"));
    const QModelIndex at = rowOf(*win.w.File1, "a.txt");
    QCOMPARE(at.data(Qt::ToolTipRole).toString(), QStringLiteral("→ Photo0.txt"));
    win.w.Text2->setText(QStringLiteral("upper%0"));
    QCOMPARE(at.data(Qt::ToolTipRole).toString(), QStringLiteral("→ A.TXT"));
    win.w.Text2->setText(QStringLiteral("x/y"));
    QCOMPARE(at.data(Qt::ToolTipRole).toString(),
             QStringLiteral("недопустимое имя: останется как есть"));
}

// Listing a folder asks nothing per file; one tooltip looks up one name.
void TestPreview::looksIntoTheFolderOnlyWhenAsked()
{
    TempFolder dir;
    for (int i = 0; i < 500; ++i)
        QVERIFY(dir.create("f" + QByteArray::number(i) + ".txt"));
    LoadedWindow win;
    const int statsBefore = win.fs.callCount(FaultyFileSystem::Call::Stat);
    win.w.Text1->setText(QStringLiteral("txt"));
    win.w.Text2->setText(QStringLiteral("P"));
    (void)win.w.folder().setPath(dir.pathText().toUtf8());
    QCOMPARE(win.w.File1->listCount(), 500);
    // A look at the folder itself for each of its two readings here (the
    // pattern, the folder), none per file.
    const int statsListed = win.fs.callCount(FaultyFileSystem::Call::Stat);
    QVERIFY(statsListed <= statsBefore + 2);

    const QModelIndex at = win.w.File1->model()->index(7, 0);
    QVERIFY(at.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("→ P7.txt")));
    QVERIFY(win.fs.callCount(FaultyFileSystem::Call::Stat) <= statsListed + 1);
}

void TestPreview::wholePlan_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("numbered, one name taken")
        << QByteArrayList{"IMG_7.jpg", "IMG_2041.jpg", "Sochi_0.jpg"} << "jpg"
        << "Sochi_"
        << QStringList{"IMG_7.jpg — имя занято", "IMG_2041.jpg → Sochi_1.jpg",
                       "Sochi_0.jpg → Sochi_2.jpg"};
    QTest::newRow("any extension, one already named")
        << QByteArrayList{"a.png", "P1.txt"} << "*"
        << "P" << QStringList{"a.png → P0.png", "P1.txt — имя не изменится"};
    QTest::newRow("case template") << QByteArrayList{"фото.jpg"} << "*"
                                   << "upper%0" << QStringList{"фото.jpg → ФОТО.JPG"};
    QTest::newRow("refused template") << QByteArrayList{"a.txt"} << "txt"
                                      << "x/y" << QStringList{"a.txt — недопустимое имя"};
    // Numbered again after a file was deleted: each name is freed by the
    // rename before the one that takes it.
    QTest::newRow("names freed on the way")
        << QByteArrayList{"P0.txt", "P2.txt", "P3.txt", "z.txt"} << "txt"
        << "P"
        << QStringList{"P0.txt — имя не изменится", "P2.txt → P1.txt", "P3.txt → P2.txt",
                       "z.txt → P3.txt"};
    // Two files whose names differ in case only become one name: the second
    // keeps its own.
    QTest::newRow("one name twice")
        << QByteArrayList{"a.txt", "A.txt"} << "*"
        << "upper%0" << QStringList{"A.txt → A.TXT", "a.txt — имя занято"};
}

void TestPreview::wholePlan()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, extension);
    QFETCH(QString, templ);
    QFETCH(QStringList, rows);

    TempFolder dir;
    for (const QByteArray &f : files)
        QVERIFY(dir.create(f, f));
    LoadedWindow win(dir.pathText(), extension, templ);
    FileListBox &list = *win.w.File1;
    QStringList names;
    for (qsizetype i = 0; i < list.listCount(); ++i)
        names << list.list(i);
    // Off at the start: each row is its name, to the eye and to the ear.
    QVERIFY(!win.w.previewAction()->isChecked());
    QCOMPARE(rowTexts(list, Qt::DisplayRole), names);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(view && view->childCount() == int(names.size()));
    QCOMPARE(view->child(0)->text(QAccessible::Name), names.first());

    ctrlP(win.w);
    QVERIFY(win.w.previewAction()->isChecked());
    QCOMPARE(rowTexts(list, Qt::DisplayRole), rows);
    // A screen reader hears each row as it reads, the arrow in words.
    QStringList spoken = rows;
    spoken.replaceInStrings(QStringLiteral(" → "), QStringLiteral(" станет "));
    QCOMPARE(rowTexts(list, Qt::AccessibleTextRole), spoken);
    QCOMPARE(view->child(0)->text(QAccessible::Name), spoken.first());
    // The tooltip keeps telling one row.
    QVERIFY(!list.model()->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());

    ctrlP(win.w);
    QCOMPARE(rowTexts(list, Qt::DisplayRole), names);
    QCOMPARE(dir.names().size(), files.size());
    QCOMPARE(win.renames(), 0);
}

void TestPreview::wholePlanFollowsTheBoxesAndGoesOff()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt") && dir.create("b.txt") && dir.createFolder("sub"));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    FileListBox &list = *win.w.File1;
    // The menu names the key.
    QAction *item = win.w.previewAction();
    QVERIFY(win.w.fileMenu()->actions().contains(item));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    item->trigger();
    QCOMPARE(rowTexts(list, Qt::DisplayRole), (QStringList{"a.txt → P0.txt", "b.txt → P1.txt"}));
    win.w.Text2->setText(QStringLiteral("Q"));
    QCOMPARE(rowTexts(list, Qt::DisplayRole), (QStringList{"a.txt → Q0.txt", "b.txt → Q1.txt"}));
    win.w.Text1->setText(QStringLiteral("TXT"));
    QCOMPARE(rowTexts(list, Qt::DisplayRole), (QStringList{"a.txt → Q0.TXT", "b.txt → Q1.TXT"}));

    // The job turns it off: the list shows the new names themselves.
    win.w.Command2_Click();
    QVERIFY(!item->isChecked());
    QCOMPARE(rowTexts(list, Qt::DisplayRole), (QStringList{"Q0.TXT", "Q1.TXT"}));

    // So does another folder.
    item->trigger();
    QVERIFY(item->isChecked());
    (void)win.w.folder().setPath((dir.pathText() + QStringLiteral("/sub")).toUtf8());
    QVERIFY(!item->isChecked());
    QVERIFY(!list.previewing());
}

// Turned on over a large folder, the plan is worked out from one reading of
// the folder, with no look for each row, and not again until the boxes or the
// list change.
void TestPreview::wholePlanOnlyForRowsOnShow()
{
    TempFolder dir;
    for (int i = 0; i < 20000; ++i)
        QVERIFY(dir.create("f" + QByteArray::number(i) + ".txt"));
    LoadedWindow win(dir.pathText(), QStringLiteral("txt"), QStringLiteral("P"));
    win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    const auto calls = [&] {
        return std::pair(win.fs.callCount(FaultyFileSystem::Call::Stat),
                         win.fs.callCount(FaultyFileSystem::Call::ListFolder));
    };
    const auto before = calls();
    win.w.previewAction()->trigger();
    win.w.File1->viewport()->repaint();
    QCOMPARE(win.w.File1->model()->index(19999, 0).data().toString(),
             QStringLiteral("f19999.txt → P19999.txt"));
    QCOMPARE(calls(), std::pair(before.first, before.second + 1));
    win.w.Text2->setText(QStringLiteral("Q"));
    win.w.File1->viewport()->repaint();
    QCOMPARE(win.w.File1->model()->index(0, 0).data().toString(),
             QStringLiteral("f0.txt → Q0.txt"));
    QCOMPARE(calls(), std::pair(before.first, before.second + 2));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
