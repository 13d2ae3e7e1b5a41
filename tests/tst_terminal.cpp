// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The terminal commands as a user runs them: the real program as a process,
// each run with its own home, settings, state and runtime folders, over a
// temporary folder. Exit statuses, the plan of --dry-run, the JSON, a
// subcommand against a folder of the same name, a closed pipe, and the
// window's undo of a job run from the terminal.
#include "cli/arguments.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "core/fs/faulty_file_system.h"
#include "core/fs/file_system.h"
#include "core/rename/folder_history.h"
#include "core/rename/job_journals.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "list_text.h"
#include "loaded_window.h"
#include "temp_folder.h"
#include "ui/form1.h"
#include "ui/lists/file_list.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace tarsiko;

namespace {

struct Ran {
    int status = -1;
    QByteArray out, err;
    // Standard error without the warning every run as root starts with.
    QByteArray errWithoutRootLine() const
    {
        QByteArrayList lines = err.split('\n');
        if (!lines.isEmpty() && lines.first().contains("warning: running as root"))
            lines.removeFirst();
        return lines.join('\n').trimmed();
    }
};

// A home of the program's own: settings, state and runtime folders that
// nothing else uses.
class Home {
public:
    Home()
    {
        ok_ = home_.createFolder("config") && home_.createFolder("state") &&
              home_.createFolder("run");
    }
    bool isValid() const { return ok_ && home_.isValid(); }
    QByteArray state() const { return home_.pathOf("state"); }
    QByteArray jobs() const { return state() + "/Tarsiko/jobs"; }
    QStringList journals() const
    {
        return QDir(QString::fromUtf8(jobs())).entryList({QStringLiteral("*.journal")});
    }
    QStringList settings() const
    {
        return QDir(QString::fromUtf8(home_.pathOf("config")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.pathText());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromUtf8(home_.pathOf("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromUtf8(state()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromUtf8(home_.pathOf("run")));
        return env;
    }

private:
    TempFolder home_;
    bool ok_ = false;
};

Ran runToEnd(QProcess &p, const QString &program, const QStringList &arguments)
{
    p.start(program, arguments);
    Ran out;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return out;
    out.status = p.exitCode();
    out.out = p.readAllStandardOutput();
    out.err = p.readAllStandardError();
    return out;
}

Ran runProgram(const Home &home, const QStringList &arguments,
               const QProcessEnvironment *env = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env ? *env : home.environment());
    return runToEnd(p, QStringLiteral(TARSIKO_PROGRAM), arguments);
}

// A shell line with the program's path as "$T" (for pipes).
Ran shell(const Home &home, const QString &line)
{
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("T"), QStringLiteral(TARSIKO_PROGRAM));
    QProcess p;
    p.setProcessEnvironment(env);
    return runToEnd(p, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

bool makeFiles(TempFolder &dir, const QByteArrayList &names)
{
    for (const QByteArray &n : names) {
        if (!dir.create(n, n))
            return false;
    }
    return true;
}

QJsonArray filesOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object().value(QStringLiteral("files")).toArray();
}

} // namespace

class TestTerminal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownName_data();
    void shownName();
    void progressLine_data();
    void progressLine();
    void exitStatus_data();
    void exitStatus();
    void refusedByTheFolder_data();
    void refusedByTheFolder();
    void dryRunPrintsThePlan();
    void json_data();
    void json();
    void subcommandWinsOverFolder();
    void closedPipe_data();
    void closedPipe();
    void windowUndoesTerminalJob();
    void ctrlCStopsAfterTheRenameUnderWay();
    void undoRedoAndHistory();
    void terminalUndoesWindowJob();
    void secondJobWaitsForTheFirst_data();
    void secondJobWaitsForTheFirst();
};

void TestTerminal::shownName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("IMG_7.jpg") << QByteArray("IMG_7.jpg");
    QTest::newRow("Cyrillic stays") << QByteArray("Фото.jpg") << QByteArray("Фото.jpg");
    QTest::newRow("a byte that is no UTF-8") << QByteArray("a\xff.txt") << QByteArray("a\\xff.txt");
    QTest::newRow("a sequence cut short") << QByteArray("a\xd0.txt") << QByteArray("a\\xd0.txt");
    QTest::newRow("newline and tab") << QByteArray("a\nb\tc") << QByteArray("a\\nb\\tc");
    QTest::newRow("escape character") << QByteArray("a\x1b[31m") << QByteArray("a\\x1b[31m");
    QTest::newRow("backslash doubled") << QByteArray("a\\xff") << QByteArray("a\\\\xff");
}

