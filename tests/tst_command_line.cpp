// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "app/command_line.h"

#include <QTest>

using namespace tarsiko;
using Action = CommandLine::Action;

Q_DECLARE_METATYPE(tarsiko::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void platform_data();
    void platform();
    void displayMissing_data();
    void displayMissing();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("offending");

    QTest::newRow("no arguments") << QStringList{} << Action::Run << QString();
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << QString();
    QTest::newRow("help after an unknown option still helps")
        << QStringList{"--bogus", "--help"} << Action::Help << QString();
    QTest::newRow("help wins over the version")
        << QStringList{"--version", "-h"} << Action::Help << QString();
    QTest::newRow("version wins over a stray argument")
        << QStringList{"photos", "--version"} << Action::Version << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Error << "--bogus";
    QTest::newRow("a prefix of --help is not help")
        << QStringList{"--hel"} << Action::Error << "--hel";
    QTest::newRow("first of two unknown options is named")
        << QStringList{"-x", "-y"} << Action::Error << "-x";
    QTest::newRow("a folder is not taken") << QStringList{"/home"} << Action::Error << "/home";
    QTest::newRow("empty argument") << QStringList{""} << Action::Error << "";
    QTest::newRow("lone -- ends nothing") << QStringList{"--"} << Action::Run << QString();
    QTest::newRow("after --, --help is an argument")
        << QStringList{"--", "--help"} << Action::Error << "--help";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, offending);

    const CommandLine got = parseCommandLine(arguments);
    QCOMPARE(got.action, action);
    QCOMPARE(got.offending, offending);
    QCOMPARE(got.offending.isNull(), offending.isNull());
}

void TestCommandLine::platform_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing asked") << QStringList{} << QString() << QString();
    QTest::newRow("environment only") << QStringList{"-reverse"} << "wayland"
                                      << "wayland";
    QTest::newRow("-platform overrides the environment")
        << QStringList{"-platform", "offscreen"} << "xcb"
        << "offscreen";
    QTest::newRow("--platform as well") << QStringList{"--platform", "minimal"} << ""
                                        << "minimal";
    QTest::newRow("the last -platform counts")
        << QStringList{"-platform", "xcb", "-style", "Fusion", "-platform", "offscreen"} << ""
        << "offscreen";
    QTest::newRow("-platform without a value is ignored") << QStringList{"-platform"} << "xcb"
                                                          << "xcb";
}

void TestCommandLine::platform()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    QCOMPARE(requestedPlatform(arguments, environment), expected);
}

void TestCommandLine::displayMissing_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("waylandSocket");
    QTest::addColumn<bool>("missing");

    QTest::newRow("desktop default, nothing set") << ""
                                                  << ""
                                                  << ""
                                                  << "" << true;
    QTest::newRow("desktop default, X display") << ""
                                                << ":0"
                                                << ""
                                                << "" << false;
    QTest::newRow("desktop default, Wayland display") << ""
                                                      << ""
                                                      << "wayland-0"
                                                      << "" << false;
    QTest::newRow("Wayland socket handed over") << "wayland"
                                                << ""
                                                << ""
                                                << "3" << false;
    QTest::newRow("xcb, nothing set") << "xcb"
                                      << ""
                                      << ""
                                      << "" << true;
    QTest::newRow("xcb with plugin options") << "xcb:nograb"
                                             << ""
                                             << ""
                                             << "" << true;
    QTest::newRow("wayland-egl, nothing set") << "wayland-egl"
                                              << ""
                                              << ""
                                              << "" << true;
    QTest::newRow("offscreen needs no display") << "offscreen"
                                                << ""
                                                << ""
                                                << "" << false;
    QTest::newRow("offscreen with plugin options") << "offscreen:enable_fonts"
                                                   << ""
                                                   << ""
                                                   << "" << false;
    QTest::newRow("minimal needs no display") << "minimal"
                                              << ""
                                              << ""
                                              << "" << false;
    QTest::newRow("linuxfb needs no display") << "linuxfb"
                                              << ""
                                              << ""
                                              << "" << false;
    QTest::newRow("all of a list need a display") << "wayland;xcb"
                                                  << ""
                                                  << ""
                                                  << "" << true;
    QTest::newRow("a list falling back to offscreen") << "wayland;offscreen"
                                                      << ""
                                                      << ""
                                                      << "" << false;
}

void TestCommandLine::displayMissing()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, waylandSocket);
    QFETCH(bool, missing);
    QCOMPARE(tarsiko::displayMissing({platform, display, waylandDisplay, waylandSocket}), missing);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
