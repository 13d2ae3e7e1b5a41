// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/listing_order.h"
#include "core/folder/natural_order.h"
#include "core/process/parts.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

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
    void listingOrderAsTheRulesSay_data();
    void listingOrderAsTheRulesSay();
    void listingOrderSameOnAnyNumberOfThreads();
    void knownKeysLeaveTheOrderAsItIs_data();
    void knownKeysLeaveTheOrderAsItIs();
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

namespace {

// A folder's listing of `count` entries of every sort: numbered names, names
// equal but for letter case or leading zeros, Cyrillic, accents, names that
// are not UTF-8, hidden names, folders, links (every fifth of them to a
// folder) and entries of unknown kind, in a shuffled folder order.
FolderListing mixedListing(int count, unsigned seed)
{
    using Kind = DirEntry::Kind;
    std::mt19937 random(seed);
    const char *stems[] = {
        "IMG_",    "img_", "Photo", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", "caf\xc3\xa9", "caf\xe9",
        ".hidden", "x0",   "x"};
    const char *endings[] = {".jpg", ".JPG", ".txt", "", ".tar.gz"};
    std::vector<std::pair<QByteArray, Kind>> entries;
    std::set<QByteArray> taken; // a folder holds each name once
    while (entries.size() < size_t(count)) {
        const int i = int(entries.size());
        QByteArray name = stems[random() % std::size(stems)];
        name += QByteArray::number(i % 3 == 0 ? i : int(random() % 100000));
        name += endings[random() % std::size(endings)];
        if (!taken.insert(name).second)
            continue;
        const unsigned k = random() % 20;
        const Kind kind = k == 0   ? Kind::Folder
                          : k == 1 ? Kind::Link
                          : k == 2 ? Kind::Unknown
                                   : Kind::File;
        entries.emplace_back(name, kind);
    }
    std::shuffle(entries.begin(), entries.end(), random);
    FolderListing listing;
    std::uint64_t inode = 100;
    for (const auto &[name, kind] : entries)
        listing.append(name, kind, inode++);
    return listing;
}

bool linkToFolder(const FolderListing &listing, qsizetype i)
{
    return listing.inode(i) % 5 == 0;
}

} // namespace

void TestNaturalOrder::listingOrderAsTheRulesSay_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("everything") << QStringLiteral("*.*") << false;
    QTest::newRow("everything, hidden too") << QStringLiteral("*.*") << true;
    QTest::newRow("one extension, any case") << QStringLiteral("*.jpg") << false;
    QTest::newRow("a general pattern") << QStringLiteral("?mg_1*") << true;
}

void TestNaturalOrder::listingOrderAsTheRulesSay()
{
    // The rules written out plainly: filter, then sort by naturalCompare of
    // the text, equal texts by their bytes.
    QFETCH(QString, pattern);
    QFETCH(bool, hidden);
    const FolderListing listing = mixedListing(3000, 7);
    const WildcardPattern match(pattern);
    std::vector<std::uint32_t> expected;
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const DirEntry::Kind kind = listing.kind(i);
        const QByteArrayView name = listing.name(i);
        if (kind == DirEntry::Kind::Folder || (!hidden && name.startsWith('.')) ||
            !match.matches(QString::fromUtf8(name)))
            continue;
        if ((kind == DirEntry::Kind::Link || kind == DirEntry::Kind::Unknown) &&
            linkToFolder(listing, i))
            continue;
        expected.push_back(std::uint32_t(i));
    }
    std::sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c =
            naturalCompare(QString::fromUtf8(listing.name(a)), QString::fromUtf8(listing.name(b)));
        return c != 0 ? c < 0 : listing.name(a) < listing.name(b);
    });
    QVERIFY(expected.size() > 100);

    const auto mainThread = std::this_thread::get_id();
    std::set<qsizetype> asked;
    const std::vector<std::uint32_t> order = listedOrder(listing, match, hidden, [&](qsizetype i) {
        if (std::this_thread::get_id() != mainThread)
            qFatal("the look at an entry came from another thread");
        asked.insert(i);
        return linkToFolder(listing, i);
    });
    QCOMPARE(order, expected);
    // Only links and entries of unknown kind were looked at.
    QVERIFY(!asked.empty());
    for (const qsizetype i : asked)
        QVERIFY(listing.kind(i) == DirEntry::Kind::Link ||
                listing.kind(i) == DirEntry::Kind::Unknown);
}

