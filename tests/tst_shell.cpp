// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Start-up and shutdown of the main window against a real settings file.
#include "core/app/design.h"
#include "temp_folder.h"
#include "ui/chrome/focus_marker.h"
#include "ui/design_font.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void designControls();
    void designTexts_data();
    void designTexts();
    void emptyStoreStartsWithDefaults();
    void settingsComeBackNextRun();
    void clearRememberRemovesFolder();
    void closeWhileMinimisedKeepsPosition();
    void emptyExtensionStaysEmpty();
    void badLeftSkipsOnlyLeft();
    void storedDesignExtensionStillFilters();
    void escapeDoesNotClose();
    void startsFocusedOnTheFirstControl();
    void focusIsVisible_data();
    void focusIsVisible();
    void focusMarkDotsAlternate_data();
    void focusMarkDotsAlternate();

private:
    // Writes a settings file for the next window to read.
    void store(const QString &key, const QString &value);
    QSettings stored() const { return QSettings(configFile(), QSettings::NativeFormat); }
    QString configFile() const { return home_->path() + "/Tarsiko/Tarsiko.conf"; }
    std::unique_ptr<Form1> load();

    std::unique_ptr<QTemporaryDir> home_;
};

void TestShell::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path()));
}

void TestShell::store(const QString &key, const QString &value)
{
    QSettings s(configFile(), QSettings::NativeFormat);
    s.setValue(key, value);
}

std::unique_ptr<Form1> TestShell::load()
{
    auto w = std::make_unique<Form1>();
    w->Form_Load();
    return w;
}

void TestShell::designControls()
{
    Form1 w;
    QCOMPARE(w.windowTitle(), QString("Tarsiko"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.size(), QSize(602, 341));
    for (const auto &c : tarsiko::design::mainWindowControls()) {
        auto *widget = w.findChild<QWidget *>(c.name);
        QVERIFY2(widget, c.name);
        const QRect designed = tarsiko::design::toPixels(c);
        if (widget == w.Label1 || widget == w.Label2) {
            // Sized to its text, within the room beside it.
            QCOMPARE(widget->pos(), designed.topLeft());
            QVERIFY(widget->width() >= designed.width());
            QVERIFY(widget->width() <= tarsiko::captionRoom(c));
        } else {
            QCOMPARE(widget->geometry(), designed);
        }
        QCOMPARE(widget->toolTip(), QString::fromUtf8(c.toolTip));
    }
    QCOMPARE(w.Text2->text(), QString("FileNameX"));
    QCOMPARE(w.Check1->text(), QString("Запоминать предыдущую папку"));
    QVERIFY(!w.ProgressBar1->isTextVisible());
    // Every caption fits its control with the font the window chose.
    QVERIFY(tarsiko::designTextsFit(w.font()));

    // The keyboard walks the controls in the designed order.
    const QList<QWidget *> expected{w.File1,    w.Drive1,   w.Dir1,     w.Text1,  w.Text2,
                                    w.Command3, w.Command4, w.Command2, w.Check1, w.Check2,
                                    w.Command1, w.Command5, w.Check4};
    // Walk the focus chain once round, keeping the window's own controls
    // (a list's viewport is part of its list).
    QList<QWidget *> chain;
    QWidget *at = expected.first();
    do {
        if (at->parentWidget() == &w && at->focusPolicy() != Qt::NoFocus)
            chain << at;
        at = at->nextInFocusChain();
    } while (at != expected.first());
    QCOMPARE(chain, expected);
}

void TestShell::designTexts_data()
{
    // The texts and tooltips as the layout gives them, written out here
    // rather than taken from the layout table, so a slip there shows.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    const auto row = [](const char *name, const char *text, const char *tip = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text)
                            << QString::fromUtf8(tip);
    };
    row("Check4", "Измерять размер файлов");
    row("Check2", "Показать скрытые");
    row("Check1", "Запоминать предыдущую папку");
    row("Command2", "Переименовать все");
    row("Command4", "About и Help");
    row("Command3", "Выход");
    // The picture buttons have no tips: their names say what they show.
    row("Command1", "");
    row("Command5", "");
    row("Text2", "FileNameX", "X - номер по порядку от 0 и т. д.");
    row("Text1", "txt", "* - любое расширение");
    row("Label4", "");
    row("Label3", "Label3");
    row("Label2", "Переименовать в:");
    row("Label1", "Расширение:");
}

