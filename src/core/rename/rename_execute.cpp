// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_execute.h"

#include "core/rename/entry_move.h"

namespace tarsiko {

void executePlan(FileSystem &fs, const FolderHandle &folder, RenamePlan &plan,
                 const ListedNames &entries, const std::function<void(qsizetype)> &entryDone,
                 RenameReport &report, RenameJournal *journal,
                 const std::vector<std::uint64_t> *inodes)
{
    EntryMover mover(fs, folder);
    qsizetype step = 0;
    if (journal && journal->held()) {
        mover.placeholderMade = [&](const EntryStat &made) {
            journal->notePlaceholder(step, made.inode);
        };
    }
    std::vector<qsizetype> failedSteps;
    const qsizetype count = entries.count();
    for (qsizetype i = 0; i < count; ++i) {
        if (step < plan.size() && plan.indexes[size_t(step)] == i) {
            const QByteArrayView entry = entries.bytes(i);
            const QByteArrayView to = plan.newNames.at(step);
            const auto replaced = [&] {
                if (!inodes || !inodeKnown((*inodes)[size_t(step)]) || entries.namesUnchanged())
                    return false;
                auto st = fs.statEntry(folder, entry);
                return st && inodeKnown(st->inode) && st->inode != (*inodes)[size_t(step)];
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

    // What was renamed is the plan less its failures: as a rule all of it.
    if (failedSteps.empty()) {
        report.failedSteps.clear();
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
        plan.indexes.clear();
        plan.newNames.clear();
    }
    plan.caseTemps.clear();
    report.failedSteps = std::move(failedSteps);
}

} // namespace tarsiko
