// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The menus Qt draws itself speak Russian under any locale; CTest runs this
// suite again under LANG=C and LANG=en_US.UTF-8.
#include "ui/qt_translation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class TestQtTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineEditMenu_data();
    void lineEditMenu();
    void noEnglishLeft();

private:
    // The texts of a line edit's own context menu, separators left out and
    // each without its shortcut.
    static QStringList menuTexts();
};

void TestQtTranslation::initTestCase()
{
    QVERIFY2(tarsiko::installQtTranslation(*qApp),
             "Qt's Russian catalogue qtbase_ru.qm is missing (Debian: qt6-translations-l10n)");
}

QStringList TestQtTranslation::menuTexts()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("IMG_2041"));
    edit.selectAll();
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

void TestQtTranslation::lineEditMenu_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("undo") << 0 << QStringLiteral("&Отменить действие");
    QTest::newRow("redo") << 1 << QStringLiteral("&Повторить действие");
    QTest::newRow("cut") << 2 << QStringLiteral("&Вырезать");
    QTest::newRow("copy") << 3 << QStringLiteral("&Копировать");
    QTest::newRow("paste") << 4 << QStringLiteral("В&ставить");
    QTest::newRow("delete") << 5 << QStringLiteral("Удалить");
    QTest::newRow("select all") << 6 << QStringLiteral("Выделить всё");
}

void TestQtTranslation::lineEditMenu()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    const QStringList texts = menuTexts();
    QVERIFY2(position < texts.size(), qPrintable(texts.join(QLatin1String(" | "))));
    QCOMPARE(texts.at(position), text);
}

// Whatever a later Qt adds to the menu is translated too.
void TestQtTranslation::noEnglishLeft()
{
    const QStringList texts = menuTexts();
    QVERIFY(!texts.isEmpty());
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const QString &text : texts)
        QVERIFY2(!text.contains(latin), qPrintable(text));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qt_translation.moc"
