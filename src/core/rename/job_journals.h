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
// <state>/jobs/<id>.journal, the ids in the order the jobs began. What is
// kept, and the chains they form per folder, is FolderHistory's.
class JobJournals {
public:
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
    // A journal of the first releases (<state>/last-job.journal) joins the
    // others, as the oldest, when no window of those releases holds it.
    void adoptLegacy();

private:
    // The journal names in the jobs folder, newest first.
    QByteArrayList names() const;

    QByteArray state_, jobs_;
    std::optional<QByteArray> machineId_;
};

} // namespace tarsiko
