// What a screen reader hears for each control of the main window, read through
// Qt's accessibility interface of the real window.

#include "app/design.h"
#include "app/form1.h"
#include "browse/drive_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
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

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
