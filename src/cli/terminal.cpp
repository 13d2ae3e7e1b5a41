// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "cli/terminal.h"

#include "cli/output.h"
#include "cli/progress.h"
#include "core/app/command_line.h"
#include "core/folder/current_folder.h"
#include "core/folder/folder_path.h"
#include "core/fs/file_system.h"
#include "core/rename/folder_history.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"
#include "core/rename/plan_forecast.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_plan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace tarsiko {

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void onStop(int)
{
    stopAsked = 1;
}

// Ctrl+C (and a hang-up or a plain kill) asks the job to stop after the
// rename under way. Caught from just before the job begins: until then it
// ends the program at once, with nothing begun.
void catchStops()
{
    struct sigaction sa = {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

constexpr int exitDone = 0, exitKept = 1, exitWrongCall = 2, exitStopped = 130;

struct Streams {
    Output out{stdout};
    Output err{stderr};
    void say(const QString &text) { err.write(QStringLiteral("tarsiko: ") + text + '\n'); }
};

QString strerrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString folderErrorText(const QByteArray &given, const FsError &error)
{
    const QString shown =
        QLatin1Char('\'') + QString::fromUtf8(shownName(given)) + QLatin1Char('\'');
    switch (error.code) {
    case ENOENT:
        return QStringLiteral("%1: нет такой папки / no such folder").arg(shown);
    case ENOTDIR:
        return QStringLiteral("%1: это не папка / not a folder").arg(shown);
    case EACCES:
    case EPERM:
        return QStringLiteral("%1: нет доступа / permission denied").arg(shown);
    default:
        return QStringLiteral("%1: папка не открывается / cannot be opened: %2")
            .arg(shown, strerrorText(error.code));
    }
}

// The folder the argument names, read as the window reads it: the files it
// lists, in its order.
struct OpenedFolder {
    std::unique_ptr<CurrentFolder> files;
    std::optional<FsError> error;
};

// The folder argument as a path from the root.
QByteArray folderPath(const TerminalCall &call)
{
    return resolveFolderPath(QFile::encodeName(QDir::currentPath()), call.folder);
}

OpenedFolder readFolder(FileSystem &fs, const TerminalCall &call)
{
    OpenedFolder opened;
    const QByteArray path = folderPath(call);
    // Opened first on its own, so that a file named for a folder is told so.
    if (auto folder = fs.openFolder(path); !folder) {
        opened.error = folder.error();
        return opened;
    }
    opened.files = std::make_unique<CurrentFolder>(fs, path);
    opened.files->setFilter(QStringLiteral("*.") + call.extension, call.hidden);
    if (Status set = opened.files->setPath(path); !set)
        opened.error = set.error();
    else if (Status listed = opened.files->listFiles(); !listed)
        opened.error = listed.error();
    return opened;
}

// What became of one listed file (or would, in a dry run).
struct FileRow {
    enum class Kind { Renamed, Unchanged, Kept };
    Kind kind = Kind::Unchanged;
    QByteArray newName;              // empty for a name the rule refused
    const KeptEntry *kept = nullptr; // for Kept
};

std::vector<FileRow> rowsOf(const RenameReport &report, const ListedNames &entries,
                            const NameRule &rule)
{
    std::vector<FileRow> rows(size_t(entries.count()));
    for (qsizetype i = 0; i < entries.count(); ++i)
        rows[size_t(i)].newName = entries.bytes(i).toByteArray();
    for (size_t k = 0; k < report.renamed.size(); ++k) {
        FileRow &row = rows[size_t(report.renamed[k])];
        row.kind = FileRow::Kind::Renamed;
        row.newName = report.newNames.at(qsizetype(k)).toByteArray();
    }
    for (const KeptEntry &k : report.refused)
        rows[size_t(k.index)] = {FileRow::Kind::Kept, {}, &k};
    for (const KeptEntry &k : report.failed) {
        QByteArray name;
        if (!rule.appendName(name, k.entry, k.index))
            name.clear();
        rows[size_t(k.index)] = {FileRow::Kind::Kept, name, &k};
    }
    return rows;
}

QString unchangedText()
{
    return QStringLiteral("имя не изменится");
}

QByteArray rowLine(QByteArrayView old, const FileRow &row)
{
    switch (row.kind) {
    case FileRow::Kind::Renamed:
        return shownName(old) + " → " + shownName(row.newName);
    case FileRow::Kind::Unchanged:
        return shownName(old) + " — " + unchangedText().toUtf8();
    case FileRow::Kind::Kept:
        break;
    }
    return shownName(old) + " — " + keptReason(*row.kept).toUtf8();
}

QJsonObject rowObject(QByteArrayView old, const FileRow &row)
{
    QJsonObject o;
    putName(o, QStringLiteral("old"), old);
    if (row.kind == FileRow::Kind::Kept && row.newName.isEmpty())
        o.insert(QStringLiteral("new"), QJsonValue::Null);
    else
        putName(o, QStringLiteral("new"), row.newName);
    switch (row.kind) {
    case FileRow::Kind::Renamed:
        o.insert(QStringLiteral("status"), QStringLiteral("renamed"));
        break;
    case FileRow::Kind::Unchanged:
        o.insert(QStringLiteral("status"), QStringLiteral("unchanged"));
        break;
    case FileRow::Kind::Kept:
        o.insert(QStringLiteral("status"), QStringLiteral("kept"));
        o.insert(QStringLiteral("reason"), keptReasonCode(*row.kept));
        o.insert(QStringLiteral("text"), keptReason(*row.kept));
        break;
    }
    return o;
}

qsizetype keptCount(const RenameReport &report)
{
    return qsizetype(report.refused.size() + report.failed.size());
}

void printJson(Streams &io, const TerminalCall &call, const CurrentFolder &folder,
               const RenameReport &report, const std::vector<FileRow> &rows,
               std::optional<bool> undoable)
{
    QJsonObject top;
    top.insert(QStringLiteral("command"), QStringLiteral("rename"));
    top.insert(QStringLiteral("dry_run"), call.dryRun);
    putName(top, QStringLiteral("folder"), folder.path());
    top.insert(QStringLiteral("template"), call.templateText);
    top.insert(QStringLiteral("ext"), call.extension);
    top.insert(QStringLiteral("hidden"), call.hidden);
    QJsonArray files;
    for (qsizetype i = 0; i < folder.count(); ++i)
        files.append(rowObject(folder.bytes(i), rows[size_t(i)]));
    top.insert(QStringLiteral("files"), files);
    top.insert(QStringLiteral("renamed"), qint64(report.renamed.size()));
    top.insert(QStringLiteral("unchanged"), qint64(report.unchanged));
    top.insert(QStringLiteral("kept"), qint64(keptCount(report)));
    if (undoable)
        top.insert(QStringLiteral("undoable"), *undoable);
    io.out.write(QByteArrayView(QJsonDocument(top).toJson(QJsonDocument::Indented)));
}

// The files that kept their names, one line each on standard error.
void listKept(Streams &io, const CurrentFolder &folder, const std::vector<FileRow> &rows)
{
    for (qsizetype i = 0; i < folder.count(); ++i) {
        if (rows[size_t(i)].kind == FileRow::Kind::Kept)
            io.err.line("tarsiko: " + rowLine(folder.bytes(i), rows[size_t(i)]));
    }
}

int dryRun(FileSystem &fs, Streams &io, const TerminalCall &call, const CurrentFolder &folder)
{
    const NameRule rule(call.templateText, call.extension);
    auto handle = fs.openFolder(folder.path());
    if (!handle) {
        io.say(folderErrorText(call.folder, handle.error()));
        return exitWrongCall;
    }
    auto present = fs.listFolder(*handle);
    if (!present) {
        io.say(folderErrorText(call.folder, present.error()));
        return exitWrongCall;
    }
    const RenameReport report = foreseeReport(planRenames(folder, rule), folder, *present);
    const std::vector<FileRow> rows = rowsOf(report, folder, rule);
    if (call.json) {
        printJson(io, call, folder, report, rows, std::nullopt);
    } else {
        for (qsizetype i = 0; i < folder.count() && !io.out.broken(); ++i)
            io.out.line(rowLine(folder.bytes(i), rows[size_t(i)]));
    }
    return keptCount(report) > 0 ? exitKept : exitDone;
}

// Said once while a command waits for another job of its folder.
void tellWaiting(Streams &io, bool &told)
{
    if (told)
        return;
    io.say(QStringLiteral("папку занимает другое переименование, жду"
                          " / waiting for another job on this folder"));
    io.err.flush();
    told = true;
}

// The folder's lock, waited for while another job, undo or redo of the
// folder (in a window or a terminal) holds it; none held (an empty one) where
// no lock can be had; nothing after Ctrl+C while waiting.
std::optional<OpenFile> waitForLock(Streams &io, FolderHistory &history, const FolderKey &key)
{
    bool told = false;
    for (;;) {
        Result<OpenFile> lock = history.lock(key);
        if (lock)
            return std::move(*lock);
        if (lock.error().code != EWOULDBLOCK && lock.error().code != EAGAIN) {
            // No lock can be had (the state folder read-only or full): the
            // job runs without it, as the window's does.
            io.say(QStringLiteral("папку не запереть: ") + strerrorText(lock.error().code) +
                   QStringLiteral(" / the folder's lock cannot be taken"));
            return OpenFile();
        }
        tellWaiting(io, told);
        if (stopAsked)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The folder's key, or the status the command ends with.
std::optional<FolderKey> keyOf(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    Result<FolderKey> key = folderKeyOf(fs, folderPath(call));
    if (!key) {
        io.say(folderErrorText(call.folder, key.error()));
        return std::nullopt;
    }
    return std::move(*key);
}

// Ends the program after the rename under way, the journal left as it is
// on the disk: what undo takes as a job cut short.
[[noreturn]] void stopNow(Streams &io, ProgressLine &progress, qsizetype done, qsizetype count)
{
    progress.end();
    io.say(QStringLiteral("прервано после %1 из %2 файлов; вернуть имена: tarsiko undo ПАПКА"
                          " / interrupted")
               .arg(done)
               .arg(count));
    io.err.flush();
    std::_Exit(exitStopped);
}

int renameFiles(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    const std::optional<FolderKey> key = keyOf(fs, io, call);
    if (!key)
        return exitWrongCall;
    FolderHistory history(fs);
    catchStops();
    // The folder is read once its lock is held: a job that ran meanwhile
    // has renamed what is read.
    const std::optional<OpenFile> lock = waitForLock(io, history, *key);
    if (!lock)
        return exitStopped;
    OpenedFolder opened = readFolder(fs, call);
    if (opened.error) {
        io.say(folderErrorText(call.folder, *opened.error));
        return exitWrongCall;
    }
    CurrentFolder &folder = *opened.files;
    std::unique_ptr<RenameJournal> journal = history.fresh();
    const QString templateText = call.templateText;
    RenameJob job(fs,
                  {folder.path(), call.extension, templateText, &folder, folder.folderDevice(),
                   folder.folderInode()},
                  journal.get());
    ProgressLine progress(!call.quiet && ::isatty(STDERR_FILENO) == 1,
                          QStringLiteral("Переименование"), folder.count());
    const qsizetype count = folder.count();
    RenameReport report = job.run({[&](qsizetype i) {
        progress.step(i + 1);
        if (stopAsked && i + 1 < count)
            stopNow(io, progress, i + 1, count);
    }});
    progress.end();
    if (report.folderError) {
        io.say(folderErrorText(call.folder, *report.folderError));
        return exitWrongCall;
    }
    const bool undoable = report.journalled > 0 && !report.journalError;
    if (undoable)
        history.jobWritten(*key, *journal);
    if (report.journalError)
        io.say(QStringLiteral("журнал не записан, отменить нельзя / the journal could not be"
                              " written, this job cannot be undone: ") +
               strerrorText(report.journalError->code));

    // The rows of every file are made only where they are printed.
    const NameRule rule(call.templateText, call.extension);
    if (call.json || keptCount(report) > 0) {
        const std::vector<FileRow> rows = rowsOf(report, folder, rule);
        listKept(io, folder, rows);
        if (call.json)
            printJson(io, call, folder, report, rows, undoable);
    }
    if (!call.json && !call.quiet)
        io.out.line(jobResultText(report).section(QLatin1Char('\n'), 0, 0).toUtf8());
    return keptCount(report) > 0 ? exitKept : exitDone;
}

int rename(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    if (!call.dryRun)
        return renameFiles(fs, io, call);
    OpenedFolder opened = readFolder(fs, call);
    if (opened.error) {
        io.say(folderErrorText(call.folder, *opened.error));
        return exitWrongCall;
    }
    return dryRun(fs, io, call, *opened.files);
}

QString stateCode(const HistoryStep &step)
{
    switch (step.state) {
    case RenameJournal::State::Running:
        return QStringLiteral("interrupted");
    case RenameJournal::State::Finished:
        return QStringLiteral("done");
    case RenameJournal::State::Undone:
        return QStringLiteral("undone");
    case RenameJournal::State::UndoneInPart:
        return QStringLiteral("undone_in_part");
    }
    return QStringLiteral("done");
}

QString stateText(const HistoryStep &step)
{
    switch (step.state) {
    case RenameJournal::State::Running:
        return QStringLiteral("прервано");
    case RenameJournal::State::Finished:
        return QStringLiteral("выполнено");
    case RenameJournal::State::Undone:
        return QStringLiteral("отменено");
    case RenameJournal::State::UndoneInPart:
        return QStringLiteral("отменено не до конца: осталось %1").arg(step.left);
    }
    return {};
}

QDateTime startOf(const HistoryStep &step)
{
    return QDateTime::fromMSecsSinceEpoch(step.startedNs / 1000000, Qt::UTC);
}

int showHistory(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    const std::optional<FolderKey> key = keyOf(fs, io, call);
    if (!key)
        return exitWrongCall;
    const FolderHistory history(fs);
    const std::vector<HistoryStep> chain = history.chain(*key);
    const int undoAt = FolderHistory::stepFor(chain, FolderHistory::Action::Undo);
    const int redoAt = FolderHistory::stepFor(chain, FolderHistory::Action::Redo);
    if (call.json) {
        QJsonArray jobs;
        for (size_t i = 0; i < chain.size(); ++i) {
            const HistoryStep &s = chain[i];
            QJsonObject o;
            o.insert(QStringLiteral("started"),
                     s.startedNs ? QJsonValue(startOf(s).toString(Qt::ISODateWithMs))
                                 : QJsonValue(QJsonValue::Null));
            o.insert(QStringLiteral("files"), qint64(s.files));
            o.insert(QStringLiteral("state"), stateCode(s));
            o.insert(QStringLiteral("text"), stateText(s));
            if (s.left > 0)
                o.insert(QStringLiteral("left"), qint64(s.left));
            o.insert(QStringLiteral("undo_takes"), int(i) == undoAt);
            o.insert(QStringLiteral("redo_takes"), int(i) == redoAt);
            putName(o, QStringLiteral("recorded_folder"), s.folder);
            jobs.append(o);
        }
        QJsonObject top;
        top.insert(QStringLiteral("command"), QStringLiteral("history"));
        putName(top, QStringLiteral("folder"), key->path);
        top.insert(QStringLiteral("jobs"), jobs);
        io.out.write(QByteArrayView(QJsonDocument(top).toJson(QJsonDocument::Indented)));
        return exitDone;
    }
    if (chain.empty()) {
        io.out.line(QStringLiteral("Переименований в этой папке не было").toUtf8());
        return exitDone;
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        const HistoryStep &s = chain[i];
        QString line =
            s.startedNs ? startOf(s).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : QStringLiteral("(время неизвестно)");
        line += QStringLiteral("  %1 файл(-ов)  %2").arg(s.files).arg(stateText(s));
        if (int(i) == undoAt)
            line += QStringLiteral("  ← tarsiko undo");
        if (int(i) == redoAt)
            line += QStringLiteral("  ← tarsiko redo");
        io.out.line(line.toUtf8());
    }
    return exitDone;
}

int walk(FileSystem &fs, Streams &io, const TerminalCall &call, FolderHistory::Action action)
{
    const std::optional<FolderKey> key = keyOf(fs, io, call);
    if (!key)
        return exitWrongCall;
    FolderHistory history(fs);
    catchStops();
    ProgressLine progress(!call.quiet && ::isatty(STDERR_FILENO) == 1,
                          action == FolderHistory::Action::Redo
                              ? QStringLiteral("Повтор переименования")
                              : QStringLiteral("Отмена переименования"),
                          0);
    FolderHistory::Outcome outcome;
    bool told = false;
    for (;;) {
        outcome = history.run(*key, action, [&](qsizetype done, qsizetype count) {
            progress.step(done, count);
            if (stopAsked && done < count)
                stopNow(io, progress, done, count);
        });
        if (outcome.kind != FolderHistory::Outcome::Kind::Busy)
            break;
        // Another job, undo or redo of the folder runs: this one follows it.
        tellWaiting(io, told);
        if (stopAsked)
            return exitStopped;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    progress.end();
    const QString status = outcomeStatusText(action, outcome);
    const QString detail = outcomeDetailText(action, outcome);
    const bool done = outcome.kind == FolderHistory::Outcome::Kind::Done;
    const bool whole = done && outcome.report.alone() == 0;
    if (call.json) {
        QJsonObject top;
        top.insert(QStringLiteral("command"), action == FolderHistory::Action::Redo
                                                  ? QStringLiteral("redo")
                                                  : QStringLiteral("undo"));
        putName(top, QStringLiteral("folder"), key->path);
        top.insert(QStringLiteral("status"), done ? QStringLiteral("done")
                                             : outcome.kind == FolderHistory::Outcome::Kind::Nothing
                                                 ? QStringLiteral("nothing")
                                                 : QStringLiteral("refused"));
        top.insert(QStringLiteral("text"), status);
        top.insert(QStringLiteral("restored"), qint64(outcome.report.restored));
        top.insert(QStringLiteral("left"), qint64(outcome.report.alone()));
        QJsonArray left;
        for (const KeptEntry &k : outcome.report.leftEntries) {
            QJsonObject o;
            putName(o, QStringLiteral("name"), k.entry);
            o.insert(QStringLiteral("reason"), keptReasonCode(k));
            o.insert(QStringLiteral("text"), keptReason(k));
            left.append(o);
        }
        top.insert(QStringLiteral("left_files"), left);
        io.out.write(QByteArrayView(QJsonDocument(top).toJson(QJsonDocument::Indented)));
    } else if (done && !call.quiet) {
        io.out.line(status.toUtf8());
    } else if (!done) {
        io.say(status);
    }
    if (!detail.isEmpty())
        io.err.line(detail.toUtf8());
    return whole ? exitDone : exitKept;
}

int run(FileSystem &fs, Streams &io, const QByteArrayList &arguments)
{
    const TerminalCall call = parseTerminalCall(arguments);
    if (call.help) {
        io.out.write(usageText());
        return exitDone;
    }
    if (!call.error.isEmpty()) {
        io.say(call.error);
        io.err.write(QStringLiteral("Справка / help: tarsiko --help\n"));
        return exitWrongCall;
    }
    switch (call.command) {
    case TerminalCall::Command::Rename:
        return rename(fs, io, call);
    case TerminalCall::Command::Undo:
        return walk(fs, io, call, FolderHistory::Action::Undo);
    case TerminalCall::Command::Redo:
        return walk(fs, io, call, FolderHistory::Action::Redo);
    case TerminalCall::Command::History:
        return showHistory(fs, io, call);
    }
    return exitWrongCall;
}

} // namespace

int runTerminal(FileSystem &fs, const QByteArrayList &arguments)
{
    Streams io;
    const int status = run(fs, io, arguments);
    io.out.flush();
    io.err.flush();
    return status;
}

int runTerminal(int argc, char *argv[])
{
    // A reader that has gone (`| head`) ends the output, not the program:
    // the job under way ends and is journalled.
    std::signal(SIGPIPE, SIG_IGN);
    if (::geteuid() == 0)
        std::fputs("tarsiko: внимание: запущено от root, права доступа не защищают файлы"
                   " / warning: running as root\n",
                   stderr);
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return runTerminal(FileSystem::real(), arguments);
}

} // namespace tarsiko
