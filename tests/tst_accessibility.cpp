// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// What a screen reader hears for each control of the main window, read through
// Qt's accessibility interface of the real window.

#include "core/app/design.h"
#include "core/rename/rename_journal.h"
#include "scripted_about.h"
#include "temp_folder.h"
#include "ui/about/about_widgets.h"
#include "ui/about/frm_about.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

namespace {

QAccessibleInterface *accessible(QWidget *w)
{
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

QString nameOf(QWidget *w)
{
    QAccessibleInterface *iface = accessible(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        form = std::make_unique<Form1>();
        form->Form_Load();
    }
    void cleanup()
    {
        QToolTip::hideText();
        form.reset();
    }

    void names_data();
    void names();
    void everyControlIsNamed();
    void pictureButtonsAreDescribedWithoutTips();
    void liveLinesAnnounceTheirText_data();
    void liveLinesAnnounceTheirText();
    void textBoxesAreLabelledByTheirCaptions();
    void driveListGivesTheDriveAsItsValue();
    void driveChangeIsTold();
    void rolesOfTheWindowAndItsLines();
    void textBoxesAreReadWhole_data();
    void textBoxesAreReadWhole();
    void folderEntriesCarryTheirPaths();
    void resultIsAnnounced_data();
    void resultIsAnnounced();
    void fileListTellsItsCurrentRow();
    void fileRowsSayThePreviewInWords_data();
    void fileRowsSayThePreviewInWords();
    void fileMenuByKeyboard_data();
    void fileMenuByKeyboard();
    void previewByKeyboard();
    void aboutPicturesHaveOneName();
    void aboutAddressIsALink();

private:
    QWidget *control(const QString &name) const
    {
        return form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    }

    // The window on screen, in a folder of `files`, with both boxes typed in.
    void showIn(TempFolder &t, const QByteArrayList &files, const QString &extension,
                const QString &templ)
    {
        for (const QByteArray &n : files)
            QVERIFY(t.create(n, "12345"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        (void)form->folder().setPath(t.pathText().toUtf8());
        QCOMPARE(form->Dir1->path(), t.pathText()); // work is done only here
        form->Text1->setText(extension);
        form->Text2->setText(templ);
    }

    std::unique_ptr<Form1> form;
};

void TestAccessibility::names_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("Desktop picture button") << "Command1"
                                            << "Рабочий стол" << QAccessible::Button;
    QTest::newRow("My Documents picture button") << "Command5"
                                                 << "Мои документы" << QAccessible::Button;
    QTest::newRow("drive list") << "Drive1"
                                << "Диски" << QAccessible::ComboBox;
    QTest::newRow("folder list") << "Dir1"
                                 << "Папки" << QAccessible::List;
    QTest::newRow("file list") << "File1"
                               << "Файлы" << QAccessible::List;
    QTest::newRow("extension box by its caption") << "Text1"
                                                  << "Расширение" << QAccessible::EditableText;
    QTest::newRow("template box by its caption") << "Text2"
                                                 << "Переименовать в" << QAccessible::EditableText;
    QTest::newRow("rename button") << "Command2"
                                   << "Переименовать все" << QAccessible::Button;
    QTest::newRow("About button in Russian") << "Command4"
                                             << "О программе и справка" << QAccessible::Button;
    QTest::newRow("exit button") << "Command3"
                                 << "Выход" << QAccessible::Button;
    QTest::newRow("measure check box") << "Check4"
                                       << "Измерять размер файлов" << QAccessible::CheckBox;
    QTest::newRow("hidden files check box") << "Check2"
                                            << "Показать скрытые" << QAccessible::CheckBox;
    QTest::newRow("remember folder check box")
        << "Check1"
        << "Запоминать предыдущую папку" << QAccessible::CheckBox;
    QTest::newRow("progress bar") << "ProgressBar1"
                                  << "Ход выполнения" << QAccessible::ProgressBar;
    QTest::newRow("extension caption") << "Label1"
                                       << "Расширение:" << QAccessible::StaticText;
    QTest::newRow("template caption") << "Label2"
                                      << "Переименовать в:" << QAccessible::StaticText;
}

void TestAccessibility::names()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    QWidget *w = this->control(control);
    QVERIFY2(w, qPrintable(control));
    QAccessibleInterface *iface = accessible(w);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), role);
}

