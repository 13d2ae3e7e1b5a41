// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_job.h"

#include "core/process/parts.h"
#include "core/rename/rename_execute.h"
#include "core/rename/rename_plan.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tarsiko {

Result<FolderHandle> RenameJob::openListedFolder()
{
    auto opened = fs_.openFolder(in_.folder);
    if (opened && in_.folderDevice != 0 &&
        (opened->device() != in_.folderDevice || opened->inode() != in_.folderInode))
        return FsError{ESTALE, in_.folder};
    return opened;
}

RenameReport RenameJob::renameAll(const Hooks &hooks)
{
    RenameReport report;
    const ListedNames &entries = *in_.entries;
    FolderHandle folder;
    if (entries.count() > 0) {
        if (auto opened = openListedFolder())
            folder = std::move(*opened);
        else
            report.folderError = opened.error();
    }

    // The list is not read again until the job has ended: the entries are the
    // names listed when it started, the numbers their places in it.
    RenamePlan plan = planRenames(entries, NameRule(in_.templateText, in_.extensionText));
    for (qsizetype i : plan.refused)
        report.refused.push_back({i, entries.bytes(i).toByteArray(), std::nullopt});
    report.unchanged = plan.unchanged;
    if (report.folderError) {
        for (qsizetype i : plan.indexes)
            report.failed.push_back({i, entries.bytes(i).toByteArray(), report.folderError});
        return report;
    }

    // What stands under each name now, not when the list was read: a file
    // saved again since is another inode, and a folder put under a listed
    // name is no file of the list's, and keeps its name.
    std::vector<std::uint64_t> inodes = inodesOf(folder, plan, report);
    if (journal_ && plan.size() > 0) {
        auto self = fs_.statEntry(folder, ".");
        if (Status written =
                journal_->write(folder, plan, entries, inodes, self ? self->bornNs : 0))
            report.journalled = plan.size();
        else
            report.journalError = written.error();
    }
    RenameReport done = executePlan(fs_, folder, std::move(plan), entries, hooks.entryDone,
                                    report.journalled > 0 ? journal_ : nullptr, &inodes);
    report.renamed = std::move(done.renamed);
    report.newNames = std::move(done.newNames);
    report.failedSteps = std::move(done.failedSteps);
    std::move(done.failed.begin(), done.failed.end(), std::back_inserter(report.failed));
    return report;
}

std::vector<std::uint64_t> RenameJob::inodesOf(const FolderHandle &folder, RenamePlan &plan,
                                               RenameReport &report)
{
    const size_t count = size_t(plan.size());
    std::vector<std::uint64_t> inodes(count, 0);
    // Where the file system says that nothing in the folder was added,
    // removed or renamed since the listing, each name still leads to the
    // inode listed, and the listing's are taken. Looking at every name cost
    // about a twentieth of the job at 100,000 files on tmpfs, its own time
    // and the slower renames after it (tarsiko-bench, rename_job_floor 1.16
    // to 1.20 in three runs with the looks, 1.11 to 1.23 in six without,
    // median 1.13, runs taking turns).
    if (in_.entries->namesUnchanged()) {
        bool known = true;
        for (size_t k = 0; k < count && known; ++k) {
            inodes[k] = in_.entries->inode(plan.indexes[k]);
            known = inodeKnown(inodes[k]);
        }
        if (known)
            return inodes;
        std::fill(inodes.begin(), inodes.end(), 0);
    }
    // Else one look per entry, a microsecond each on a fast disk: shared
    // among a few threads from a thousand entries on, where they cost a
    // fifth of the job on one (the one place the job uses threads).
    std::vector<char> isFolder(count, 0);
    const unsigned parts = partCount(count, fs_.looksFromManyThreads() ? 0 : 1, 1024);
    forEachPart(count, parts, [&](unsigned, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            auto st = fs_.statEntry(folder, in_.entries->bytes(plan.indexes[k]));
            if (st) {
                inodes[k] = st->inode;
                isFolder[k] = st->kind == DirEntry::Kind::Folder;
            }
        }
    });
    std::vector<qsizetype> folders;
    for (size_t k = 0; k < count; ++k) {
        if (!isFolder[k])
            continue;
        const qsizetype i = plan.indexes[k];
        folders.push_back(qsizetype(k));
        report.failed.push_back({i, in_.entries->bytes(i).toByteArray(),
                                 FsError{EISDIR, folder.pathOf(in_.entries->bytes(i))}});
    }
    if (folders.empty())
        return inodes;
    // Seldom: the plan again without them.
    RenamePlan kept;
    std::vector<std::uint64_t> keptInodes;
    kept.unchanged = plan.unchanged;
    kept.refused = std::move(plan.refused);
    auto skip = folders.begin();
    for (qsizetype k = 0; k < plan.size(); ++k) {
        if (skip != folders.end() && *skip == k) {
            ++skip;
            continue;
        }
        kept.indexes.push_back(plan.indexes[size_t(k)]);
        kept.newNames.append(plan.newNames.at(k));
        kept.caseTemps.append(plan.caseTemps.at(k));
        keptInodes.push_back(inodes[size_t(k)]);
    }
    plan = std::move(kept);
    return keptInodes;
}

void RenameJob::finish(RenameReport &report)
{
    if (report.journalled > 0 && !report.journalError) {
        // Failing, the job is still undoable, as an interrupted one.
        if (Status ended = journal_->finish(qsizetype(report.renamed.size()), report.failedSteps);
            !ended)
            report.journalError = ended.error();
    }
}

} // namespace tarsiko
