// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/folder_watch.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <atomic>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarsiko {

namespace {

bool vouchedFor(int folderFd)
{
    struct statfs sf;
    if (::fstatfs(folderFd, &sf) != 0)
        return false;
    switch (static_cast<unsigned long>(sf.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// What changes a name's place; the folder itself gone or unmounted ends the
// watch (IN_IGNORED follows). One such event is all a watch needs to hear, and
// the kernel drops it then: left in place through a job, it would make every
// rename queue two events for it, up to a fourth of the job's time at 100,000
// files.
constexpr std::uint32_t watchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR | IN_ONESHOT;

// The program's one inotify instance, shared by every watch: instances are
// few per user (128 by default).
class Watches {
public:
    static const std::shared_ptr<Watches> &instance()
    {
        static const std::shared_ptr<Watches> watches = std::make_shared<Watches>();
        return watches;
    }

    ~Watches()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Starts watching; false where it cannot.
    bool add(int folderFd, int &wd, std::uint64_t &changes, std::uint64_t &overflows)
    {
        const std::lock_guard lock(mutex_);
        if (fd_ < 0 && !failed_) {
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            failed_ = fd_ < 0;
        }
        if (fd_ < 0)
            return false;
        char link[32];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
        wd = ::inotify_add_watch(fd_, link, watchedEvents);
        if (wd < 0)
            return false;
        drain(); // what came before does not count
        Watched &w = watched_[wd];
        ++w.users;
        changes = w.changes;
        overflows = overflows_;
        return true;
    }

    bool unchanged(int wd, std::uint64_t changes, std::uint64_t overflows)
    {
        const std::lock_guard lock(mutex_);
        if (!drain())
            return false;
        const auto w = watched_.find(wd);
        return w != watched_.end() && w->second.changes == changes && overflows_ == overflows;
    }

    void remove(int wd)
    {
        const std::lock_guard lock(mutex_);
        const auto w = watched_.find(wd);
        if (w == watched_.end() || --w->second.users > 0)
            return;
        (void)::inotify_rm_watch(fd_, wd); // refused where the kernel dropped it already
        watched_.erase(w);
    }

private:
    struct Watched {
        int users = 0;
        std::uint64_t changes = 0; // the watch's end (IN_IGNORED) counts too
    };

    // Takes in every event waiting; false when they could not be read.
    bool drain()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got < 0)
                return errno == EAGAIN;
            if (got == 0)
                return false;
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    ++overflows_;
                    continue;
                }
                const auto w = watched_.find(e->wd);
                if (w == watched_.end())
                    continue; // a watch given up
                ++w->second.changes;
            }
        }
    }

    std::mutex mutex_;
    int fd_ = -1;
    bool failed_ = false;
    std::unordered_map<int, Watched> watched_;
    std::uint64_t overflows_ = 0;
};

class InotifyWatch final : public FolderWatch {
public:
    InotifyWatch(std::shared_ptr<Watches> watches, int wd, std::uint64_t changes,
                 std::uint64_t overflows)
        : watches_(std::move(watches)), wd_(wd), changes_(changes), overflows_(overflows)
    {
    }
    ~InotifyWatch() override { watches_->remove(wd_); }
    // A change seen once is kept: the counts only grow, so the watch is
    // never quiet again, and is not asked again (a job asks after every
    // rename, and its own renames are changes).
    bool quiet() const override
    {
        if (changed_)
            return false;
        const bool quietNow = watches_->unchanged(wd_, changes_, overflows_);
        if (!quietNow)
            changed_ = true;
        return quietNow;
    }

private:
    std::shared_ptr<Watches> watches_;
    int wd_;
    std::uint64_t changes_, overflows_;
    mutable std::atomic<bool> changed_ = false;
};

} // namespace

std::shared_ptr<FolderWatch> watchFolder(int folderFd)
{
    if (!vouchedFor(folderFd))
        return nullptr;
    const std::shared_ptr<Watches> &watches = Watches::instance();
    int wd = -1;
    std::uint64_t changes = 0, overflows = 0;
    if (!watches->add(folderFd, wd, changes, overflows))
        return nullptr;
    return std::make_shared<InotifyWatch>(watches, wd, changes, overflows);
}

} // namespace tarsiko