// A control added to the window later must not stay silent.
void TestAccessibility::everyControlIsNamed()
{
    for (const tarsiko::design::Control &c : tarsiko::design::mainWindowControls()) {
        const QString name = QString::fromLatin1(c.name);
        QWidget *w = control(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(!nameOf(w).trimmed().isEmpty(), qPrintable(name + " has no accessible name"));
    }
}

// What the pictures show is said to a screen reader, not shown as a tip.
void TestAccessibility::pictureButtonsAreDescribedWithoutTips()
{
    const std::pair<QWidget *, QString> buttons[] = {
        {form->Command1, QStringLiteral("Рабочий стол")},
        {form->Command5, QStringLiteral("Мои документы")}};
    for (const auto &[button, says] : buttons) {
        QCOMPARE(button->toolTip(), QString());
        QCOMPARE(accessible(button)->text(QAccessible::Name), says);
        QCOMPARE(accessible(button)->text(QAccessible::Description), says);
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
        QVERIFY(!QToolTip::isVisible());
    }
}

void TestAccessibility::liveLinesAnnounceTheirText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    QTest::newRow("status line, empty") << "Label4"
                                        << ""
                                        << "Состояние";
    QTest::newRow("status line, done") << "Label4"
                                       << "Готово"
                                       << "Состояние: Готово";
    QTest::newRow("summary line, wrapped text joined") << "Label3"
                                                       << "Файлов: 12\n1,5 Мбайт"
                                                       << "Сводка: Файлов: 12 1,5 Мбайт";
    QTest::newRow("summary line, blank text") << "Label3"
                                              << "  "
                                              << "Сводка";
}

void TestAccessibility::liveLinesAnnounceTheirText()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, name);

    auto *label = qobject_cast<QLabel *>(this->control(control));
    QVERIFY(label);
    // Read once before the change: the name follows the text, it is not cached.
    QVERIFY(!nameOf(label).isEmpty());
    label->setText(text);
    QCOMPARE(nameOf(label), name);
}

void TestAccessibility::textBoxesAreLabelledByTheirCaptions()
{
    const std::pair<QLineEdit *, QLabel *> pairs[] = {{form->Text1, form->Label1},
                                                      {form->Text2, form->Label2}};
    for (const auto &[box, caption] : pairs) {
        QAccessibleInterface *iface = accessible(box);
        QVERIFY(iface);
        bool found = false;
        for (const auto &[other, relation] : iface->relations(QAccessible::Label))
            found = found || (other->object() == caption && (relation & QAccessible::Label));
        QVERIFY2(found,
                 qPrintable(box->objectName() + " is not labelled by " + caption->objectName()));
    }
}

// The drive list is named "Диски"; the drive it shows is its value, and its
// drop-down list stays reachable as its child.
void TestAccessibility::driveListGivesTheDriveAsItsValue()
{
    QComboBox *drives = form->Drive1;
    QVERIFY(drives->count() > 0);
    QAccessibleInterface *iface = accessible(drives);
    QVERIFY(iface);
    QVERIFY(!drives->currentText().isEmpty());
    QCOMPARE(iface->text(QAccessible::Value), drives->currentText());
    // Readers that look for no value read the box's text: the drive again.
    QVERIFY(iface->textInterface());
    QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
             drives->currentText());
    QCOMPARE(iface->childCount(), 1);
    QVERIFY(iface->child(0));
    QCOMPARE(iface->child(0)->object(), drives->view());
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

void TestAccessibility::rolesOfTheWindowAndItsLines()
{
    QAccessibleInterface *window = accessible(form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tarsiko"));
    QVERIFY(window->childCount() >= int(tarsiko::design::mainWindowControls().size()));
    QCOMPARE(accessible(form->Label4)->role(), QAccessible::StatusBar);
    QCOMPARE(accessible(form->Label3)->role(), QAccessible::StaticText);
}

void TestAccessibility::textBoxesAreReadWhole_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("template as designed") << "Text2"
                                          << "FileNameX";
    QTest::newRow("one character") << "Text1"
                                   << "*";
    QTest::newRow("Cyrillic with a space") << "Text2"
                                           << "Фото 2024";
    QTest::newRow("empty") << "Text1"
                           << "";
}

