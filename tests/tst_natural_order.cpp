// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "browse/natural_order.h"

#include <QTest>

#include <clocale>

using namespace tarsiko;

class TestNaturalOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void sameUnderEveryLocale();
    void namesThatAreNotUtf8();
    void tieBreakIsByBytes();
    void byteKeysKeepTheOrder();
};

void TestNaturalOrder::order_data()
{
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *tag, std::initializer_list<const char *> names) {
        QStringList l;
        for (const char *n : names)
            l << QString::fromUtf8(n);
        QTest::newRow(tag) << l;
    };
    row("numbers by value",
        {"Photo1.jpg", "Photo2.jpg", "Photo10.jpg", "Photo11.jpg", "Photo100.jpg"});
    row("letter case ignored", {"a.txt", "B.txt", "c.txt", "D.txt"});
    row("leading zeros count as the same number", {"x1", "x02", "x3", "x010"});
    row("number runs within names", {"v1.2.txt", "v1.10.txt", "v2.1.txt", "v10.0.txt"});
    row("shorter name first", {"a", "a.txt", "a0", "a1", "ab"});
    row("numbers before letters", {"1", "9", "10", "a", "b"});
    row("Cyrillic by letter, case ignored", {"альфа", "Бета", "гамма", "Дельта"});
    row("long numbers",
        {"n99999999999999999998", "n99999999999999999999", "n100000000000000000000"});
    row("zero before one", {"f0", "f1"});
    row("long shared beginning, differing far past it",
        {"IMG_2024_holiday_seaside_part1_take1.jpg", "IMG_2024_holiday_seaside_part1_take2.jpg",
         "IMG_2024_holiday_seaside_part1_take10.jpg", "IMG_2024_holiday_seaside_part2_take1.jpg"});
    row("names ending inside the compared part",
        {"common", "common.a", "common.ab", "common.abcdefgh", "common.abcdefghi", "common1"});
    row("Cyrillic before Latin", {"ж1.txt", "ж2.txt", "Ж10.txt", "a.txt", "z.txt"});
    row("yo beside ye, either case", {"Ёж", "ёлка", "елки", "ель", "Ель2", "яблоко"});
    row("ye before yo when the names are otherwise alike", {"елка", "ёлка", "Ёлка1"});
    row("accented Latin beside its base letter", {"eclair", "Éclair", "éclair2", "ecole", "zebra"});
    row("sharp s as ss", {"strasse", "straße", "strasse2", "strasze"});
    row("mixed scripts: Cyrillic, Latin, Greek", {"документ", "document", "έγγραφο"});
    row("numbers in Cyrillic names", {"Фото1.jpg", "фото2.jpg", "Фото10.jpg", "фото100.jpg"});
    row("digit runs of 253 and 254 digits", {(std::string("r") + std::string(253, '9')).c_str(),
                                             (std::string("r1") + std::string(253, '0')).c_str()});
}

void TestNaturalOrder::order()
{
    QFETCH(QStringList, expected);
    // Reverse, then rotate: the sort gets the names out of order either way.
    std::vector<QString> names(expected.rbegin(), expected.rend());
    std::rotate(names.begin(), names.begin() + names.size() / 2, names.end());
    sortNaturally(
        names, [](const QString &s) -> QStringView { return s; },
        [](const QString &s) { return s.toUtf8(); });
    QCOMPARE(QStringList(names.begin(), names.end()), expected);
    for (qsizetype i = 1; i < expected.size(); ++i)
        QVERIFY2(naturalCompare(expected[i - 1], expected[i]) < 0, qPrintable(expected[i]));
}