void TestNaturalOrder::listingOrderSameOnAnyNumberOfThreads()
{
    // Enough entries for several parts, cut at other places by every count.
    const int count = int(itemsPerThread) * 5 + 123;
    const FolderListing listing = mixedListing(count, 11);
    const WildcardPattern match(QStringLiteral("*.*"));
    const auto mainThread = std::this_thread::get_id();
    int looks = 0;
    const auto isFolder = [&](qsizetype i) {
        if (std::this_thread::get_id() != mainThread)
            qFatal("the look at an entry came from another thread");
        ++looks;
        return linkToFolder(listing, i);
    };
    const std::vector<std::uint32_t> one = listedOrder(listing, match, true, isFolder, 1);
    const int looksOnOne = looks;
    QVERIFY(one.size() > size_t(count) / 2);
    for (const unsigned threads : {2u, 3u, 5u, 8u, 0u}) {
        looks = 0;
        QCOMPARE(listedOrder(listing, match, true, isFolder, threads), one);
        QCOMPARE(looks, looksOnOne);
    }
    // And the parts are where they must be: every item in exactly one.
    for (const unsigned parts : {1u, 2u, 3u, 7u}) {
        QCOMPARE(partBegin(size_t(count), parts, 0), size_t(0));
        QCOMPARE(partBegin(size_t(count), parts, parts), size_t(count));
    }
}

void TestNaturalOrder::knownKeysLeaveTheOrderAsItIs_data()
{
    QTest::addColumn<int>("every");      // every n-th listed name is known
    QTest::addColumn<bool>("strangers"); // and names the listing does not hold
    QTest::addColumn<bool>("late");      // the keys are asked for too late
    QTest::addColumn<bool>("twice");     // each name is given twice
    QTest::newRow("every name known") << 1 << false << false << false;
    QTest::newRow("some names known") << 3 << false << false << false;
    QTest::newRow("names known that are not listed") << 2 << true << false << false;
    QTest::newRow("each name given twice") << 1 << false << false << true;
    QTest::newRow("no time to make any") << 1 << false << true << false;
}

void TestNaturalOrder::knownKeysLeaveTheOrderAsItIs()
{
    // A job's new names are keyed ahead of the reading after it; the order
    // must be exactly the one the reading would make alone. The listing
    // holds names that are not UTF-8, whose text has replacement characters.
    QFETCH(int, every);
    QFETCH(bool, strangers);
    QFETCH(bool, late);
    QFETCH(bool, twice);
    const FolderListing listing = mixedListing(3000, 5);
    NameList names;
    for (int round = 0; round < (twice ? 2 : 1); ++round) {
        for (qsizetype i = 0; i < listing.size(); i += every) {
            names.append(listing.name(i));
            if (strangers)
                names.append(listing.name(i).toByteArray() + "~");
        }
    }
    const qsizetype different = twice ? names.size() / 2 : names.size();
    KnownSortKeys known;
    const auto until = late ? std::chrono::steady_clock::now() - std::chrono::seconds(1)
                            : std::chrono::steady_clock::now() + std::chrono::hours(1);
    QCOMPARE(known.make(names, until, names.size()), late ? 0 : names.size());
    QCOMPARE(known.size(), late ? 0 : different);
    // A limit stops it with the first names.
    KnownSortKeys few;
    QCOMPARE(few.make(names, until, 3), late ? 0 : 3);
    QCOMPARE(few.find(names.at(names.size() - 1)).has_value(), false);
    for (qsizetype i = 0; i < names.size() && !late; ++i) {
        std::string key;
        appendSortKey(QString::fromUtf8(names.at(i)), key);
        const std::optional<std::string_view> found = known.find(names.at(i));
        QVERIFY(found);
        QCOMPARE(std::string(*found), key);
    }
    QVERIFY(!known.find("not among them"));

    const WildcardPattern match(QStringLiteral("*.*"));
    const auto isFolder = [&](qsizetype i) { return linkToFolder(listing, i); };
    QCOMPARE(listedOrder(listing, match, true, isFolder, 1, &known),
             listedOrder(listing, match, true, isFolder, 1));
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "tst_natural_order.moc"
