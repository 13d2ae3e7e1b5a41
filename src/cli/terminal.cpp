// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "cli/terminal.h"

#include "cli/output.h"
#include "cli/progress.h"
#include "core/app/command_line.h"
#include "core/folder/current_folder.h"
#include "core/folder/folder_path.h"
#include "core/fs/file_system.h"
#include "core/rename/job_journals.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"
#include "core/rename/plan_forecast.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_plan.h"
#include "core/rename/rename_undo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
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

OpenedFolder readFolder(FileSystem &fs, const TerminalCall &call)
{
    OpenedFolder opened;
    const QByteArray working = QFile::encodeName(QDir::currentPath());
    const QByteArray path = resolveFolderPath(working, call.folder);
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

int renameFiles(FileSystem &fs, Streams &io, const TerminalCall &call, CurrentFolder &folder)
{
    catchStops();
    JobJournals journals;
    std::unique_ptr<RenameJournal> journal = journals.fresh();
    const QString templateText = call.templateText;
    RenameJob job(fs,
                  {folder.path(), call.extension, [&templateText] { return templateText; }, &folder,
                   folder.folderDevice(), folder.folderInode()},
                  journal.get());
    ProgressLine progress(!call.quiet && ::isatty(STDERR_FILENO) == 1,
                          QStringLiteral("Переименование"), folder.count());
    const qsizetype count = folder.count();
    RenameReport report =
        job.run({{}, [&](qsizetype i) {
                     progress.step(i + 1);
                     if (stopAsked && i + 1 < count) {
                         // The journal on the disk stands for a job
                         // cut short: undo takes it as it is.
                         progress.end();
                         io.say(QStringLiteral("прервано после %1 из %2 файлов; вернуть"
                                               " имена: tarsiko undo ПАПКА / interrupted")
                                    .arg(i + 1)
                                    .arg(count));
                         io.err.flush();
                         std::_Exit(exitStopped);
                     }
                 }});
    progress.end();
    if (report.folderError) {
        io.say(folderErrorText(call.folder, *report.folderError));
        return exitWrongCall;
    }
    const bool undoable = report.journalled > 0 && !report.journalError;
    if (undoable)
        journals.prune(*journal);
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
    OpenedFolder opened = readFolder(fs, call);
    if (opened.error) {
        io.say(folderErrorText(call.folder, *opened.error));
        return exitWrongCall;
    }
    if (call.dryRun)
        return dryRun(fs, io, call, *opened.files);
    return renameFiles(fs, io, call, *opened.files);
}

// The folder a command names, open, for its device and inode.
std::optional<FolderHandle> openNamed(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    const QByteArray working = QFile::encodeName(QDir::currentPath());
    auto folder = fs.openFolder(resolveFolderPath(working, call.folder));
    if (!folder) {
        io.say(folderErrorText(call.folder, folder.error()));
        return std::nullopt;
    }
    return std::move(*folder);
}

// One job of a folder: its journal's name and what its summary says.
struct FolderJob {
    QByteArray name;
    RenameJournal::Record summary;
};

// The jobs of the folder (by device and inode), newest first, from the
// journals the window keeps in <state>/jobs: the names are ids in the order
// the jobs began.
std::vector<FolderJob> jobsOf(FileSystem &fs, const QByteArray &jobs, const FolderHandle &folder)
{
    std::vector<FolderJob> found;
    auto dir = fs.openFolder(jobs);
    if (!dir)
        return found;
    auto listing = fs.listFolder(*dir);
    if (!listing)
        return found;
    QByteArrayList names;
    for (qsizetype i = 0; i < listing->size(); ++i) {
        if (listing->name(i).endsWith(".journal"))
            names << listing->name(i).toByteArray();
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    for (const QByteArray &name : names) {
        const RenameJournal journal(jobs, std::nullopt, name);
        const RenameJournal::Loaded loaded = journal.loadSummary();
        if (loaded.record && loaded.record->device == folder.device() &&
            loaded.record->inode == folder.inode())
            found.push_back({name, *loaded.record});
    }
    return found;
}

QByteArray jobsFolder()
{
    return RenameJournal::defaultFolder() + "/jobs";
}

void printUndoJson(Streams &io, const QByteArray &folder, const QString &status,
                   const QString &text, const UndoReport *report)
{
    QJsonObject top;
    top.insert(QStringLiteral("command"), QStringLiteral("undo"));
    putName(top, QStringLiteral("folder"), folder);
    top.insert(QStringLiteral("status"), status);
    top.insert(QStringLiteral("text"), text);
    top.insert(QStringLiteral("restored"), qint64(report ? report->restored : 0));
    top.insert(QStringLiteral("left"), qint64(report ? report->left : 0));
    QJsonArray left;
    if (report) {
        for (const KeptEntry &k : report->leftEntries) {
            QJsonObject o;
            putName(o, QStringLiteral("name"), k.entry);
            o.insert(QStringLiteral("reason"), keptReasonCode(k));
            o.insert(QStringLiteral("text"), keptReason(k));
            left.append(o);
        }
    }
    top.insert(QStringLiteral("left_files"), left);
    io.out.write(QByteArrayView(QJsonDocument(top).toJson(QJsonDocument::Indented)));
}

// Undoes the newest job of the folder that was not undone, as the window's
// Ctrl+Z does: every file still under its new name goes back when its old
// name is free.
int undoLastJob(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    const std::optional<FolderHandle> folder = openNamed(fs, io, call);
    if (!folder)
        return exitWrongCall;
    const QByteArray jobs = jobsFolder();
    const std::vector<FolderJob> found = jobsOf(fs, jobs, *folder);
    const auto newest = std::find_if(found.begin(), found.end(), [](const FolderJob &j) {
        return j.summary.state != RenameJournal::State::Undone;
    });
    auto nothing = [&](const QString &why) {
        if (call.json)
            printUndoJson(io, folder->path(), QStringLiteral("nothing"), why, nullptr);
        else
            io.say(why);
        return exitKept;
    };
    if (newest == found.end())
        return nothing(QStringLiteral("Нечего отменять"));
    RenameJournal journal(jobs, std::nullopt, newest->name);
    // A running window holds the journal of its last job: that job is the
    // window's to undo.
    if (!journal.hold())
        return nothing(QStringLiteral("Эту работу держит открытое окно: отмените её там (Ctrl+Z)"));
    RenameUndo undo(fs, journal);
    const UndoOffer offer = undo.offer();
    if (offer.status != UndoOffer::Status::Ready)
        return nothing(undoToolTip(offer));
    catchStops();
    ProgressLine progress(!call.quiet && ::isatty(STDERR_FILENO) == 1,
                          QStringLiteral("Отмена переименования"), offer.files);
    const UndoReport report = undo.run([&](qsizetype done, qsizetype count) {
        progress.step(done);
        if (stopAsked && done < count) {
            progress.end();
            io.say(QStringLiteral("прервано после %1 из %2 файлов; tarsiko undo ПАПКА"
                                  " закончит / interrupted")
                       .arg(done)
                       .arg(count));
            io.err.flush();
            std::_Exit(exitStopped);
        }
    });
    progress.end();
    JobJournals(RenameJournal::defaultFolder()).prune(journal);
    const QString text = QStringLiteral("Отменено: %1 файл(-ов)").arg(report.restored);
    const QString left = undoResultText(report);
    if (call.json)
        printUndoJson(io, folder->path(), QStringLiteral("done"), text, &report);
    else if (!call.quiet)
        io.out.line(text.toUtf8());
    if (!left.isEmpty())
        io.err.line(left.toUtf8());
    return report.left > 0 ? exitKept : exitDone;
}

// The journals of this build keep no undone job to do again.
int redoLastUndo(Streams &io, const TerminalCall &call)
{
    (void)call;
    io.say(QStringLiteral("Нечего повторять: отменённые работы не хранятся"
                          " / nothing to redo: undone jobs are not kept"));
    return exitKept;
}

QString stateCode(RenameJournal::State state)
{
    switch (state) {
    case RenameJournal::State::Running:
        return QStringLiteral("interrupted");
    case RenameJournal::State::Finished:
        return QStringLiteral("done");
    case RenameJournal::State::Undone:
        return QStringLiteral("undone");
    }
    return QStringLiteral("done");
}

QString stateText(RenameJournal::State state)
{
    switch (state) {
    case RenameJournal::State::Running:
        return QStringLiteral("прервано");
    case RenameJournal::State::Finished:
        return QStringLiteral("выполнено");
    case RenameJournal::State::Undone:
        return QStringLiteral("отменено");
    }
    return {};
}

// The folder's jobs, newest first: when each began, how many files, and
// whether it was undone; the one an undo would take is marked.
int showHistory(FileSystem &fs, Streams &io, const TerminalCall &call)
{
    const std::optional<FolderHandle> folder = openNamed(fs, io, call);
    if (!folder)
        return exitWrongCall;
    const std::vector<FolderJob> found = jobsOf(fs, jobsFolder(), *folder);
    qsizetype undoAt = -1;
    for (size_t i = 0; i < found.size() && undoAt < 0; ++i) {
        if (found[i].summary.state != RenameJournal::State::Undone)
            undoAt = qsizetype(i);
    }
    auto startOf = [](const RenameJournal::Record &r) {
        return QDateTime::fromMSecsSinceEpoch(r.startedNs / 1000000, Qt::UTC);
    };
    auto filesOf = [](const RenameJournal::Record &r) {
        return r.renamed >= 0 ? r.renamed : r.count;
    };
    if (call.json) {
        QJsonArray list;
        for (size_t i = 0; i < found.size(); ++i) {
            const RenameJournal::Record &r = found[i].summary;
            QJsonObject o;
            o.insert(QStringLiteral("started"),
                     r.startedNs ? QJsonValue(startOf(r).toString(Qt::ISODateWithMs))
                                 : QJsonValue(QJsonValue::Null));
            o.insert(QStringLiteral("files"), qint64(filesOf(r)));
            o.insert(QStringLiteral("state"), stateCode(r.state));
            o.insert(QStringLiteral("text"), stateText(r.state));
            o.insert(QStringLiteral("undo_takes"), qsizetype(i) == undoAt);
            o.insert(QStringLiteral("redo_takes"), false);
            putName(o, QStringLiteral("recorded_folder"), r.folder);
            list.append(o);
        }
        QJsonObject top;
        top.insert(QStringLiteral("command"), QStringLiteral("history"));
        putName(top, QStringLiteral("folder"), folder->path());
        top.insert(QStringLiteral("jobs"), list);
        io.out.write(QByteArrayView(QJsonDocument(top).toJson(QJsonDocument::Indented)));
        return exitDone;
    }
    if (found.empty()) {
        io.out.line(QStringLiteral("Переименований в этой папке не было").toUtf8());
        return exitDone;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const RenameJournal::Record &r = found[i].summary;
        QString line =
            r.startedNs ? startOf(r).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : QStringLiteral("(время неизвестно)");
        line += QStringLiteral("  %1 файл(-ов)  %2").arg(filesOf(r)).arg(stateText(r.state));
        if (qsizetype(i) == undoAt)
            line += QStringLiteral("  ← tarsiko undo");
        io.out.line(line.toUtf8());
    }
    return exitDone;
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
        return undoLastJob(fs, io, call);
    case TerminalCall::Command::Redo:
        return redoLastUndo(io, call);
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