// One attribute run covers the whole text, wherever a reader asks, so a reader
// that reads up to the end of the run at the start reads everything.
void TestAccessibility::textBoxesAreReadWhole()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    auto *edit = qobject_cast<QLineEdit *>(control(box));
    QVERIFY(edit);
    edit->setText(text);
    QAccessibleInterface *iface = accessible(edit);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface *t = iface->textInterface();
    QVERIFY(t);
    const int n = int(text.size());
    QCOMPARE(t->characterCount(), n);
    QCOMPARE(t->text(0, n), text);
    QCOMPARE(iface->text(QAccessible::Value), text);
    for (const int offset : {0, n / 2, std::max(0, n - 1), n}) {
        int start = -2, end = -2;
        t->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, n);
    }
    // Still an editable box for a screen reader's editing commands.
    QVERIFY(iface->editableTextInterface());
    iface->editableTextInterface()->insertText(n, QStringLiteral("!"));
    QCOMPARE(edit->text(), text + QStringLiteral("!"));
}

void TestAccessibility::folderEntriesCarryTheirPaths()
{
    TempFolder t;
    QVERIFY(t.createFolder("снимки"));
    QVERIFY(t.createFolder("снимки/2024"));
    tarsiko::DirListBox *dir = form->Dir1;
    QVERIFY(form->folder().setPath(t.pathOf("снимки")));

    // Each entry shows one step of the path and is described by all of it.
    QAccessibleInterface *list = accessible(dir);
    QVERIFY(list);
    QStringList described;
    for (int i = 0; i < list->childCount(); ++i)
        described << list->child(i)->text(QAccessible::Description);
    QStringList paths;
    for (int i = -(dir->model()->rowCount() - dir->listCount()); i < dir->listCount(); ++i)
        paths << dir->list(i);
    QCOMPARE(described, paths);
    QVERIFY(described.contains(t.pathText() + QStringLiteral("/снимки/2024")));

    // A new folder is announced by the list's description.
    QVERIFY(form->folder().setPath(t.pathOf("снимки/2024")));
    QCOMPARE(list->text(QAccessible::Description), t.pathText() + QStringLiteral("/снимки/2024"));
}

namespace {

enum class Work { Job, Undo, Measurement };

// Counts the times a widget is shown: each is an announcement a screen
// reader hears (Qt raises the object's appearance for it).
class ShowCounter final : public QObject {
public:
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Show;
        return false;
    }
};

} // namespace

// Down and Up in the drive list choose another drive, and that drive is
// told; a drive the program chooses while the focus is elsewhere is not.
void TestAccessibility::driveChangeIsTold()
{
    TempFolder t;
    QVERIFY(t.createFolder("first") && t.createFolder("second") && t.createFolder("second/sub"));
    const QString first = t.pathText() + QStringLiteral("/first");
    const QString second = t.pathText() + QStringLiteral("/second");
    form->Drive1->setVolumes({{first, {}}, {second, QStringLiteral("метка")}});
    form->Drive1->setDrive(first);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *line = form->findChild<QLabel *>(QStringLiteral("Announcement"));
    QVERIFY(line);
    QAccessibleInterface *told = accessible(line);
    ShowCounter shown(line);

    form->Drive1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form->Drive1->hasFocus());
    const std::pair<Qt::Key, QString> steps[] = {{Qt::Key_Down, second}, {Qt::Key_Up, first}};
    int count = 0;
    for (const auto &[key, drive] : steps) {
        QTest::keyClick(form->Drive1, key);
        QCOMPARE(form->Drive1->drive(), drive);
        QCOMPARE(form->Dir1->path(), drive); // the folder list followed
        ++count;
        QTRY_COMPARE(shown.count, count);
        QCOMPARE(told->text(QAccessible::Name), form->Drive1->currentText());
        QVERIFY(told->text(QAccessible::Name).startsWith(drive));
        QVERIFY(form->Drive1->hasFocus());
    }

    // With the focus on another control nothing is told.
    form->Text1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form->Text1->hasFocus());
    form->Drive1->setDrive(second);
    QCOMPARE(form->Dir1->path(), second);
    QCoreApplication::processEvents();
    QCOMPARE(shown.count, count);
}

