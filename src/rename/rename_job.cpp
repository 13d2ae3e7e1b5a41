// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "rename/rename_job.h"

#include "rename/entry_move.h"
#include "rename/naming.h"

#include <cerrno>

namespace tarsiko {

namespace {

// One planned rename: where its new name and its temporary name stand in the
// plan's buffer.
struct Step {
    qsizetype index;
    qsizetype newAt, newSize;
    qsizetype tempAt, tempSize;
};

} // namespace

RenameReport RenameJob::renameAll(const Hooks &hooks)
{
    RenameReport report;
    const qsizetype count = in_.entries->count();

    FolderHandle folder;
    if (count > 0) {
        auto opened = fs_.openFolder(in_.folder);
        if (!opened)
            report.folderError = opened.error();
        else if (in_.folderDevice != 0 &&
                 (opened->device() != in_.folderDevice || opened->inode() != in_.folderInode))
            report.folderError = FsError{ESTALE, in_.folder};
        else
            folder = std::move(*opened);
    }

    // First the plan: every entry's new name, in list order, into one buffer
    // (and the journal), so that the journal holds all of it before the first
    // rename. The list is not read again until the job has ended: the entries
    // are the names listed when it started, the numbers their places in it.
    const bool anyExtension = in_.extensionText == QLatin1String("*");
    QString templateText = in_.templateText();
    NameRule rule(templateText, in_.extensionText);
    QByteArray names;
    std::vector<Step> steps;
    steps.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView entry = in_.entries->bytes(i);
        if (anyExtension && hooks.entryStarting)
            hooks.entryStarting(i);

        // The template is read for every entry; the rule is prepared again
        // only when the text is not the one it was made from.
        QString currentTemplate = in_.templateText();
        if (currentTemplate != templateText) {
            templateText = std::move(currentTemplate);
            rule = NameRule(templateText, in_.extensionText);
        }

        Step step{i, names.size(), 0, 0, 0};
        // A name that would not stay a plain name in this folder is refused
        // like a failed rename: the file keeps its name.
        if (!rule.appendName(names, entry, i)) {
            report.refused.push_back({i, entry.toByteArray(), std::nullopt});
            continue;
        }
        step.newSize = names.size() - step.newAt;
        const QByteArrayView newName = QByteArrayView(names).sliced(step.newAt, step.newSize);
        if (newName == entry) {
            ++report.unchanged; // nothing to do
            names.truncate(step.newAt);
            continue;
        }
        if (foldsEqual(entry, newName)) {
            step.tempAt = names.size();
            names.append(caseTempName(newName));
            step.tempSize = names.size() - step.tempAt;
        }
        steps.push_back(step);
    }

    if (report.folderError) {
        for (const Step &s : steps)
            report.failed.push_back(
                {s.index, in_.entries->bytes(s.index).toByteArray(), report.folderError});
        return report;
    }

    const auto view = [&](qsizetype at, qsizetype size) {
        return QByteArrayView(names).sliced(at, size);
    };
    if (journal_ && !steps.empty()) {
        journal_->begin(folder, qsizetype(steps.size()));
        for (const Step &s : steps) {
            std::uint64_t inode = in_.entries->inode(s.index);
            const QByteArrayView entry = in_.entries->bytes(s.index);
            // Where the listing gave no inode worth the name, ask the entry.
            if (!inodeKnown(inode)) {
                auto st = fs_.statEntry(folder, entry);
                inode = st ? st->inode : 0;
            }
            journal_->add(inode, entry, view(s.newAt, s.newSize), view(s.tempAt, s.tempSize));
        }
        report.journalError = journal_->commit();
        if (!report.journalError)
            report.journalled = journal_->added();
    }

    // Then the renames, relative to the folder opened above. Any failure (the
    // name is taken, the file has gone, the folder is read-only) leaves the
    // file as it was; the job goes on with the next, and the numbers of the
    // files after it stay their list positions.
    EntryMover mover(fs_, folder);
    report.renamed.reserve(steps.size());
    report.newNames.reserve(qsizetype(steps.size()), names.size());
    auto step = steps.begin();
    for (qsizetype i = 0; i < count; ++i) {
        if (step != steps.end() && step->index == i) {
            const QByteArrayView entry = in_.entries->bytes(i);
            Status moved = mover.move(entry, view(step->newAt, step->newSize),
                                      view(step->tempAt, step->tempSize));
            if (!moved)
                report.failed.push_back({i, entry.toByteArray(), moved.error()});
            else {
                report.renamed.push_back(i);
                report.newNames.append(view(step->newAt, step->newSize));
            }
            ++step;
        }
        if (hooks.entryDone)
            hooks.entryDone(i);
    }
    return report;
}

void RenameJob::finish(RenameReport &report)
{
    if (report.journalled > 0 && !report.journalError) {
        if (auto error = journal_->mark(RenameJournal::State::Finished))
            report.journalError = std::move(error); // still undoable, as an interrupted job
    }
}

} // namespace tarsiko
