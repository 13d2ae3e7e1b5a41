// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "plain.h"

#include "core/fs/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "tarsiko-bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

bool isDots(const char *n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

} // namespace

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double secondsSince(std::int64_t startNs)
{
    return double(nowNs() - startNs) * 1e-9;
}

std::string makeFolder(const std::string &base, const char *name)
{
    std::string path = base + "/" + name;
    if (::mkdir(path.c_str(), 0700) != 0)
        fail("cannot make " + path);
    return path;
}

void makeFiles(const std::string &folder, long n, const char *prefix, const char *ext)
{
    const int dir = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (dir < 0)
        fail("cannot open " + folder);
    char name[256];
    char content[32];
    for (long i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%s%ld%s", prefix, i, ext);
        const int len = std::snprintf(content, sizeof content, "%ld\n", i);
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail("cannot create " + folder + "/" + name);
        if (::write(fd, content, size_t(len)) != len)
            fail("cannot write " + folder + "/" + name);
        ::close(fd);
    }
    ::close(dir);
}

void removeFolder(const std::string &folder)
{
    std::vector<std::string> names;
    tarsiko::walkFolder(folder.c_str(),
                        [&](const char *name, unsigned char) { names.emplace_back(name); });
    for (const std::string &n : names)
        ::unlinkat(AT_FDCWD, (folder + "/" + n).c_str(), 0);
    ::rmdir(folder.c_str());
}

void settle(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

long countNames(const std::string &folder, const char *prefix)
{
    const size_t len = std::strlen(prefix);
    long count = 0;
    const int error = tarsiko::walkFolder(folder.c_str(), [&](const char *name, unsigned char) {
        if (std::strncmp(name, prefix, len) == 0)
            ++count;
    });
    return error == 0 ? count : -1;
}

double limitRename(const std::string &folder, long n, const char *from, const char *to,
                   const char *ext)
{
    std::vector<std::string> oldPaths, newPaths;
    oldPaths.reserve(size_t(n));
    newPaths.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        const std::string number = std::to_string(i);
        oldPaths.push_back(folder + "/" + from + number + ext);
        newPaths.push_back(folder + "/" + to + number + ext);
    }
    const std::int64_t start = nowNs();
    for (size_t i = 0; i < size_t(n); ++i)
        if (::renameat2(AT_FDCWD, oldPaths[i].c_str(), AT_FDCWD, newPaths[i].c_str(),
                        RENAME_NOREPLACE) != 0)
            fail("limit rename of " + oldPaths[i]);
    return secondsSince(start);
}

namespace {

// <stem>0<ext>, <stem>1<ext>, ...
std::vector<std::string> numberedNames(long n, const char *stem, const char *ext)
{
    std::vector<std::string> names;
    names.reserve(size_t(n));
    for (long i = 0; i < n; ++i)
        names.push_back(stem + std::to_string(i) + ext);
    return names;
}

} // namespace

double limitRenameFd(const std::string &folder, long n, const char *from, const char *to,
                     const char *ext)
{
    const std::vector<std::string> oldNames = numberedNames(n, from, ext);
    const std::vector<std::string> newNames = numberedNames(n, to, ext);
    const std::int64_t start = nowNs();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("cannot open " + folder);
    for (size_t i = 0; i < size_t(n); ++i)
        if (::renameat2(dir, oldNames[i].c_str(), dir, newNames[i].c_str(), RENAME_NOREPLACE) != 0)
            fail("limit rename of " + oldNames[i]);
    ::close(dir);
    return secondsSince(start);
}

double limitRenameJournal(const std::string &folder, const std::string &stateFolder, long n,
                          const char *from, const char *to, const char *ext)
{
    const std::vector<std::string> oldNames = numberedNames(n, from, ext);
    const std::vector<std::string> newNames = numberedNames(n, to, ext);
    const std::string journal = stateFolder + "/limit-journal";
    const std::int64_t start = nowNs();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int state = ::open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int out = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (dir < 0 || state < 0 || out < 0)
        fail("cannot open " + folder + " and its journal");
    // The names in blocks of a megabyte, as a journal streams them.
    std::string block;
    block.reserve(1 << 20);
    const auto writeAll = [&] {
        if (::write(out, block.data(), block.size()) != ssize_t(block.size()))
            fail("cannot write " + journal);
        block.clear();
    };
    for (size_t i = 0; i < size_t(n); ++i) {
        block.append(oldNames[i]).push_back('\0');
        block.append(newNames[i]).push_back('\0');
        if (block.size() >= (1 << 20) - 512)
            writeAll();
    }
    block.push_back('\0'); // the end mark's place
    writeAll();
    if (::fdatasync(out) != 0 || ::fsync(state) != 0)
        fail("cannot flush " + journal);
    for (size_t i = 0; i < size_t(n); ++i)
        if (::renameat2(dir, oldNames[i].c_str(), dir, newNames[i].c_str(), RENAME_NOREPLACE) != 0)
            fail("limit rename of " + oldNames[i]);
    const off_t end = ::lseek(out, 0, SEEK_END) - 1;
    if (::pwrite(out, "E", 1, end) != 1 || ::fdatasync(out) != 0)
        fail("cannot mark " + journal);
    ::close(out);
    ::close(state);
    ::close(dir);
    const double t = secondsSince(start);
    ::unlink(journal.c_str());
    return t;
}

double limitList(const std::string &folder, long &count)
{
    const std::int64_t start = nowNs();
    DIR *d = ::opendir(folder.c_str());
    if (!d)
        fail("cannot list " + folder);
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d))
        if (!isDots(e->d_name))
            names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    const double t = secondsSince(start);
    count = long(names.size());
    return t;
}

std::vector<std::string> folderNames(const std::string &folder)
{
    std::vector<std::string> names;
    if (tarsiko::walkFolder(folder.c_str(), [&](const char *name, unsigned char) {
            names.emplace_back(name);
        }) != 0)
        fail("cannot list " + folder);
    return names;
}

double limitMeasure(const std::string &folder, const std::vector<std::string> &names,
                    long long &total)
{
    const std::int64_t start = nowNs();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("cannot open " + folder);
    long long sum = 0;
    for (const std::string &name : names) {
        struct statx st;
        if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_SIZE,
                    &st) != 0)
            fail("cannot statx " + name);
        sum += (long long)st.stx_size;
    }
    ::close(dir);
    const double t = secondsSince(start);
    total = sum;
    return t;
}

std::string fileSystemType(const std::string &folder)
{
    char *real = ::realpath(folder.c_str(), nullptr);
    const std::string path = real ? real : folder;
    std::free(real);
    std::ifstream mounts("/proc/self/mounts");
    std::string line, best, bestType = "unknown";
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        fields >> device >> point >> type;
        const bool inside =
            path == point || point == "/" ||
            (path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
        if (inside && point.size() >= best.size()) {
            best = point;
            bestType = type;
        }
    }
    return bestType;
}

double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return double(std::strtoll(line.c_str() + 6, nullptr, 10)) / 1024.0;
    return -1;
}

std::string cpuModel()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