void TestAccessibility::resultIsAnnounced_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<QString>("more"); // what the summary line's description adds
    QTest::addColumn<QByteArrayList>("names");

    const QByteArrayList renamed{"Photo0.txt", "Photo1.txt", "c.dat"};
    QTest::newRow("job by Enter") << Work::Job << QString() << renamed;
    QTest::newRow("job, the status line's description told after it")
        << Work::Job << QStringLiteral("оставлено 0") << renamed;
    QTest::newRow("undo by Ctrl+Z")
        << Work::Undo << QString() << QByteArrayList{"a.txt", "b.txt", "c.dat"};
    QTest::newRow("measurement by Space")
        << Work::Measurement << QString() << QByteArrayList{"a.txt", "b.txt", "c.dat"};
}

// The end of a job, an undo or a measurement, driven by keyboard, shows the
// notification line carrying the status and summary lines.
void TestAccessibility::resultIsAnnounced()
{
    QFETCH(Work, work);
    QFETCH(QString, more);
    QFETCH(QByteArrayList, names);

    TempFolder t;
    for (const char *n : {"b.txt", "a.txt", "c.dat"})
        QVERIFY(t.create(n, "12345"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    (void)form->folder().setPath(t.pathText().toUtf8());
    QCOMPARE(form->Dir1->path(), t.pathText()); // the job renames only here
    form->Text1->setText(QStringLiteral("txt"));
    form->Text2->setText(QStringLiteral("Photo"));
    form->Text2->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Text2);
    auto *line = form->findChild<QLabel *>(QStringLiteral("Announcement"));
    QVERIFY(line);
    QVERIFY(!line->isVisible());

    if (work == Work::Undo) {
        QTest::keyClick(form->Text2, Qt::Key_Return);
        QVERIFY(t.names() != names);
    }
    ShowCounter shown(line);
    form->Label4->setAccessibleDescription(more);
    switch (work) {
    case Work::Job:
        QTest::keyClick(form->Text2, Qt::Key_Return);
        break;
    case Work::Undo:
        // In a text box the key undoes the typing; on the file list, the job.
        form->File1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form->File1);
        QTest::keyClick(form->File1, Qt::Key_Z, Qt::ControlModifier);
        break;
    case Work::Measurement:
        form->Check4->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form->Check4);
        QTest::keyClick(form->Check4, Qt::Key_Space);
        QVERIFY(form->Label3->text().contains(QStringLiteral("байт")));
        break;
    }
    QCOMPARE(t.names(), names);

    QCOMPARE(shown.count, 1);
    QAccessibleInterface *iface = accessible(line);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Notification);
    // An undo tells what it did in the status line; a job and a
    // measurement end with «Готово».
    QString said =
        QStringLiteral("Состояние: ") +
        (work == Work::Undo ? QStringLiteral("Отменено: 2 файл(-ов)") : QStringLiteral("Готово")) +
        QStringLiteral(". Сводка: ") + form->Label3->text();
    // After a job the summary line's description tells what it renamed.
    if (const QString done = form->Label3->accessibleDescription().simplified(); !done.isEmpty())
        said += QStringLiteral(". ") + done;
    if (!more.isEmpty())
        said += QStringLiteral(". ") + more;
    if (work == Work::Job)
        QVERIFY(said.contains(QStringLiteral("Переименовано: 2 файл(-ов)")));
    QCOMPARE(iface->text(QAccessible::Name), said);

    // Shown, it has no size to paint or to add to the outline, and it goes
    // again by itself.
    QVERIFY(line->isVisible());
    QVERIFY(line->size().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 10000);

    // The same result again is news again, even while the line still shows.
    form->announce(said);
    form->announce(said);
    QCOMPARE(shown.count, 3);
}

// The list that gets the focus has a current row, which a reader is told
// about; a list that had none starts at its first row, unselected.
void TestAccessibility::fileListTellsItsCurrentRow()
{
    TempFolder t;
    showIn(t, {"b.txt", "a.txt"}, QStringLiteral("txt"), QStringLiteral("Photo"));
    QVERIFY(!form->File1->currentIndex().isValid());
    form->Text2->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Text2);
    QTest::keyClick(form->Text2, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), form->File1);
    QTRY_COMPARE(form->File1->currentIndex().row(), 0);
    QVERIFY(form->File1->selectionModel()->selectedIndexes().isEmpty());
    QAccessibleInterface *list = accessible(form->File1);
    QAccessibleInterface *row = list->focusChild();
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("a.txt"));
    QTest::keyClick(form->File1, Qt::Key_Down);
    QCOMPARE(list->focusChild()->text(QAccessible::Name), QStringLiteral("b.txt"));
}

