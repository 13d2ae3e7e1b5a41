// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// What a screen reader hears for each control of the main window, read through
// Qt's accessibility interface of the real window.

#include "about/about_widgets.h"
#include "about/frm_about.h"
#include "app/design.h"
#include "app/form1.h"
#include "browse/dir_list.h"
#include "browse/drive_list.h"
#include "browse/file_list.h"
#include "temp_folder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    void cleanup() { form.reset(); }

    void names_data();
    void names();
    void everyControlIsNamed();
    void liveLinesAnnounceTheirText_data();
    void liveLinesAnnounceTheirText();
    void textBoxesAreLabelledByTheirCaptions();
    void driveListGivesTheDriveAsItsValue();
    void rolesOfTheWindowAndItsLines();
    void textBoxesAreReadWhole_data();
    void textBoxesAreReadWhole();
    void folderEntriesCarryTheirPaths();
    void resultIsAnnouncedWhereTheFocusIs();
    void aboutPicturesHaveOneName();

private:
    QWidget *control(const QString &name) const
    {
        return form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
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
    QVERIFY(!dir->setPathBytes(t.pathOf("снимки")));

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
    QVERIFY(!dir->setPathBytes(t.pathOf("снимки/2024")));
    QCOMPARE(list->text(QAccessible::Description), t.pathText() + QStringLiteral("/снимки/2024"));
}

// After a job and after a measurement the control that has the focus carries
// the status and summary lines as its description (the change a screen reader
// presents for the focused control); moving the focus gives it its own back.
void TestAccessibility::resultIsAnnouncedWhereTheFocusIs()
{
    TempFolder t;
    for (const char *n : {"b.txt", "a.txt", "c.dat"})
        QVERIFY(t.create(n, "12345"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    (void)form->Dir1->setPath(t.pathText());
    QCOMPARE(form->Dir1->path(), t.pathText()); // the job renames only here
    form->Text1->setText(QStringLiteral("txt"));
    form->Text2->setText(QStringLiteral("Photo"));
    form->Text2->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Text2);
    QAccessibleInterface *box = accessible(form->Text2);
    const QString ownDescription = box->text(QAccessible::Description);
    QCOMPARE(ownDescription, form->Text2->toolTip());

    QTest::keyClick(form->Text2, Qt::Key_Return);
    QCOMPARE(t.names(), QByteArrayList({"Photo0.txt", "Photo1.txt", "c.dat"}));
    QVERIFY(form->Label3->text().contains(QStringLiteral("2")));
    QCOMPARE(box->text(QAccessible::Description),
             QStringLiteral("Состояние: Готово. Сводка: ") + form->Label3->text());

    // A measurement ends the same way, on the control the user clicked.
    form->Check4->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Check4);
    QCOMPARE(box->text(QAccessible::Description), ownDescription);
    form->Check4->setChecked(true);
    QVERIFY(form->Label3->text().contains(QStringLiteral("байт")));
    QCOMPARE(accessible(form->Check4)->text(QAccessible::Description),
             QStringLiteral("Состояние: Готово. Сводка: ") + form->Label3->text());
    form->Command3->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->Command3);
    QCOMPARE(accessible(form->Check4)->text(QAccessible::Description), QString());
}

void TestAccessibility::aboutPicturesHaveOneName()
{
    frmAbout::setSlideDuration(0);
    frmAbout::showInstance();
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
    frmAbout::setSlideDuration(-1);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
