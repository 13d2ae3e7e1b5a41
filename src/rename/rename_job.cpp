// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "rename/rename_job.h"

#include "rename/rename_execute.h"
#include "rename/rename_plan.h"

#include <cerrno>

namespace tarsiko {

namespace {

// The plan of the job, the template read again for every entry: the rule is
// prepared again only when the text is not the one it was made from. In
// any-extension mode the caller hears of each entry before its template is
// read.
RenamePlan planJob(const RenameJob::Inputs &in, const RenameJob::Hooks &hooks)
{
    const qsizetype count = in.entries->count();
    const bool anyExtension = in.extensionText == QLatin1String("*");
    QString templateText = in.templateText();
    NameRule rule(templateText, in.extensionText);
    RenamePlanner planner(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (anyExtension && hooks.entryStarting)
            hooks.entryStarting(i);
        if (QString now = in.templateText(); now != templateText) {
            templateText = std::move(now);
            rule = NameRule(templateText, in.extensionText);
        }
        planner.add(i, in.entries->bytes(i), rule);
    }
    return planner.take();
}

} // namespace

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
    const RenamePlan plan = planJob(in_, hooks);
    for (qsizetype i : plan.refused)
        report.refused.push_back({i, entries.bytes(i).toByteArray(), std::nullopt});
    report.unchanged = plan.unchanged;
    if (report.folderError) {
        for (qsizetype i : plan.indexes)
            report.failed.push_back({i, entries.bytes(i).toByteArray(), report.folderError});
        return report;
    }

    if (journal_ && plan.size() > 0) {
        if (Status written = journal_->write(folder, plan, entries, inodesOf(folder, plan)))
            report.journalled = plan.size();
        else
            report.journalError = written.error();
    }
    executePlan(fs_, folder, plan, entries, hooks.entryDone, report);
    return report;
}

std::vector<std::uint64_t> RenameJob::inodesOf(const FolderHandle &folder, const RenamePlan &plan)
{
    std::vector<std::uint64_t> inodes;
    inodes.reserve(size_t(plan.size()));
    for (qsizetype i : plan.indexes) {
        std::uint64_t inode = in_.entries->inode(i);
        // Where the listing gave no inode worth the name, ask the entry.
        if (!inodeKnown(inode)) {
            auto st = fs_.statEntry(folder, in_.entries->bytes(i));
            inode = st ? st->inode : 0;
        }
        inodes.push_back(inode);
    }
    return inodes;
}

void RenameJob::finish(RenameReport &report)
{
    if (report.journalled > 0 && !report.journalError) {
        if (auto error = journal_->finish(qsizetype(report.renamed.size())))
            report.journalError = std::move(error); // still undoable, as an interrupted job
    }
}

} // namespace tarsiko