void TestTerminal::shownName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QCOMPARE(tarsiko::shownName(name), shown);
}

void TestTerminal::progressLine_data()
{
    QTest::addColumn<long long>("done");
    QTest::addColumn<long long>("total");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under way") << 4200LL << 10000LL << 500
                               << QStringLiteral("Переименование: 4 200 из 10 000, "
                                                 "8 400 файлов/с, осталось 1 с");
    QTest::newRow("nothing yet") << 0LL << 100LL << 600
                                 << QStringLiteral("Переименование: 0 из 100");
    QTest::newRow("slow") << 10LL << 1000LL << 1000
                          << QStringLiteral("Переименование: 10 из 1 000, 10 файлов/с, "
                                            "осталось 99 с");
}

void TestTerminal::progressLine()
{
    QFETCH(long long, done);
    QFETCH(long long, total);
    QFETCH(int, ms);
    QFETCH(QString, text);
    // Digits are grouped by no-break spaces, read here as spaces.
    const QString line = ProgressLine::text(QStringLiteral("Переименование"), done, total,
                                            std::chrono::milliseconds(ms));
    QCOMPARE(QString(line).replace(QChar(0x00a0), QLatin1Char(' ')), text);
}

void TestTerminal::exitStatus_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArrayList>("after");

    const QByteArrayList two{"a.txt", "b.txt"};
    QTest::newRow("all renamed") << two << QStringList{"rename", "P", "@"} << 0
                                 << QByteArrayList{"P0.txt", "P1.txt"};
    QTest::newRow("empty template gives bare numbers")
        << two << QStringList{"rename", "", "@"} << 0 << QByteArrayList{"0.txt", "1.txt"};
    QTest::newRow("already named")
        << QByteArrayList{"P0.txt", "P1.txt"} << QStringList{"rename", "P", "@"} << 0
        << QByteArrayList{"P0.txt", "P1.txt"};
    QTest::newRow("a name taken by a later file")
        << QByteArrayList{"a.txt", "P0.txt"} << QStringList{"rename", "P", "@"} << 1
        << QByteArrayList{"P1.txt", "a.txt"};
    QTest::newRow("extension rule")
        << QByteArrayList{"a.txt", "b.jpg"} << QStringList{"rename", "--ext", "jpg", "P", "@"} << 0
        << QByteArrayList{"P0.jpg", "a.txt"};
    QTest::newRow("lower case") << QByteArrayList{"A.TXT", "ФОТО.JPG"}
                                << QStringList{"rename", "lower%0", "@"} << 0
                                << QByteArrayList{"a.txt", "фото.jpg"};
    QTest::newRow("hidden left out")
        << QByteArrayList{".h.txt", "a.txt"} << QStringList{"rename", "P", "@"} << 0
        << QByteArrayList{".h.txt", "P0.txt"};
    QTest::newRow("hidden taken in")
        << QByteArrayList{".h.txt", "a.txt"} << QStringList{"rename", "--hidden", "P", "@"} << 0
        << QByteArrayList{"P0.txt", "P1.txt"};
    QTest::newRow("no files") << QByteArrayList{} << QStringList{"rename", "P", "@"} << 0
                              << QByteArrayList{};
    QTest::newRow("dry run with a taken name")
        << QByteArrayList{"a.txt", "P0.txt"} << QStringList{"rename", "--dry-run", "P", "@"} << 1
        << QByteArrayList{"P0.txt", "a.txt"};
    QTest::newRow("no folder") << two << QStringList{"rename", "P"} << 2 << two;
    QTest::newRow("missing folder") << two << QStringList{"rename", "P", "@/nothing"} << 2 << two;
    QTest::newRow("a file for a folder")
        << two << QStringList{"rename", "P", "@/a.txt"} << 2 << two;
    QTest::newRow("slash in the template") << two << QStringList{"rename", "a/b", "@"} << 2 << two;
    QTest::newRow("unknown option")
        << two << QStringList{"rename", "--force", "P", "@"} << 2 << two;
    QTest::newRow("no such command word")
        << two << QStringList{"rename", "P", "@", "x"} << 2 << two;
}

