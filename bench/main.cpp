// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// tarsiko-bench [--files N] [--dir PATH] [--state PATH] [--reps K]
//               [--platform offscreen|xcb] [--no-peers] [--terminal] [--program PATH]
//
// Makes its own folders of N files inside PATH (default: the system's
// temporary folder), keeps the job's journals in a folder of its own inside
// the --state PATH (default /var/tmp, on the disk as a user's home is) and
// times, K times each (default 9), every figure of the
// program against its limit, the same work done straight over the system
// calls, taking turns between figure and limit. Prints the median of each,
// one line per figure:
//
//   NAME files=N us_per_file=X ratio=R
//
// R being the figure over its limit (a paired figure is followed by a comment
// line with the ratio of every round), then the peak resident memory and the
// rows of the peer programs (over the rename limit) unless --no-peers.
// The terminal job's rows close the report; --terminal gives those alone.

#include "core/process/memory.h"
#include "figures.h"
#include "peers.h"
#include "plain.h"
#include "terminal.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Options {
    long files = 100000;
    std::string dir;
    std::string state = "/var/tmp";
    int reps = 9;
    std::string platform = "offscreen";
    bool peers = true;
    bool terminalOnly = false;
    std::string program = TARSIKO_PROGRAM;
};

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "tarsiko-bench: %s\nusage: tarsiko-bench [--files N] [--dir PATH] [--state PATH] "
                 "[--reps K] [--platform offscreen|xcb] [--no-peers] [--terminal] "
                 "[--program PATH]\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-peers") {
            o.peers = false;
            continue;
        }
        if (a == "--terminal") {
            o.terminalOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            usage(("missing value after " + a).c_str());
        const char *v = argv[++i];
        char *end = nullptr;
        if (a == "--files") {
            o.files = std::strtol(v, &end, 10);
            if (*end || o.files < 1)
                usage("--files takes a number of at least 1");
        } else if (a == "--reps") {
            o.reps = int(std::strtol(v, &end, 10));
            if (*end || o.reps < 1)
                usage("--reps takes a number of at least 1");
        } else if (a == "--dir") {
            o.dir = v;
        } else if (a == "--state") {
            o.state = v;
        } else if (a == "--platform") {
            o.platform = v;
        } else if (a == "--program") {
            o.program = v;
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    return o;
}

[[noreturn]] void failed(const char *figure)
{
    std::fprintf(stderr, "tarsiko-bench: %s did not do its work; no figures\n", figure);
    std::exit(1);
}

void row(const char *name, long files, double seconds, double limitSeconds)
{
    std::printf("%s files=%ld us_per_file=%.3f ratio=%.3f\n", name, files,
                seconds * 1e6 / double(files), seconds / limitSeconds);
    std::fflush(stdout);
}

// A figure timed in rounds, each round against the limit measured in that
// round beside it: the median time and the median of the rounds' ratios, so
// that the machine's pace, which drifts from minute to minute, cancels out.
void pairedRow(const char *name, long files, const std::vector<double> &seconds,
               const std::vector<double> &limitSeconds)
{
    std::vector<double> ratios;
    for (size_t k = 0; k < seconds.size() && k < limitSeconds.size(); ++k)
        ratios.push_back(seconds[k] / limitSeconds[k]);
    std::printf("%s files=%ld us_per_file=%.3f ratio=%.3f\n", name, files,
                bench::median(seconds) * 1e6 / double(files), bench::median(ratios));
    // Every round's ratio, in the order run, so that a reader sees the
    // spread behind the median.
    std::printf("#   %s rounds:", name);
    for (const double r : ratios)
        std::printf(" %.3f", r);
    std::printf("\n");
    std::fflush(stdout);
}

// A private settings store, so the benchmark neither reads nor changes the
// user's own settings.
std::string privateConfig()
{
    char home[] = "/tmp/tarsiko-bench-config-XXXXXX";
    if (!::mkdtemp(home)) {
        std::perror("tarsiko-bench: settings folder");
        std::exit(2);
    }
    ::setenv("XDG_CONFIG_HOME", home, 1);
    return home;
}

void removeConfig(const std::string &home)
{
    const std::string cmd = "rm -rf -- '" + home + "'";
    [[maybe_unused]] const int rc = std::system(cmd.c_str());
}

// Settings that remember `folder` (and measuring, when asked), in a settings
// folder of their own.
std::string startupConfig(const std::string &base, const std::string &name,
                          const std::string &folder, bool measure)
{
    const std::string home = bench::makeFolder(base, name.c_str());
    const std::string dir = bench::makeFolder(home, "Tarsiko");
    std::FILE *f = std::fopen((dir + "/Tarsiko.conf").c_str(), "w");
    if (!f)
        failed("startup settings");
    std::fprintf(f, "[directory]\ncheck=1\nvalue=%s\n", folder.c_str());
    if (measure)
        std::fprintf(f, "[fail]\nvalue=1\n");
    std::fclose(f);
    return home;
}

void removeStartupConfig(const std::string &home)
{
    ::unlink((home + "/Tarsiko/Tarsiko.conf").c_str());
    ::rmdir((home + "/Tarsiko").c_str());
    ::rmdir(home.c_str());
}

std::string freshFolder(const std::string &base, long n)
{
    static int number = 0;
    const std::string name = "run" + std::to_string(number++);
    const std::string folder = bench::makeFolder(base, name.c_str());
    bench::makeFiles(folder, n, "f", ".dat");
    bench::settle(folder);
    return folder;
}

// The terminal job: in this process against its own calls (its renames
// inside the open folder and its journal written and flushed), and as a
// process of its own, start-up included, against the peers, each run on a
// fresh folder, taking turns.
void terminalFigures(const Options &opt, const std::string &base,
                     const std::vector<bench::Peer> &peers)
{
    const long n = opt.files;
    std::vector<double> limit, job, process;
    std::vector<std::vector<double>> peerTimes(peers.size());
    for (int k = 0; k < opt.reps; ++k) {
        std::string folder = freshFolder(base, n);
        limit.push_back(bench::limitTerminalJob(folder, n));
        bench::removeFolder(folder);

        folder = freshFolder(base, n);
        job.push_back(bench::timeTerminalJob(QByteArray::fromStdString(folder), n));
        bench::removeFolder(folder);
        if (job.back() < 0)
            failed("terminal_job");

        folder = freshFolder(base, n);
        process.push_back(bench::timeTerminalProcess(opt.program, folder, n));
        bench::removeFolder(folder);
        if (process.back() < 0)
            failed("terminal_process");

        for (size_t p = 0; p < peers.size(); ++p) {
            if (peers[p].program.empty())
                continue;
            folder = freshFolder(base, n);
            const double pt = bench::runPeer(peers[p], folder, base, n);
            bench::removeFolder(folder);
            if (pt >= 0)
                peerTimes[p].push_back(pt);
        }
    }
    const double lim = bench::median(limit);
    row("limit_terminal_job", n, lim, lim);
    // At most 1.05: the job beyond its own calls (the folder read, the
    // renames, the journal) is its order of the names, the plan and the look
    // at each file.
    pairedRow("terminal_job", n, job, limit);
    pairedRow("terminal_process", n, process, limit);
    for (size_t p = 0; p < peers.size(); ++p) {
        if (peerTimes[p].size() != size_t(opt.reps))
            continue;
        const std::string name = peers[p].name;
        pairedRow(name.c_str(), n, peerTimes[p], limit);
        // Below 1 the terminal job, start-up included, is ahead.
        pairedRow(("terminal_process_vs_" + name).c_str(), n, process, peerTimes[p]);
        std::vector<double> ahead;
        for (size_t k = 0; k < process.size(); ++k)
            ahead.push_back(process[k] - peerTimes[p][k]);
        std::printf("terminal_process_minus_%s files=%ld ms=%.2f\n", name.c_str(), n,
                    bench::median(ahead) * 1e3);
        std::printf("#   terminal_process_minus_%s rounds, ms:", name.c_str());
        for (const double d : ahead)
            std::printf(" %.2f", d * 1e3);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// A new folder of the benchmark's own, from a mkdtemp template.
std::string privateFolder(std::string name)
{
    if (!::mkdtemp(name.data())) {
        std::perror(("tarsiko-bench: " + name).c_str());
        std::exit(2);
    }
    return name;
}

// The state folder of the job's journals, under `where`, named in
// XDG_STATE_HOME.
std::string privateState(const std::string &where)
{
    const std::string state = privateFolder(where + "/tarsiko-bench-state-XXXXXX");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    return state;
}

int terminalOnly(const Options &opt)
{
    const std::string config = privateConfig();
    std::setlocale(LC_NUMERIC, "C");
    const std::string where = opt.dir.empty() ? QDir::tempPath().toStdString() : opt.dir;
    const std::string base = privateFolder(where + "/tarsiko-bench-XXXXXX");
    const std::string state = privateState(opt.state);
    std::printf("# dir=%s fs=%s files=%ld reps=%d cpus=%ld cpu=\"%s\"\n", where.c_str(),
                bench::fileSystemType(base).c_str(), opt.files, opt.reps,
                ::sysconf(_SC_NPROCESSORS_ONLN), bench::cpuModel().c_str());
    std::printf("# state=%s state_fs=%s program=%s\n", state.c_str(),
                bench::fileSystemType(state).c_str(), opt.program.c_str());
    const std::vector<bench::Peer> peers =
        opt.peers ? bench::findPeers() : std::vector<bench::Peer>{};
    terminalFigures(opt, base, peers);
    removeConfig(state);
    ::rmdir(base.c_str());
    removeConfig(config);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
        int childArgc = 1;
        return bench::startupChild(childArgc, argv, std::strtol(argv[2], nullptr, 10));
    }
    if (argc == 3 && std::strcmp(argv[1], "--job-child") == 0) {
        int childArgc = 1;
        return bench::jobChild(childArgc, argv, std::strtol(argv[2], nullptr, 10));
    }
    const Options opt = parse(argc, argv);
    if (opt.terminalOnly)
        return terminalOnly(opt);
    ::setenv("QT_QPA_PLATFORM", opt.platform.c_str(), 1);
    const std::string config = privateConfig();
    tarsiko::returnLargeBlocksToSystem(); // the job runs here too
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarsiko"));
    QApplication::setOrganizationName(QStringLiteral("Tarsiko"));
    std::setlocale(LC_NUMERIC, "C"); // the report is for scripts

    const std::string where = opt.dir.empty() ? QDir::tempPath().toStdString() : opt.dir;
    const std::string base = privateFolder(where + "/tarsiko-bench-XXXXXX");
    const long n = opt.files;
    const int reps = opt.reps;
    if (reps < 5)
        std::fprintf(stderr, "note: %d repetitions; the figures want at least 5\n", reps);

    std::printf("# dir=%s fs=%s files=%ld reps=%d cpus=%ld cpu=\"%s\"\n", where.c_str(),
                bench::fileSystemType(base).c_str(), n, reps, ::sysconf(_SC_NPROCESSORS_ONLN),
                bench::cpuModel().c_str());
    std::fflush(stdout);

    // The job's journal goes where a user's goes, under a home on the disk
    // rather than beside the folders it renames, but into a folder of its
    // own, nowhere near the user's own journals.
    const std::string state = privateState(opt.state);
    std::printf("# state=%s state_fs=%s\n", state.c_str(), bench::fileSystemType(state).c_str());
    std::fflush(stdout);

    bench::mainWindow();

    // --- The list and the measurement read one folder that stays as it is.
    const std::string shared = bench::makeFolder(base, "listed");
    bench::makeFiles(shared, n, "f", ".dat");
    bench::settle(shared);
    const QByteArray sharedBytes = QByteArray::fromStdString(shared);
    // The measurement's limit knows the names, as the program knows them from
    // its list: it reads no folder.
    const std::vector<std::string> sharedNames = bench::folderNames(shared);
    {
        long count = 0;
        long long total = 0;
        bench::limitList(shared, count); // warm both sides once
        bench::timeList(sharedBytes, QStringLiteral("*.dat"), true, count);
        bench::limitMeasure(shared, sharedNames, total);
    }

    std::vector<double> limitList, list, limitMeasure, measure;
    for (int k = 0; k < reps; ++k) {
        long plainCount = 0, count = 0;
        limitList.push_back(bench::limitList(shared, plainCount));
        list.push_back(bench::timeList(sharedBytes, QStringLiteral("*.dat"), true, count));
        if (count != n || plainCount != n)
            failed("list");
    }
    if (!bench::listShowsNames())
        failed("list");
    if (bench::timeMeasure(sharedBytes, n) < 0) // warm the measured side too
        failed("measure");
    for (int k = 0; k < reps; ++k) {
        long long total = 0;
        limitMeasure.push_back(bench::limitMeasure(shared, sharedNames, total));
        const double t = bench::timeMeasure(sharedBytes, n);
        if (t < 0)
            failed("measure");
        measure.push_back(t);
    }

    // --- Start-up with the shared folder remembered, measuring off and on,
    // against one listing (and one measurement) over the start-up of the
    // same program on an empty folder.
    const std::string empty = bench::makeFolder(base, "empty");
    const std::string emptyConfig = startupConfig(base, "config-empty", empty, false);
    const std::string offConfig = startupConfig(base, "config-off", shared, false);
    const std::string onConfig = startupConfig(base, "config-on", shared, true);
    std::vector<double> startEmpty, startOff, startOn, startLimitOff, startLimitOn, startCwd;
    double programPeakMb = 0;         // the program's own, with the N names listed
    bench::timeStartup(offConfig, n); // warm
    for (int k = 0; k < reps; ++k) {
        long plainCount = 0;
        long long total = 0;
        const double listing = bench::limitList(shared, plainCount);
        const double measuring = bench::limitMeasure(shared, sharedNames, total);
        startEmpty.push_back(bench::timeStartup(emptyConfig, 0));
        startLimitOff.push_back(startEmpty.back() + listing);
        startLimitOn.push_back(startEmpty.back() + listing + measuring);
        double peak = 0;
        startOff.push_back(bench::timeStartup(offConfig, n, &peak));
        programPeakMb = std::max(programPeakMb, peak);
        startOn.push_back(bench::timeStartup(onConfig, n));
        // Started inside the folder of N files, remembering the empty one:
        // only the remembered folder is to be read.
        startCwd.push_back(bench::timeStartup(emptyConfig, 0, nullptr, shared));
        if (startEmpty.back() < 0 || startOff.back() < 0 || startOn.back() < 0 ||
            startCwd.back() < 0)
            failed("startup");
    }
    for (const std::string &c : {emptyConfig, offConfig, onConfig})
        removeStartupConfig(c);
    ::rmdir(empty.c_str());

    // --- The program's peak through a whole job: start-up with a fresh
    // folder of N files remembered, the job and the list read after it.
    double jobPeak = 0, jobRuMaxrss = 0;
    {
        const std::string folder = bench::makeFolder(base, "peak");
        bench::makeFiles(folder, n, "f", ".dat");
        bench::settle(folder);
        const std::string jobConfig = startupConfig(base, "config-job", folder, false);
        jobPeak = bench::jobPeakMb(jobConfig, n, &jobRuMaxrss);
        removeStartupConfig(jobConfig);
        bench::removeFolder(folder);
        if (jobPeak <= 0)
            failed("job_peak_rss_mb");
    }

    // --- Renaming takes a fresh folder for every run of every side.
    const std::vector<bench::Peer> peers =
        opt.peers ? bench::findPeers() : std::vector<bench::Peer>{};
    for (const bench::Peer &p : peers)
        if (p.program.empty())
            std::fprintf(stderr,
                         "note: %s is not installed (Debian package %s); its row is skipped\n",
                         p.name.c_str(), p.package.c_str());
    std::vector<double> limitRename, limitRenameFd, limitRenameJournal, roundLimitList, roundList,
        job;
    std::vector<std::vector<double>> peerTimes(peers.size());
    const auto freshFolder = [&] { return ::freshFolder(base, n); };
    for (int k = 0; k < reps; ++k) {
        std::string folder = freshFolder();
        limitRename.push_back(bench::limitRename(folder, n, "f", "Photo", ".dat"));
        bench::removeFolder(folder);

        folder = freshFolder();
        limitRenameFd.push_back(bench::limitRenameFd(folder, n, "f", "Photo", ".dat"));
        bench::removeFolder(folder);

        folder = freshFolder();
        limitRenameJournal.push_back(
            bench::limitRenameJournal(folder, state, n, "f", "Photo", ".dat"));
        bench::removeFolder(folder);

        // One reading of the list in this round, plain and the program's.
        long plainCount = 0, count = 0;
        roundLimitList.push_back(bench::limitList(shared, plainCount));
        roundList.push_back(bench::timeList(sharedBytes, QStringLiteral("*.dat"), true, count));
        if (count != n || plainCount != n)
            failed("list");

        folder = freshFolder();
        const double t = bench::timeRenameJob(QByteArray::fromStdString(folder), n);
        if (t < 0)
            failed("rename_job");
        job.push_back(t);
        bench::removeFolder(folder);

        for (size_t p = 0; p < peers.size(); ++p) {
            if (peers[p].program.empty())
                continue;
            folder = freshFolder();
            const double pt = bench::runPeer(peers[p], folder, base, n);
            bench::removeFolder(folder);
            if (pt < 0) {
                std::fprintf(stderr, "note: %s failed; its row is skipped\n",
                             peers[p].name.c_str());
                peerTimes[p].clear();
                continue;
            }
            peerTimes[p].push_back(pt);
        }
    }

    // How long the window left the window manager's questions unanswered
    // while a job ran, in a few rounds of their own (the file system that
    // tells the time of the last rename costs a little a call).
    std::vector<double> gaps;
    for (int k = 0; k < std::min(reps, 5); ++k) {
        const std::string folder = freshFolder();
        const double g = bench::longestUnanswered(QByteArray::fromStdString(folder), n);
        bench::removeFolder(folder);
        if (g < 0)
            failed("job_window_gap_ms");
        gaps.push_back(g);
    }

    // Each figure against its limit: the rename figures and the start-up
    // against the limits of their own rounds, the list and the measurement
    // against the plain reading taking turns with them.
    const double limRename = bench::median(limitRename);
    const double limRenameFd = bench::median(limitRenameFd);
    const double limList = bench::median(limitList);
    const double limMeasure = bench::median(limitMeasure);
    row("limit_rename", n, limRename, limRename);
    row("limit_rename_fd", n, limRenameFd, limRenameFd);
    const double limRenameJournal = bench::median(limitRenameJournal);
    row("limit_rename_journal", n, limRenameJournal, limRenameJournal);
    pairedRow("rename_job", n, job, limitRename);
    pairedRow("rename_job_fd", n, job, limitRenameFd);

    // What a job must do, with the calls it makes: its renames inside the
    // open folder, the 20 ms pause and one reading of the list; and the same
    // with the renames by full path, which cost more a call.
    std::vector<double> floor, floorPath;
    for (size_t k = 0; k < job.size(); ++k) {
        floor.push_back(limitRenameFd[k] + 0.020 + roundLimitList[k]);
        floorPath.push_back(limitRename[k] + 0.020 + roundLimitList[k]);
    }
    pairedRow("rename_job_floor", n, job, floor);
    pairedRow("rename_job_floor_path", n, job, floorPath);
    // The same with the journal's calls: its names written and flushed before
    // the first rename, its end written and flushed after the last.
    std::vector<double> journalFloor;
    for (size_t k = 0; k < job.size(); ++k)
        journalFloor.push_back(limitRenameJournal[k] + 0.020 + roundLimitList[k]);
    pairedRow("rename_job_journal", n, job, journalFloor);
    std::printf("#   targets: rename_job_journal <= 1.05, rename_job_floor <= 1.10\n");
    row("limit_list", n, limList, limList);
    pairedRow("list", n, list, limitList);
    row("limit_measure", n, limMeasure, limMeasure);
    pairedRow("measure", n, measure, limitMeasure);
    const double empty0 = bench::median(startEmpty);
    row("startup_empty", n, empty0, empty0);
    pairedRow("startup_off", n, startOff, startLimitOff);
    pairedRow("startup_measure", n, startOn, startLimitOn);
    pairedRow("startup_cwd", n, startCwd, startEmpty);
    // What the job costs beyond the renames themselves, its 20 ms pause and
    // the program's own reading of the list, all of its round: at 1,000 files
    // this should be close to 0. rename_job_extra holds the job against the
    // rename loop by full paths, rename_job_extra_fd against the loop inside
    // the open folder, as the job renames.
    std::vector<double> beyond, beyondFd;
    for (size_t k = 0; k < job.size(); ++k) {
        beyond.push_back(job[k] - limitRename[k] - 0.020 - roundList[k]);
        beyondFd.push_back(job[k] - limitRenameFd[k] - 0.020 - roundList[k]);
    }
    std::printf("rename_job_extra files=%ld us=%.0f\n", n, bench::median(beyond) * 1e6);
    std::printf("rename_job_extra_fd files=%ld us=%.0f\n", n, bench::median(beyondFd) * 1e6);
    // The program's peak resident memory with the folder of N names listed
    // (its own process, from start-up to the first painted window), and the
    // benchmark's own peak, which holds the limits' path tables too.
    std::printf("peak_rss_mb=%.1f\n", programPeakMb);
    // The program's peak through start-up, a whole job and the list after
    // it. getrusage's figure in the same child also counts the copy of this
    // benchmark that fork made before the program began, so it is only a
    // comment.
    std::printf("job_peak_rss_mb=%.1f\n", jobPeak);
    std::printf("#   job_peak_rss_mb ru_maxrss=%.1f\n", jobRuMaxrss);
    std::printf("bench_peak_rss_mb=%.1f\n", bench::peakRssMb());
    // The longest the window's thread left a question unanswered between the
    // click and the last rename: the median of the rounds, then each round.
    std::printf("job_window_gap_ms files=%ld ms=%.1f\n", n, bench::median(gaps) * 1e3);
    std::printf("#   job_window_gap_ms rounds:");
    for (const double g : gaps)
        std::printf(" %.1f", g * 1e3);
    std::printf("\n#   targets: job_window_gap_ms <= 100 at 1,000,000 files; job_peak_rss_mb <= "
                "120 and peak_rss_mb <= 90 at 1,000,000 files\n");
    for (size_t p = 0; p < peers.size(); ++p)
        if (peerTimes[p].size() == size_t(reps)) {
            pairedRow(peers[p].name.c_str(), n, peerTimes[p], limitRename);
            // The job against the peer, round by round: below 1 the job is
            // ahead.
            pairedRow(("rename_job_vs_" + peers[p].name).c_str(), n, job, peerTimes[p]);
        }
    std::fflush(stdout);
    terminalFigures(opt, base, peers);

    // Leave nothing behind.
    bench::removeFolder(shared);
    removeConfig(state);
    ::rmdir(base.c_str());
    removeConfig(config);
    return 0;
}
