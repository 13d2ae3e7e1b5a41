// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_execute.h"

#include "core/rename/entry_move.h"

namespace tarsiko {

void executePlan(FileSystem &fs, const FolderHandle &folder, const RenamePlan &plan,
                 const ListedNames &entries, const std::function<void(qsizetype)> &entryDone,
                 RenameReport &report, RenameJournal *journal)
{
    EntryMover mover(fs, folder);
    qsizetype step = 0;
    if (journal && journal->held()) {
        mover.placeholderMade = [&](const EntryStat &made) {
            journal->notePlaceholder(step, made.inode);
        };
    }
    report.renamed.reserve(size_t(plan.size()));
    report.newNames.reserve(plan.size(), plan.newNames.byteSize());
    const qsizetype count = entries.count();
    for (qsizetype i = 0; i < count; ++i) {
        if (step < plan.size() && plan.indexes[size_t(step)] == i) {
            const QByteArrayView entry = entries.bytes(i);
            const QByteArrayView to = plan.newNames.at(step);
            if (Status moved = mover.move(entry, to, plan.caseTemps.at(step)); !moved) {
                report.failed.push_back({i, entry.toByteArray(), moved.error()});
            } else {
                report.renamed.push_back(i);
                report.newNames.append(to);
            }
            ++step;
        }
        if (entryDone)
            entryDone(i);
    }
}

} // namespace tarsiko