void TestTerminal::exitStatus()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArrayList, after);
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, files));
    const QByteArrayList inventory = dir.inventory();
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), dir.pathText());
    const Ran ran = runProgram(home, arguments);
    QCOMPARE(ran.status, status);
    QCOMPARE(dir.names(), after);
    QCOMPARE(dir.inventory(), inventory);
    if (status == 2)
        QVERIFY(ran.errWithoutRootLine().startsWith("tarsiko: "));
    if (status == 1 && !arguments.contains(QStringLiteral("--dry-run")))
        QVERIFY2(ran.errWithoutRootLine().contains("a.txt — имя занято"), ran.err);
    // The window's settings are neither read nor written.
    QCOMPARE(home.settings(), QStringList{});
}

void TestTerminal::refusedByTheFolder_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    using Call = FaultyFileSystem::Call;
    QTest::newRow("folder that cannot be opened") << int(Call::OpenFolder) << EACCES << 2;
    QTest::newRow("folder that cannot be listed") << int(Call::ListFolder) << EACCES << 2;
    QTest::newRow("folder without write rights") << int(Call::Rename) << EACCES << 1;
    QTest::newRow("read-only mount") << int(Call::Rename) << EROFS << 1;
}

// Faults that hold for root too, staged through the file system seam: the
// command in this process.
void TestTerminal::refusedByTheFolder()
{
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(int, status);
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, {"a.txt", "b.txt"}));
    FaultyFileSystem fs;
    fs.failWhenPathContains(FaultyFileSystem::Call(call), dir.path(), error);
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", home.state());
    const int got = runTerminal(fs, {"rename", "P", dir.path()});
    qputenv("XDG_STATE_HOME", oldState);
    QCOMPARE(got, status);
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt"}));
}

void TestTerminal::dryRunPrintsThePlan()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid());
    QVERIFY(makeFiles(dir, {"a.jpg", "P0.jpg", "b\xff.png", "c.tar.gz", "line\nbreak.txt"}));
    const Ran ran = runProgram(home, {"rename", "--dry-run", "P", dir.pathText()});
    QCOMPARE(ran.status, 1);
    // As root, a warning is the first line.
    QCOMPARE(ran.err.startsWith("tarsiko: внимание: запущено от root"), ::geteuid() == 0);
    QCOMPARE(ran.out, QByteArray("a.jpg — имя занято\n"
                                 "b\\xff.png → P1.png\n"
                                 "c.tar.gz → P2.gz\n"
                                 "line\\nbreak.txt → P3.txt\n"
                                 "P0.jpg → P4.jpg\n"));
    // Nothing renamed, no journal.
    QCOMPARE(dir.names(),
             (QByteArrayList{"P0.jpg", "a.jpg", "b\xff.png", "c.tar.gz", "line\nbreak.txt"}));
    QCOMPARE(home.journals(), QStringList{});
}

void TestTerminal::json_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("plan") << true;
    QTest::newRow("result") << false;
}