void TestAccessibility::fileRowsSayThePreviewInWords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("description");

    QTest::newRow("new name") << QByteArray("a.jpg") << "jpg"
                              << "Photo"
                              << "→ Photo0.jpg"
                              << "станет Photo0.jpg";
    QTest::newRow("an arrow inside the new name stays") << QByteArray("a.txt") << "txt"
                                                        << "x→"
                                                        << "→ x→0.txt"
                                                        << "станет x→0.txt";
    QTest::newRow("name kept, no arrow to say") << QByteArray("A.TXT") << "TXT"
                                                << "upper%0"
                                                << "имя не изменится"
                                                << "имя не изменится";
}

// The row of a file, as a reader finds it in the list, says what the job
// would make of it in words; the tooltip keeps its arrow.
void TestAccessibility::fileRowsSayThePreviewInWords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, extension);
    QFETCH(QString, templ);
    QFETCH(QString, toolTip);
    QFETCH(QString, description);

    TempFolder t;
    showIn(t, {file}, extension, templ);
    QCOMPARE(form->File1->listCount(), 1);
    QAccessibleInterface *list = accessible(form->File1);
    QVERIFY(list);
    QAccessibleInterface *row = nullptr;
    for (int i = 0; i < list->childCount() && !row; ++i) {
        if (list->child(i)->text(QAccessible::Name) == QString::fromUtf8(file))
            row = list->child(i);
    }
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Description), description);
    QCOMPARE(form->File1->model()->index(0, 0).data(Qt::ToolTipRole).toString(), toolTip);
}

void TestAccessibility::fileMenuByKeyboard_data()
{
    QTest::addColumn<bool>("menuKey"); // the Menu key, or Shift+F10
    QTest::addColumn<bool>("undoReady");
    QTest::addColumn<QString>("said");

    QTest::newRow("Shift+F10, nothing to undo here")
        << false << false << "Нечего отменять: недоступно";
    QTest::newRow("Menu key, nothing to undo here")
        << true << false << "Нечего отменять: недоступно";
    QTest::newRow("Shift+F10 after a job")
        << false << true
        << "Отменить: переименование 3 файл(-ов): Вернуть прежние имена: 3 файл(-ов) в папке ";
}