void TestShell::designTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    Form1 w; // as designed, before the load replaces anything
    auto *widget = w.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(widget);
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->toolTip(), toolTip);
}

void TestShell::emptyStoreStartsWithDefaults()
{
    auto w = load();
    QCOMPARE(w->pos(), QPoint(0, 0)); // left and top of 1 twip
    QCOMPARE(w->Dir1->path(), QString("/"));
    QVERIFY(!w->Check1->isChecked());
    QVERIFY(!w->Check2->isChecked());
    QVERIFY(!w->Check4->isChecked());
    QCOMPARE(w->Text1->text(), QString("*"));
    QCOMPARE(w->File1->pattern(), QString("*.*"));
    QCOMPARE(w->SizeUnits[0], QString(" байт "));
    QCOMPARE(w->SizeUnits[3], QString(" Гбайт "));
    QCOMPARE(w->Label3->text(), QString("%1 файл(-ов) *.*").arg(w->File1->listCount()));
    QCOMPARE(w->Label4->text(), QString("Готово"));
    QCOMPARE(w->ProgressBar1->value(), 0);
}

void TestShell::settingsComeBackNextRun()
{
    TempFolder folder;
    QVERIFY(folder.create("a.jpg", "1") && folder.create("b.jpg", "22") && folder.create("c.txt"));
    {
        auto w = load();
        w->move(300, 150);
        QVERIFY(!w->Dir1->setPath(folder.pathText()));
        w->Check1->setChecked(true);
        w->Check2->setChecked(true);
        w->Check4->setChecked(true);
        w->Text1->setText("jpg");
        w->Command3->click();
    }
    QCOMPARE(stored().value("position/left").toString(), QString("4500"));
    QCOMPARE(stored().value("position/top").toString(), QString("2250"));
    QCOMPARE(stored().value("directory/check").toString(), QString("1"));
    QCOMPARE(stored().value("hidden/value").toString(), QString("1"));
    QCOMPARE(stored().value("fail/value").toString(), QString("1"));
    QCOMPARE(stored().value("type/value").toString(), QString("jpg"));

    auto w = load();
    QCOMPARE(w->pos(), QPoint(300, 150));
    QCOMPARE(w->Dir1->path(), folder.pathText());
    QVERIFY(w->Check1->isChecked() && w->Check2->isChecked() && w->Check4->isChecked());
    QCOMPARE(w->Text1->text(), QString("jpg"));
    QCOMPARE(w->File1->listCount(), 2);
    QVERIFY2(w->Label3->text().endsWith(" в 2 файлах(-е) *.jpg"), qPrintable(w->Label3->text()));
}

void TestShell::clearRememberRemovesFolder()
{
    TempFolder folder;
    store("directory/check", "1");
    store("directory/value", folder.pathText());
    {
        auto w = load();
        QCOMPARE(w->Dir1->path(), folder.pathText());
        w->Check1->setChecked(false);
        w->close();
    }
    QVERIFY(!stored().childGroups().contains("directory"));
    QVERIFY(!stored().childGroups().contains("hidden"));
    QVERIFY(!stored().childGroups().contains("fail"));
    QCOMPARE(load()->Dir1->path(), QString("/"));
}

void TestShell::closeWhileMinimisedKeepsPosition()
{
    store("position/left", "1500");
    store("position/top", "750");
    {
        auto w = load();
        QCOMPARE(w->pos(), QPoint(100, 50));
        w->move(10, 10);
        w->setWindowState(Qt::WindowMinimized);
        w->Text1->setText("png");
        w->close();
    }
    QCOMPARE(stored().value("position/left").toString(), QString("1500"));
    QCOMPARE(stored().value("position/top").toString(), QString("750"));
    QCOMPARE(stored().value("type/value").toString(), QString("png"));
}

void TestShell::emptyExtensionStaysEmpty()
{
    TempFolder folder;
    QVERIFY(folder.create("README") && folder.create("a.txt"));
    store("directory/check", "1");
    store("directory/value", folder.pathText());
    {
        auto w = load();
        w->Text1->clear();
        w->close();
    }
    QCOMPARE(stored().value("type/value", "missing").toString(), QString());
    auto w = load();
    QCOMPARE(w->Text1->text(), QString());
    // "*." alone lists the names without an extension.
    QCOMPARE(w->File1->listCount(), 1);
    QCOMPARE(w->File1->list(0), QString("README"));
    QCOMPARE(w->Label3->text(), QString("1 файл(-ов) *."));
}

