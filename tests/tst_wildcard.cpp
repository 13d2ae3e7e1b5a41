// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/wildcard.h"

#include <QTest>

using tarsiko::WildcardPattern;

class TestWildcard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data();
    void match();
    void oneCompiledPatternForManyNames();
};

void TestWildcard::match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    const auto row = [](const char *tag, const char *pattern, const char *name, bool m) {
        QTest::newRow(tag) << QString::fromUtf8(pattern) << QString::fromUtf8(name) << m;
    };
    // Every name
    row("*.* plain name", "*.*", "photo.jpg", true);
    row("*.* name without a dot", "*.*", "README", true);
    row("*.* leading dot", "*.*", ".profile", true);
    row("*.* several dots", "*.*", "a.b.c", true);
    // Names without an extension
    row("*. name without a dot", "*.", "README", true);
    row("*. name with an extension", "*.", "a.txt", false);
    row("*. trailing dot", "*.", "name.", false);
    row("*. leading dot", "*.", ".profile", false);
    // One extension
    row("*.txt plain", "*.txt", "notes.txt", true);
    row("*.txt other extension", "*.txt", "notes.doc", false);
    row("*.txt several dots", "*.txt", "a.b.txt", true);
    row("*.txt extension in the middle", "*.txt", "a.txt.bak", false);
    row("*.txt longer extension", "*.txt", "a.txtx", false);
    row("*.txt name is the extension", "*.txt", ".txt", true);
    row("*.txt no dot before", "*.txt", "atxt", false);
    row("*.txt name without a dot", "*.txt", "README", false);
    row("*.txt upper-case name", "*.txt", "NOTES.TXT", true);
    row("*.TXT lower-case name", "*.TXT", "notes.txt", true);
    row("*.txt mixed case", "*.txt", "Notes.TxT", true);
    row("*.док Cyrillic, other case", "*.док", "ОТЧЁТ.ДОК", true);
    row("*.ёж Cyrillic yo", "*.ёж", "a.ЁЖ", true);
    row("*.txt shorter than the suffix", "*.txt", "txt", false);
    row("*.😀 outside the basic plane", "*.😀", "a.😀", true);
    // Any extension, typed as "*" in the box
    row("*.* with a dotted name", "*.*", "archive.tar.gz", true);
    // Question marks
    row("?.txt one letter", "?.txt", "a.txt", true);
    row("?.txt two letters", "?.txt", "ab.txt", false);
    row("?.txt no letter", "?.txt", ".txt", false);
    row("*.t?t", "*.t?t", "a.txt", true);
    row("*.t?t short", "*.t?t", "a.tt", false);
    row("*.??? three letters", "*.???", "a.jpg", true);
    row("*.??? four letters", "*.???", "a.jpeg", false);
    row("? one Cyrillic letter", "?.txt", "ж.txt", true);
    row("? one letter outside the basic plane", "?.txt", "😀.txt", true);
    // Other forms
    row("* alone, name without a dot", "*", "README", true);
    row("* alone, dotted name", "*", "a.b", true);
    row("photo*.jpg", "photo*.jpg", "Photo12.JPG", true);
    row("photo*.jpg other start", "photo*.jpg", "xphoto12.jpg", false);
    row("*a*b*c backtracking", "*a*b*c", "xaxbxbxc", true);
    row("*a*b*c missing c", "*a*b*c", "xaxbxbx", false);
    row("no wildcard, same name", "Read.Me", "read.me", true);
    row("no wildcard, other name", "Read.Me", "read.mex", false);
    row("*. empty text box, dotted", "*.", ".", false);
    row("empty pattern", "", "a", false);
}

void TestWildcard::match()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(WildcardPattern(pattern).matches(name), matches);
}

void TestWildcard::oneCompiledPatternForManyNames()
{
    // A compiled pattern holds no state from one name to the next.
    const WildcardPattern p(QStringLiteral("*.jpg"));
    QVERIFY(p.matches(u"a.jpg"));
    QVERIFY(!p.matches(u"a.png"));
    QVERIFY(p.matches(u"b.JPG"));
    QVERIFY(!p.matches(u""));
    QCOMPARE(p.pattern(), QStringLiteral("*.jpg"));
}

QTEST_APPLESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