void TestNaturalOrder::sameUnderEveryLocale()
{
    // The whole run is also repeated by CTest with LC_ALL and LANG set to
    // each of these, which is what the collation library reads for its own
    // default; here the process locale changes under one run.
    const QStringList expected = {
        QStringLiteral("ёж1"),    QStringLiteral("Ёж2"),     QStringLiteral("ёж10"),
        QStringLiteral("ель"),    QStringLiteral("яблоко"),  QStringLiteral("a1"),
        QStringLiteral("a2"),     QStringLiteral("A10"),     QStringLiteral("eclair"),
        QStringLiteral("Éclair"), QStringLiteral("strasse"), QStringLiteral("straße"),
        QStringLiteral("zebra"),
    };
    for (const char *loc : {"C", "C.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8"}) {
        // A locale this system lacks leaves the last one set; the run still
        // checks that the order is not taken from it.
        std::setlocale(LC_ALL, loc);
        QLocale::setDefault(QLocale(QString::fromLatin1(loc)));
        std::vector<QString> names(expected.rbegin(), expected.rend());
        std::rotate(names.begin(), names.begin() + 5, names.end());
        sortNaturally(
            names, [](const QString &s) -> QStringView { return s; },
            [](const QString &s) { return s.toUtf8(); });
        QCOMPARE(QStringList(names.begin(), names.end()), expected);
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

void TestNaturalOrder::namesThatAreNotUtf8()
{
    // As the lists sort them: by the text shown (each bad byte a replacement
    // character, which sorts after every letter), then by the bytes.
    std::vector<QByteArray> names = {"caf\xff",
                                     "cafz",
                                     "caf\xe9",
                                     "caf\xc3\xa9",
                                     "cafe",
                                     "caf\xe9"
                                     "2",
                                     "caf\xe9"
                                     "10",
                                     "\xd0\xb6"};
    sortNaturally(
        names, [](const QByteArray &b) { return QString::fromUtf8(b); },
        [](const QByteArray &b) -> const QByteArray & { return b; });
    const std::vector<QByteArray> expected = {"\xd0\xb6",
                                              "cafe",
                                              "caf\xc3\xa9",
                                              "cafz",
                                              "caf\xe9",
                                              "caf\xff",
                                              "caf\xe9"
                                              "2",
                                              "caf\xe9"
                                              "10"};
    QCOMPARE(names, expected);
}

void TestNaturalOrder::tieBreakIsByBytes()
{
    // Names equal but for case or leading zeros still have one fixed order.
    std::vector<QByteArray> names = {"a.txt", "x007", "A.txt", "x7", "x07"};
    sortNaturally(
        names, [](const QByteArray &b) { return QString::fromUtf8(b); },
        [](const QByteArray &b) -> const QByteArray & { return b; });
    const std::vector<QByteArray> expected = {"A.txt", "a.txt", "x007", "x07", "x7"};
    QCOMPARE(names, expected);
    QVERIFY(naturalCompare(u"A.txt", u"a.txt") < 0);
    QVERIFY(naturalCompare(u"a.txt", u"A.txt") > 0);
    QCOMPARE(naturalCompare(u"same", u"same"), 0);
}

void TestNaturalOrder::byteKeysKeepTheOrder()
{
    // The compact keys the sort compares must order every pair of texts as
    // the code-point keys do.
    const QString texts[] = {
        QStringLiteral("a"),
        QStringLiteral("A1"),
        QStringLiteral("a01b"),
        QStringLiteral("a\u00e9"),
        QStringLiteral("a\u07ff"),
        QStringLiteral("a\u0800"),
        QStringLiteral("a\uffff"),
        QString::fromUcs4(U"a\U0001F600"),
        QString::fromUcs4(U"a\U0010FFFF"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("x"), // unpaired surrogate
        QStringLiteral("a") + QChar(0xDFFF),
        QStringLiteral("\u0416"),
        QStringLiteral("\u0436"),
        QStringLiteral("x") + QString(255, u'7'),
        QStringLiteral("x") + QString(256, u'1'),
        QStringLiteral("x") + QString(300, u'1'),
        QStringLiteral("x") + QString(300, u'1') + QStringLiteral("y"),
        QStringLiteral("x9"),
        QStringLiteral("x0"),
        QStringLiteral(""),
    };
    const auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            std::string ka, kb;
            appendNaturalKeyBytes(a, ka);
            appendNaturalKeyBytes(b, kb);
            QVERIFY2(sign(ka.compare(kb)) == sign(naturalKey(a).compare(naturalKey(b))),
                     qPrintable(a.left(12) + QStringLiteral(" / ") + b.left(12)));
        }
    }
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "tst_natural_order.moc"
