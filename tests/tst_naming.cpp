// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/naming.h"

#include <QTest>

using namespace tarsiko;

class TestNaming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newName_data();
    void newName();
    void ruleReusedAcrossEntries();
};

void TestNaming::newName_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("extensionText");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char *name, const QString &t, const QString &e, qint64 n,
                  const QByteArray &entry, const QByteArray &expected) {
        QTest::newRow(name) << t << e << n << entry << false << expected;
    };
    auto refused = [](const char *name, const QString &t, const QString &e, qint64 n,
                      const QByteArray &entry) {
        QTest::newRow(name) << t << e << n << entry << true << QByteArray();
    };

    // Numbered names.
    row("given extension, first", "Photo", "txt", 0, "a.txt", "Photo0.txt");
    row("given extension, second", "Photo", "txt", 1, "b.txt", "Photo1.txt");
    row("default template keeps its X", "FileNameX", "txt", 1, "a.txt", "FileNameX1.txt");
    row("extension typed upper-case", "Photo", "TXT", 0, "a.txt", "Photo0.TXT");
    row("given extension replaces the old one", "Photo", "jpg", 0, "a.png", "Photo0.jpg");
    row("empty template", "", "txt", 0, "a.txt", "0.txt");
    row("eleventh file, no padding", "Photo", "txt", 10, "k.txt", "Photo10.txt");
    row("number past 16 bits", "Photo", "txt", 100000, "x.txt", "Photo100000.txt");
    row("number past 32 bits", "P", "txt", 5000000000LL, "x.txt", "P5000000000.txt");
    row("any extension, one dot", "Img", "*", 0, "a.jpg", "Img0.jpg");
    row("any extension, two dots", "Img", "*", 2, "c.tar.gz", "Img2.gz");
    row("any extension keeps its case", "Img", "*", 1, "b.PNG", "Img1.PNG");
    row("any extension, dotless name", "Photo", "*", 3, "README", "Photo3");
    row("template text kept as typed, spaces too", " My photo ", "txt", 4, "a.txt",
        " My photo 4.txt");
    row("Cyrillic template", "Фото", "jpg", 7, "a.jpg", "Фото7.jpg");
    row("\"*\" only when exact", "Img", " *", 0, "a.jpg", "Img0. *");
    row("template \"Upper%0\" is an ordinary template", "Upper%0", "txt", 0, "a.txt",
        "Upper%00.txt");
    row("template \"upper%0 \" is an ordinary template", "upper%0 ", "txt", 2, "a.txt",
        "upper%0 2.txt");
    row("entry bytes not UTF-8, numbered", "N", "*", 0, "\xff\xfe.bin", "N0.bin");

    // Case templates.
    row("upper, Cyrillic with extension", "upper%0", "txt", 0, "Фото.jpg", "ФОТО.JPG");
    row("upper, any-extension mode", "upper%0", "*", 5, "Фото.jpg", "ФОТО.JPG");
    row("lower, Latin", "lower%0", "txt", 0, "A.TXT", "a.txt");
    row("lower, any-extension mode", "lower%0", "*", 0, "A.TXT", "a.txt");
    row("lower, Greek final sigma", "lower%0", "*", 0, "ΟΔΟΣ ΣΑΣ", "οδος σας");
    // A dot is case-ignorable, so a sigma before the extension is not final.
    row("lower, Greek sigma before the extension", "lower%0", "*", 0, "ΟΔΟΣ.TXT", "οδοσ.txt");
    row("upper, sharp s expands", "upper%0", "*", 0, "straße.txt", "STRASSE.TXT");
    row("upper, no dotless-i surprise", "upper%0", "*", 0, "iris.txt", "IRIS.TXT");
    row("lower, no dotless-i surprise", "lower%0", "*", 0, "IRIS.TXT", "iris.txt");
    row("non-letters unchanged", "upper%0", "*", 0, "a-1_(2) №5 ★.t~t", "A-1_(2) №5 ★.T~T");
    row("already upper changes nothing", "upper%0", "*", 0, "ФОТО.JPG", "ФОТО.JPG");
    row("case template on a dotless name", "upper%0", "*", 0, "readme", "README");
    row("name not valid UTF-8 left as it is", "upper%0", "*", 0, "caf\xe9.txt", "caf\xe9.txt");

    // Names that would not stay one entry of the folder.
    refused("template with a slash", "../Photo", "txt", 0, "a.txt");
    refused("template that is a slash", "/", "txt", 0, "a.txt");
    refused("extension with a slash", "Photo", "txt/x", 0, "a.txt");
    refused("template with NUL", QString(QChar(0)) + "P", "txt", 0, "a.txt");
    refused("case template on \".\"", "upper%0", "*", 0, ".");
    refused("case template on \"..\"", "lower%0", "*", 0, "..");
    refused("case template on an empty name", "lower%0", "txt", 0, "");
}

void TestNaming::newName()
{
    QFETCH(QString, templateText);
    QFETCH(QString, extensionText);
    QFETCH(qint64, number);
    QFETCH(QByteArray, entry);
    QFETCH(bool, refused);
    QFETCH(QByteArray, expected);

    const auto name = tarsiko::newName({entry, templateText, extensionText, number});
    if (refused) {
        QVERIFY2(!name, name ? name->constData() : "");
    } else {
        QVERIFY(name.has_value());
        QCOMPARE(*name, expected);
        QVERIFY(isPlainName(*name));
    }
}

// The job prepares the rule once and appends names into one buffer.
void TestNaming::ruleReusedAcrossEntries()
{
    const NameRule rule(QStringLiteral("Img"), QStringLiteral("*"));
    QCOMPARE(rule.kind(), NameRule::Kind::Numbered);
    QVERIFY(rule.anyExtension());

    QByteArray buffer = "/dir/";
    QVERIFY(rule.appendName(buffer, "a.jpg", 0));
    QCOMPARE(buffer, QByteArray("/dir/Img0.jpg"));
    buffer.truncate(5);
    QVERIFY(rule.appendName(buffer, "c.tar.gz", 12));
    QCOMPARE(buffer, QByteArray("/dir/Img12.gz"));

    const NameRule refusing(QStringLiteral("a/b"), QStringLiteral("txt"));
    buffer.truncate(5);
    QVERIFY(!refusing.appendName(buffer, "a.txt", 0));
    QCOMPARE(buffer, QByteArray("/dir/")); // left as it was
}

QTEST_APPLESS_MAIN(TestNaming)
#include "tst_naming.moc"
