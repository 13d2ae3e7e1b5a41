// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_execute.h"

#include "core/rename/entry_move.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace tarsiko {

namespace {

// What stands under the planned names now, looked at on a thread of its own
// at most `ahead` steps ahead of the renames. Made just before each rename on
// the renaming thread, the look was a sixth of the job at 100,000 files on
// tmpfs (tarsiko-bench, rename_job_floor 1.29 against 1.09 to 1.15 from the
// thread beside, as without any look); a name is then looked at at most
// `ahead` renames before its own, a millisecond or so. Where that thread has
// not come so far, or cannot be had, the renaming thread looks itself.
class LookAhead {
public:
    static constexpr qsizetype ahead = 64;
    // Below this many steps a thread is not worth starting.
    static constexpr qsizetype fewest = 256;

    LookAhead(FileSystem &fs, const FolderHandle &folder, const RenamePlan &plan,
              const ListedNames &entries)
        : fs_(fs), folder_(folder), plan_(plan), entries_(entries), seen_(size_t(plan.size()), 0)
    {
        if (plan.size() < fewest || !fs.looksFromManyThreads() ||
            std::thread::hardware_concurrency() < 2)
            return;
        try {
            thread_ = std::thread([this] { look(); });
        } catch (const std::system_error &) {
        }
    }
    ~LookAhead()
    {
        stop_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
    }
    LookAhead(const LookAhead &) = delete;
    LookAhead &operator=(const LookAhead &) = delete;

    // The renames have come to `step`.
    void reach(qsizetype step) { reached_.store(step, std::memory_order_relaxed); }
    // The inode under step's name now or a moment ago, 0 where none is known.
    std::uint64_t inodeAt(qsizetype step)
    {
        if (looked_.load(std::memory_order_acquire) > step)
            return seen_[size_t(step)];
        return inodeNow(step);
    }

private:
    std::uint64_t inodeNow(qsizetype step) const
    {
        const auto st = fs_.statEntry(folder_, entries_.bytes(plan_.indexes[size_t(step)]));
        return st ? st->inode : 0;
    }

    void look()
    {
        const qsizetype count = plan_.size();
        for (qsizetype step = 0; step < count; ++step) {
            for (;;) {
                if (stop_.load(std::memory_order_relaxed))
                    return;
                const qsizetype at = reached_.load(std::memory_order_relaxed);
                if (step < at)
                    step = at; // passed by: the renames looked themselves
                if (step - at <= ahead)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            if (step >= count)
                return;
            seen_[size_t(step)] = inodeNow(step);
            looked_.store(step + 1, std::memory_order_release);
        }
    }

    FileSystem &fs_;
    const FolderHandle &folder_;
    const RenamePlan &plan_;
    const ListedNames &entries_;
    std::vector<std::uint64_t> seen_;
    std::thread thread_;
    alignas(64) std::atomic<qsizetype> reached_{-1};
    alignas(64) std::atomic<qsizetype> looked_{0};
    std::atomic<bool> stop_{false};
};

} // namespace

RenameReport executePlan(FileSystem &fs, const FolderHandle &folder, RenamePlan plan,
                         const ListedNames &entries,
                         const std::function<void(qsizetype)> &entryDone, RenameJournal *journal,
                         const std::vector<std::uint64_t> *inodes)
{
    RenameReport report;
    EntryMover mover(fs, folder);
    qsizetype step = 0;
    if (journal && journal->held()) {
        mover.placeholderMade = [&](const EntryStat &made) {
            journal->notePlaceholder(step, made.inode);
        };
    }
    std::vector<qsizetype> failedSteps;
    const qsizetype count = entries.count();
    std::optional<LookAhead> ahead;
    if (inodes)
        ahead.emplace(fs, folder, plan, entries);
    for (qsizetype i = 0; i < count; ++i) {
        if (step < plan.size() && plan.indexes[size_t(step)] == i) {
            const QByteArrayView entry = entries.bytes(i);
            const QByteArrayView to = plan.newNames.at(step);
            if (ahead)
                ahead->reach(step);
            const auto replaced = [&] {
                if (!inodes || !inodeKnown((*inodes)[size_t(step)]) || entries.namesUnchanged())
                    return false;
                const std::uint64_t now = ahead->inodeAt(step);
                return inodeKnown(now) && now != (*inodes)[size_t(step)];
            };
            if (replaced()) {
                report.failed.push_back({i, entry.toByteArray(),
                                         FsError{kept::replacedDuringJob, folder.pathOf(entry)}});
                failedSteps.push_back(step);
            } else if (Status moved = mover.move(entry, to, plan.caseTemps.at(step)); !moved) {
                report.failed.push_back({i, entry.toByteArray(), moved.error()});
                failedSteps.push_back(step);
            }
            ++step;
        }
        if (entryDone)
            entryDone(i);
    }

    ahead.reset(); // before the plan's lists move
    // What was renamed is the plan less its failures: as a rule all of it.
    if (failedSteps.empty()) {
        report.renamed = std::move(plan.indexes);
        report.newNames = std::move(plan.newNames);
    } else {
        report.renamed.reserve(size_t(plan.size()) - failedSteps.size());
        auto failed = failedSteps.cbegin();
        for (qsizetype k = 0; k < plan.size(); ++k) {
            if (failed != failedSteps.cend() && *failed == k) {
                ++failed;
                continue;
            }
            report.renamed.push_back(plan.indexes[size_t(k)]);
            report.newNames.append(plan.newNames.at(k));
        }
    }
    report.failedSteps = std::move(failedSteps);
    return report;
}

} // namespace tarsiko