void TestTerminal::json()
{
    QFETCH(bool, dryRun);
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid());
    QVERIFY(dir.createFolder("P2.txt")); // a folder holds a later file's new name
    QVERIFY(makeFiles(dir, {"a.txt", "b\xff\xfe.txt", "c.txt", "P3.txt"}));
    QStringList arguments{"rename", "--json", "P", dir.pathText()};
    if (dryRun)
        arguments.insert(1, QStringLiteral("--dry-run"));
    const Ran ran = runProgram(home, arguments);
    QCOMPARE(ran.status, 1);
    const QJsonDocument doc = QJsonDocument::fromJson(ran.out);
    QVERIFY2(doc.isObject(), ran.out);
    const QJsonObject top = doc.object();
    QCOMPARE(top.value("dry_run").toBool(), dryRun);
    QCOMPARE(top.value("renamed").toInt(), 2);
    QCOMPARE(top.value("kept").toInt(), 1);
    QCOMPARE(top.value("unchanged").toInt(), 1);
    const QJsonArray files = top.value("files").toArray();
    QCOMPARE(files.size(), 4);

    const QJsonObject a = files.at(0).toObject();
    QCOMPARE(a.value("old").toString(), QStringLiteral("a.txt"));
    QCOMPARE(a.value("new").toString(), QStringLiteral("P0.txt"));
    QCOMPARE(a.value("status").toString(), QStringLiteral("renamed"));
    QVERIFY(!a.contains("reason"));

    const QJsonObject b = files.at(1).toObject();
    QCOMPARE(b.value("old").toString(), QStringLiteral("b\uFFFD\uFFFD.txt"));
    QCOMPARE(QByteArray::fromBase64(b.value("old_b64").toString().toLatin1()),
             QByteArray("b\xff\xfe.txt"));
    QCOMPARE(b.value("new").toString(), QStringLiteral("P1.txt"));
    QVERIFY(!b.contains("new_b64"));

    const QJsonObject c = files.at(2).toObject();
    QCOMPARE(c.value("status").toString(), QStringLiteral("kept"));
    QCOMPARE(c.value("new").toString(), QStringLiteral("P2.txt"));
    QCOMPARE(c.value("reason").toString(), QStringLiteral("taken"));
    QCOMPARE(c.value("text").toString(), QStringLiteral("имя занято"));

    const QJsonObject p3 = files.at(3).toObject();
    QCOMPARE(p3.value("status").toString(), QStringLiteral("unchanged"));
    QCOMPARE(p3.value("new").toString(), QStringLiteral("P3.txt"));

    if (dryRun) {
        QVERIFY(dir.names().contains("b\xff\xfe.txt"));
        QCOMPARE(home.journals(), QStringList{});
    } else {
        QCOMPARE(top.value("undoable").toBool(), true);
        QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt", "P2.txt", "P3.txt", "c.txt"}));
        QCOMPARE(home.journals().size(), 1);
    }
}

void TestTerminal::subcommandWinsOverFolder()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && dir.createFolder("undo") && dir.create("undo/a.txt"));
    QVERIFY(isTerminalCommand("undo"));
    QVERIFY(!isTerminalCommand("./undo"));
    // Without a display the window cannot open: a folder handed to it says
    // so, while the command runs without one.
    QProcessEnvironment env = home.environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_SOCKET"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.setWorkingDirectory(dir.pathText());
    window.start(QStringLiteral(TARSIKO_PROGRAM), {QStringLiteral("./undo")});
    QVERIFY(window.waitForFinished(30000));
    QVERIFY2(window.readAllStandardError().contains("no display found"), "not the window");

    const Ran command =
        runProgram(home, {"rename", "--dry-run", "P", dir.pathText() + "/undo"}, &env);
    QCOMPARE(command.status, 0);
    QCOMPARE(command.out, QByteArray("a.txt → P0.txt\n"));
    // The word alone is the command, which wants its folder.
    const Ran bare = runProgram(home, {"undo"}, &env);
    QCOMPARE(bare.status, 2);
}