void TestShell::badLeftSkipsOnlyLeft()
{
    Form1 fresh;
    const int defaultX = fresh.x();
    store("position/left", "left of the screen");
    store("position/top", "1500");
    store("hidden/value", "maybe");
    auto w = load();
    QCOMPARE(w->pos(), QPoint(defaultX, 100));
    QVERIFY(!w->Check2->isChecked());
}

void TestShell::storedDesignExtensionStillFilters()
{
    TempFolder folder;
    QVERIFY(folder.create("a.txt") && folder.create("b.jpg") && folder.create("c.TXT"));
    store("directory/check", "1");
    store("directory/value", folder.pathText());
    store("type/value", "txt"); // the design text: the box does not change
    auto w = load();
    QCOMPARE(w->File1->pattern(), QString("*.txt"));
    QCOMPARE(w->File1->listCount(), 2);
    QCOMPARE(w->Label3->text(), QString("2 файл(-ов) *.txt"));
}

void TestShell::escapeDoesNotClose()
{
    auto w = load();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::keyClick(w->Text2, Qt::Key_Escape);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(!QFile::exists(configFile())); // nothing unloaded, nothing saved
}

void TestShell::startsFocusedOnTheFirstControl()
{
    auto w = load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->File1));
}

void TestShell::focusIsVisible_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("other"); // where the focus is for the comparison
    for (const char *name : {"Command3", "Command4", "Command2", "Command1", "Command5"})
        QTest::newRow(name) << name << "Text2";
    for (const char *name :
         {"File1", "Drive1", "Dir1", "Text1", "Text2", "Check1", "Check2", "Check4"})
        QTest::newRow(name) << name << "Command3";
}

void TestShell::focusIsVisible()
{
    QFETCH(QString, control);
    QFETCH(QString, other);
    auto w = load();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *c = w->findChild<QWidget *>(control);
    auto *o = w->findChild<QWidget *>(other);
    QVERIFY(c && o);
    // The control and the pixel round it as the window shows them, with and
    // without the focus.
    const auto look = [&](QWidget *focus) -> QImage {
        focus->setFocus(Qt::TabFocusReason);
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; });
        QCoreApplication::processEvents();
        return w->grab(c->geometry().adjusted(-1, -1, 1, 1)).toImage();
    };
    const QImage unfocused = look(o);
    QCOMPARE(QApplication::focusWidget(), o);
    const QImage focused = look(c);
    QCOMPARE(QApplication::focusWidget(), c);
    QVERIFY2(focused != unfocused, qPrintable(control + " looks the same with the focus"));
    // The marks go with the focus and leave nothing behind.
    const QImage again = look(o);
    QCOMPARE(again, unfocused);
}

void TestShell::focusMarkDotsAlternate_data()
{
    QTest::addColumn<QSize>("size");
    // Even and odd sides: each edge starts on the dot its corner needs.
    QTest::newRow("even by even") << QSize(40, 30);
    QTest::newRow("odd by even") << QSize(41, 30);
    QTest::newRow("even by odd") << QSize(40, 31);
    QTest::newRow("odd by odd") << QSize(41, 31);
    QTest::newRow("taller than wide") << QSize(13, 70);
    // The sides are laid in runs of rows: the dots go on across each join.
    QTest::newRow("sides of several runs") << QSize(21, 171);
    QTest::newRow("the smallest marked")
        << QSize(2 * tarsiko::FocusMarker::inset + 2, 2 * tarsiko::FocusMarker::inset + 3);
}

void TestShell::focusMarkDotsAlternate()
{
    QFETCH(QSize, size);
    QWidget window;
    window.resize(size.width() + 40, size.height() + 40);
    auto *control = new QLineEdit(&window);
    control->setGeometry(QRect(QPoint(20, 20), size));
    auto *marker = new tarsiko::FocusMarker(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(marker->isVisible());
    QCOMPARE(marker->marked(), control);
    QCoreApplication::processEvents();

    const QRect r = marker->geometry();
    const QImage shown = window.grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), r.size());
    const QRgb dark = window.palette().color(QPalette::WindowText).rgb();
    const QRgb light = window.palette().color(QPalette::Base).rgb();
    // Along all four edges, dark where x + y is even, light where it is odd.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (x != 0 && y != 0 && x != shown.width() - 1 && y != shown.height() - 1)
                continue;
            const QRgb want = (x + y) % 2 ? light : dark;
            if (shown.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("dot %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)
                                     .arg(want, 8, 16)));
        }
    }
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
