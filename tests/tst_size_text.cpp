// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The summary line's number text, the scaling of a total and the decimal
// separator taken from the user's locale.
#include "core/measure/size_text.h"

#include <QTest>

#include <array>

using namespace tarsiko;

namespace {
const std::array<QString, 4> units = {QStringLiteral(" байт "), QStringLiteral(" Кбайт "),
                                      QStringLiteral(" Мбайт "), QStringLiteral(" Гбайт ")};
}

class TestSizeText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryLine_data();
    void summaryLine();
    void numberText_data();
    void numberText();
    void countLine();
    void separatorFromEnvironment_data();
    void separatorFromEnvironment();
};

void TestSizeText::summaryLine_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("line"); // under a comma

    const auto row = [](const char *name, double bytes, int unit, const char *line) {
        QTest::newRow(name) << bytes << unit << QString::fromUtf8(line);
    };
    row("nothing", 0, 0, "0 байт в 3 файлах(-е) *.txt");
    row("999 stays in bytes", 999, 0, "999 байт в 3 файлах(-е) *.txt");
    row("1000 is already kilobytes", 1000, 1, "0,9765 Кбайт в 3 файлах(-е) *.txt");
    row("1023 cut, not rounded", 1023, 1, "0,999 Кбайт в 3 файлах(-е) *.txt");
    row("1024 is one whole kilobyte", 1024, 1, "1 Кбайт в 3 файлах(-е) *.txt");
    row("1536", 1536, 1, "1,5 Кбайт в 3 файлах(-е) *.txt");
    row("1 023 999 cut to six characters", 1023999, 1, "999,99 Кбайт в 3 файлах(-е) *.txt");
    row("1 024 000 reaches 1000 and is divided again", 1024000, 2,
        "0,9765 Мбайт в 3 файлах(-е) *.txt");
    row("1 048 576 is one megabyte", 1048576, 2, "1 Мбайт в 3 файлах(-е) *.txt");
    row("5 000 000", 5000000, 2, "4,7683 Мбайт в 3 файлах(-е) *.txt");
    row("3 000 000 000 keeps a seven-digit whole part", 3000000000.0, 3,
        "2,7939 Гбайт в 3 файлах(-е) *.txt");
    row("4.5 GiB, beyond 32 bits", 4831838208.0, 3, "4,5 Гбайт в 3 файлах(-е) *.txt");
    row("exactly 1000 GiB stays in gigabytes", 1073741824000.0, 3,
        "1000 Гбайт в 3 файлах(-е) *.txt");
    row("1 TiB stays in gigabytes", 1099511627776.0, 3, "1024 Гбайт в 3 файлах(-е) *.txt");
    row("5 TB, cut at the last unit too", 5e12, 3, "4656,6 Гбайт в 3 файлах(-е) *.txt");
}

void TestSizeText::summaryLine()
{
    QFETCH(double, bytes);
    QFETCH(int, unit);
    QFETCH(QString, line);

    const ScaledSize scaled = scaleSize(bytes);
    QCOMPARE(scaled.unit, unit);
    const QString &unitText = units[size_t(scaled.unit)];
    QCOMPARE(measuredSummaryLine(scaled.value, unitText, 3, QStringLiteral("txt"), u','), line);
    // The same digits with a point under an English locale.
    QString pointLine = line;
    pointLine.replace(u',', u'.');
    QCOMPARE(measuredSummaryLine(scaled.value, unitText, 3, QStringLiteral("txt"), u'.'),
             pointLine);
}

void TestSizeText::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole number has no separator") << 1024.0 << "1024";
    QTest::newRow("no trailing zeros") << 1234.5 << "1234,5";
    QTest::newRow("pure fraction") << 0.9765 << "0,9765";
    QTest::newRow("small fraction written out") << 0.00001 << "0,00001";
    QTest::newRow("15 significant digits hide binary noise") << (0.1 + 0.2) << "0,3";
    QTest::newRow("fraction rounded at the 15th digit") << (2.0 / 3.0) << "0,666666666666667";
    QTest::newRow("large whole number, no grouping or exponent")
        << 1234567890123456789.0 << "1234567890123460000";
    QTest::newRow("9 GiB in bytes") << 9663676416.0 << "9663676416";
}

void TestSizeText::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(tarsiko::numberText(value, u','), text);
}

void TestSizeText::countLine()
{
    QCOMPARE(countSummaryLine(12, QStringLiteral("txt")), QStringLiteral("12 файл(-ов) *.txt"));
    QCOMPARE(countSummaryLine(0, QString()), QStringLiteral("0 файл(-ов) *."));
    QCOMPARE(countSummaryLine(100000, QStringLiteral("*")), QStringLiteral("100000 файл(-ов) *.*"));
    QCOMPARE(measuredSummaryLine(0, units[0], 5000000000LL, QStringLiteral("jpg"), u','),
             QStringLiteral("0 байт в 5000000000 файлах(-е) *.jpg"));
}

void TestSizeText::separatorFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcNumeric");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("Russian LANG") << QByteArray() << QByteArray() << QByteArray("ru_RU.UTF-8")
                                  << QChar(u',');
    QTest::newRow("English LANG") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8")
                                  << QChar(u'.');
    QTest::newRow("C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8")
                             << QChar(u'.');
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QChar(u'.');
    QTest::newRow("LC_NUMERIC over LANG")
        << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("en_US.UTF-8") << QChar(u',');
    QTest::newRow("LC_ALL over LC_NUMERIC")
        << QByteArray("en_GB.UTF-8") << QByteArray("ru_RU.UTF-8") << QByteArray() << QChar(u'.');
    QTest::newRow("empty LC_ALL is not set")
        << QByteArray("") << QByteArray() << QByteArray("ru_RU.UTF-8") << QChar(u',');
}

void TestSizeText::separatorFromEnvironment()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcNumeric);
    QFETCH(QByteArray, lang);
    QFETCH(QChar, separator);
    QCOMPARE(decimalSeparatorFor(lcAll, lcNumeric, lang), separator);
}

QTEST_GUILESS_MAIN(TestSizeText)
#include "tst_size_text.moc"