void TestTerminal::closedPipe_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("renames");
    QTest::newRow("dry run") << QString("--dry-run") << false;
    QTest::newRow("dry run, json") << QString("--dry-run --json") << false;
    QTest::newRow("job, json") << QString("--json") << true;
}

void TestTerminal::closedPipe()
{
    QFETCH(QString, options);
    QFETCH(bool, renames);
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid());
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        QVERIFY(dir.create("f" + QByteArray::number(i) + ".dat"));
    const Ran ran = shell(
        home, QStringLiteral("\"$T\" rename %1 P '%2' | head -n 2").arg(options, dir.pathText()));
    QCOMPARE(ran.status, 0);
    QCOMPARE(ran.out.count('\n'), 2);
    QCOMPARE(ran.errWithoutRootLine(), QByteArray());
    const QByteArrayList names = dir.names();
    QCOMPARE(names.size(), count);
    if (renames) {
        // The job ended, every file renamed, and it is journalled.
        QVERIFY(names.contains("P0.dat") && names.contains("P19999.dat"));
        QVERIFY(!names.contains("f0.dat"));
        QCOMPARE(home.journals().size(), 1);
    } else {
        QVERIFY(names.contains("f0.dat"));
        QCOMPARE(home.journals(), QStringList{});
    }
}

void TestTerminal::windowUndoesTerminalJob()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, {"a.txt", "b.txt", "c.txt"}));
    const Ran ran = runProgram(home, {"rename", "Sochi_", dir.pathText()});
    QCOMPARE(ran.status, 0);
    QCOMPARE(dir.names(), (QByteArrayList{"Sochi_0.txt", "Sochi_1.txt", "Sochi_2.txt"}));

    // A window started afterwards, on the same state folder, takes the job.
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", home.state());
    {
        LoadedWindow lw(dir.pathText(), QStringLiteral("*"), QStringLiteral("x"));
        lw.w.show();
        lw.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&lw.w));
        lw.w.File1->setFocus();
        QTest::keyClick(lw.w.File1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(shown(*lw.w.File1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }
    qputenv("XDG_STATE_HOME", oldState);
}

void TestTerminal::ctrlCStopsAfterTheRenameUnderWay()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid());
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        QVERIFY(dir.create("f" + QByteArray::number(i) + ".dat"));
    const QByteArrayList before = dir.names();
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(TARSIKO_PROGRAM), {"rename", "--quiet", "P", dir.pathText()});
    QVERIFY(p.waitForStarted());
    // Ctrl+C once the job has begun renaming.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromUtf8(dir.pathOf("P0.dat"))), 30000);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    QVERIFY(p.readAllStandardError().contains("interrupted"));
    const QByteArrayList stopped = dir.names();
    QCOMPARE(stopped.size(), count);
    const auto renamed = std::count_if(stopped.begin(), stopped.end(),
                                       [](const QByteArray &n) { return n.startsWith('P'); });
    QVERIFY(renamed > 0 && renamed < count);

    // The journal stands for a job cut short, and its undo puts every file
    // back.
    QCOMPARE(home.journals().size(), 1);
    JobJournals journals(home.state() + "/Tarsiko");
    std::unique_ptr<RenameJournal> journal = journals.takeNewest();
    QVERIFY(journal);
    RenameUndo undo(FileSystem::real(), *journal);
    const UndoOffer offer = undo.offer();
    QCOMPARE(offer.status, UndoOffer::Status::Ready);
    QVERIFY(offer.interrupted);
    const UndoReport report = undo.run();
    QCOMPARE(report.restored, qsizetype(renamed));
    QCOMPARE(dir.names(), before);
}

