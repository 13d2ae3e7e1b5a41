// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "peers.h"

#include "plain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

std::string onPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Runs argv in cwd with stdin from `input` (or /dev/null) and its output
// discarded; returns the exit status and the seconds it took.
int run(const std::vector<std::string> &argv, const std::string &cwd, const std::string &input,
        double &seconds)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const std::int64_t start = nowNs();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    seconds = secondsSince(start);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when `program -V` says it is the perl rename (util-linux has a
// rename of its own with another syntax).
bool isPerlRename(const std::string &program)
{
    const std::string cmd = "'" + program + "' -V 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char buf[512];
    std::string text;
    while (std::fgets(buf, sizeof buf, p))
        text += buf;
    ::pclose(p);
    return text.find("File::Rename") != std::string::npos || text.find("perl") != std::string::npos;
}

} // namespace

std::vector<Peer> findPeers()
{
    Peer perl{"perl_rename", onPath("file-rename"), "rename"};
    if (perl.program.empty()) {
        const std::string r = onPath("rename");
        if (!r.empty() && isPerlRename(r))
            perl.program = r;
    }
    Peer mmv{"mmv", onPath("mmv"), "mmv"};
    return {perl, mmv};
}

double runPeer(const Peer &peer, const std::string &folder, const std::string &scratch, long n)
{
    std::vector<std::string> argv;
    std::string input;
    if (peer.name == "perl_rename") {
        // The names come on standard input, as `ls | rename ...` gives them:
        // 100,000 names do not fit on one command line.
        input = scratch + "/names.txt";
        std::ofstream names(input);
        for (long i = 0; i < n; ++i)
            names << 'f' << i << ".dat\n";
        argv = {peer.program, "s/^f/Photo/"};
    } else {
        argv = {peer.program, "f*.dat", "Photo#1.dat"};
    }
    double seconds = 0;
    const int status = run(argv, folder, input, seconds);
    if (!input.empty())
        ::unlink(input.c_str());
    if (status != 0 || countNames(folder, "Photo") != n)
        return -1;
    return seconds;
}

} // namespace bench