// Shift+F10 and the Menu key open the file list's menu at the current row;
// the undo item's reason shows beside it and is spoken, even while the item
// is disabled and cannot be reached.
void TestAccessibility::fileMenuByKeyboard()
{
    QFETCH(bool, menuKey);
    QFETCH(bool, undoReady);
    QFETCH(QString, said);

    // No job of an earlier test's folder in the menu (the suite's own state
    // folder).
    QVERIFY(QDir(QString::fromUtf8(tarsiko::RenameJournal::defaultFolder() + "/jobs"))
                .removeRecursively());
    TempFolder t;
    showIn(t, {"a.txt", "b.txt", "c.txt"}, QStringLiteral("txt"), QStringLiteral("Photo"));
    if (undoReady) {
        form->Text2->setFocus();
        QTest::keyClick(form->Text2, Qt::Key_Return);
        QCOMPARE(t.names(), QByteArrayList({"Photo0.txt", "Photo1.txt", "Photo2.txt"}));
    }
    QCOMPARE(form->undoAction()->isEnabled(), undoReady);
    form->File1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->File1);
    form->File1->setCurrentIndex(form->File1->model()->index(2, 0));
    const QRect row = form->File1->visualRect(form->File1->currentIndex());

    if (menuKey) {
        // What the window system sends for the Menu key.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1));
        QApplication::sendEvent(form->File1, &event);
    } else {
        QTest::keyClick(form->File1, Qt::Key_F10, Qt::ShiftModifier);
    }
    QMenu *menu = form->fileMenu();
    QTRY_VERIFY(menu->isVisible());
    const QPoint at = form->File1->viewport()->mapToGlobal(row.bottomLeft());
    QVERIFY2(std::abs(menu->y() - at.y()) <= 2 && menu->x() >= at.x() &&
                 menu->x() <= at.x() + row.height(),
             qPrintable(QStringLiteral("menu at %1,%2, row at %3,%4")
                            .arg(menu->x())
                            .arg(menu->y())
                            .arg(at.x())
                            .arg(at.y())));
    const QString reason = form->undoAction()->toolTip();
    QVERIFY(!reason.isEmpty());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), reason);
    auto *line = form->findChild<QLabel *>(QStringLiteral("Announcement"));
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith(said), qPrintable(line->text()));
    QVERIFY(line->text().endsWith(undoReady ? reason : said));

    // A reader that goes through the menu finds the reason on the item too.
    QAccessibleInterface *menuFace = accessible(menu);
    QVERIFY(menuFace);
    QAccessibleInterface *item = nullptr, *preview = nullptr;
    for (int i = 0; i < menuFace->childCount(); ++i) {
        if (menuFace->child(i)->object() == form->undoAction())
            item = menuFace->child(i);
        if (menuFace->child(i)->object() == form->previewAction())
            preview = menuFace->child(i);
    }
    // The preview item is always at hand.
    QVERIFY(preview);
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Показать все новые имена"));
    QVERIFY(!preview->state().disabled);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::MenuItem);
    QCOMPARE(item->text(QAccessible::Name),
             undoReady ? QStringLiteral("Отменить: переименование 3 файл(-ов)")
                       : QStringLiteral("Нечего отменять"));
    QCOMPARE(item->text(QAccessible::Description), reason);
    QCOMPARE(item->state().disabled, !undoReady);
    QCOMPARE(item->parent()->object(), menu);
    if (undoReady) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTRY_VERIFY(item->state().focused);
    }
    menu->close();
}

// Ctrl+F1 shows the current row's preview, as the mouse would.
void TestAccessibility::previewByKeyboard()
{
    TempFolder t;
    showIn(t, {"a.txt", "b.txt"}, QStringLiteral("txt"), QStringLiteral("Photo"));
    form->File1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->File1);
    form->File1->setCurrentIndex(form->File1->model()->index(1, 0));
    QVERIFY(!QToolTip::isVisible());
    QTest::keyClick(form->File1, Qt::Key_F1, Qt::ControlModifier);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("→ Photo1.txt"));
    QCOMPARE(t.names(), QByteArrayList({"a.txt", "b.txt"})); // shown, nothing done
}

void TestAccessibility::aboutPicturesHaveOneName()
{
    ScriptedAbout::setSlideDuration(0);
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(box);
    QAccessibleInterface *picture = accessible(box->Description);
    QVERIFY(picture);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    // Named for what it is, not for what one may see in it.
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("рисунок из символов"));
    QVERIFY(!picture->textInterface()); // nothing to read character by character
    QVERIFY(!accessible(box->picIcon)->text(QAccessible::Name).isEmpty());
    box->cmdOK_Click();
    QTRY_VERIFY(!frmAbout::instance());
    ScriptedAbout::setSlideDuration(-1);
}

// The e-mail address is heard as a link, and pressing it opens the mail
// program as a click does.
void TestAccessibility::aboutAddressIsALink()
{
    ScriptedAbout::setSlideDuration(0);
    QStringList opened;
    ScriptedAbout::setMailOpener([&](const QString &url) { opened.append(url); });
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(box);
    QAccessibleInterface *link = accessible(box->Label2);
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), box->Label2->text());
    QVERIFY(link->state().linked);
    QVERIFY(link->state().focusable);
    QAccessibleActionInterface *actions = link->actionInterface();
    QVERIFY(actions);
    for (const QString &action :
         {QAccessibleActionInterface::pressAction(), QStringLiteral("jump")}) {
        QVERIFY2(actions->actionNames().contains(action), qPrintable(action));
        actions->doAction(action);
    }
    QCOMPARE(opened, QStringList(2, QStringLiteral("mailto:") + box->Label2->text()));
    QVERIFY(box->isVisible());
    box->cmdOK_Click();
    QTRY_VERIFY(!frmAbout::instance());
    ScriptedAbout::setMailOpener({});
    ScriptedAbout::setSlideDuration(-1);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