void TestTerminal::undoRedoAndHistory()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, {"a.txt", "b.txt"}));
    const QString folder = dir.pathText();
    const QByteArrayList original{"a.txt", "b.txt"}, p{"P0.txt", "P1.txt"}, q{"Q0.txt", "Q1.txt"};
    QCOMPARE(runProgram(home, {"rename", "P", folder}).status, 0);
    QCOMPARE(runProgram(home, {"rename", "Q", folder}).status, 0);
    QCOMPARE(dir.names(), q);

    Ran history = runProgram(home, {"history", folder});
    QCOMPARE(history.status, 0);
    QByteArrayList lines = history.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("2 файл(-ов)  выполнено  ← tarsiko undo"), lines[0]);
    QVERIFY(!lines[1].contains("←"));

    struct Step {
        const char *command;
        int status;
        QByteArrayList after;
    };
    const Step steps[] = {{"undo", 0, p},        {"redo", 0, q},        {"undo", 0, p},
                          {"undo", 0, original}, {"undo", 1, original}, {"redo", 0, p}};
    for (const Step &s : steps) {
        const Ran ran = runProgram(home, {QString::fromLatin1(s.command), folder});
        QCOMPARE(ran.status, s.status);
        QCOMPARE(dir.names(), s.after);
        if (s.status == 1)
            QVERIFY2(ran.errWithoutRootLine().contains("Нечего отменять"), ran.err);
    }

    history = runProgram(home, {"history", "--json", folder});
    QCOMPARE(history.status, 0);
    const QJsonArray jobs = QJsonDocument::fromJson(history.out).object().value("jobs").toArray();
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs[0].toObject().value("state").toString(), QStringLiteral("undone"));
    QCOMPARE(jobs[0].toObject().value("redo_takes").toBool(), true);
    QCOMPARE(jobs[1].toObject().value("state").toString(), QStringLiteral("done"));
    QCOMPARE(jobs[1].toObject().value("undo_takes").toBool(), true);
    QCOMPARE(jobs[1].toObject().value("files").toInt(), 2);
    QCOMPARE(home.settings(), QStringList{});
}

void TestTerminal::terminalUndoesWindowJob()
{
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, {"a.txt", "b.txt", "c.txt"}));
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", home.state());
    {
        LoadedWindow lw(dir.pathText(), QStringLiteral("txt"), QStringLiteral("Sochi_"));
        lw.w.Command2_Click();
        QCOMPARE(dir.names(), (QByteArrayList{"Sochi_0.txt", "Sochi_1.txt", "Sochi_2.txt"}));
    }
    qputenv("XDG_STATE_HOME", oldState);
    const Ran ran = runProgram(home, {"undo", dir.pathText()});
    QCOMPARE(ran.status, 0);
    QCOMPARE(ran.out, QByteArray("Отменено: 3 файл(-ов)\n"));
    QCOMPARE(dir.names(), (QByteArrayList{"a.txt", "b.txt", "c.txt"}));
}

void TestTerminal::secondJobWaitsForTheFirst_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArrayList>("after");
    QTest::newRow("rename") << QStringList{"rename", "Q"} << QByteArrayList{"Q0.txt", "Q1.txt"};
    QTest::newRow("undo") << QStringList{"undo"} << QByteArrayList{"a.txt", "b.txt"};
}

// Another job of the folder holds its lock (a window's, or a terminal's):
// the command waits, touches nothing meanwhile, and runs once it is free.
void TestTerminal::secondJobWaitsForTheFirst()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArrayList, after);
    Home home;
    TempFolder dir;
    QVERIFY(home.isValid() && makeFiles(dir, {"a.txt", "b.txt"}));
    QCOMPARE(runProgram(home, {"rename", "P", dir.pathText()}).status, 0);

    FolderHistory history(FileSystem::real(), home.state() + "/Tarsiko");
    auto key = folderKeyOf(FileSystem::real(), dir.path());
    QVERIFY(key);
    std::optional<OpenFile> held;
    {
        auto lock = history.lock(*key);
        QVERIFY(lock);
        held = std::move(*lock);
    }
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(TARSIKO_PROGRAM), command << dir.pathText());
    QVERIFY(p.waitForStarted());
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("waiting"), 30000);
    QCOMPARE(p.state(), QProcess::Running);
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt"}));
    held.reset();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(dir.names(), after);
}

QTEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
