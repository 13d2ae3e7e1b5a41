// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/rename/rename_journal.h"

#include <QByteArray>
#include <QByteArrayList>

#include <memory>
#include <optional>

namespace tarsiko {

// The journals of the jobs of every window, one file per job:
// <state>/jobs/<id>.journal, the ids in the order the jobs began. A window
// holds the journal of its last job (see RenameJournal::hold) and so no
// other window can undo that job; a journal no running window holds belongs
// to a window that has ended or crashed, and a window started later may
// take it.
//
// What is kept: a journal goes once a newer job of the same folder has been
// written or undone, and beyond the last `kept` jobs, the newest first; a
// journal a running window holds is never removed.
class JobJournals {
public:
    static constexpr int kept = 10;

    explicit JobJournals(QByteArray stateFolder = RenameJournal::defaultFolder(),
                         std::optional<QByteArray> machineId = std::nullopt);
    QByteArray folder() const { return jobs_; }

    // A journal for a new job, under a name no other has; nothing is on the
    // disk until it is written.
    std::unique_ptr<RenameJournal> fresh();
    // The newest journal that nobody holds and that was not undone, held;
    // null when there is none. A journal of the first releases
    // (<state>/last-job.journal) joins the others first, as the oldest.
    std::unique_ptr<RenameJournal> takeNewest();
    // Removes what is no longer kept now that `current` (held by the caller)
    // was written or undone.
    void prune(const RenameJournal &current);

private:
    // The journal names in the jobs folder, newest first.
    QByteArrayList names() const;
    void adoptLegacy();

    QByteArray state_, jobs_;
    std::optional<QByteArray> machineId_;
};

} // namespace tarsiko
