// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/job_journals.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

namespace tarsiko {

namespace {

constexpr QByteArrayView suffix(".journal");

// Sixteen hex digits of nanoseconds, then randomness: names sort as the jobs
// began, and two windows starting jobs at the same instant never meet.
QByteArray idAt(std::int64_t ns)
{
    return QByteArray::number(qulonglong(ns), 16).rightJustified(16, '0') + '-' +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

std::int64_t nowNs()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

JobJournals::JobJournals(QByteArray stateFolder, std::optional<QByteArray> machineId,
                         FileSystem &fs)
    : fs_(fs), state_(std::move(stateFolder)), jobs_(state_ + "/jobs"),
      machineId_(std::move(machineId))
{
}

std::unique_ptr<RenameJournal> JobJournals::fresh()
{
    return std::make_unique<RenameJournal>(jobs_, machineId_, idAt(nowNs()) + suffix.toByteArray(),
                                           fs_);
}

QByteArrayList JobJournals::names() const
{
    QByteArrayList out;
    auto folder = fs_.openFolder(jobs_);
    if (!folder)
        return out;
    auto listing = fs_.listFolder(*folder);
    if (!listing)
        return out;
    for (qsizetype i = 0; i < listing->size(); ++i) {
        const QByteArrayView name = listing->name(i);
        if (name.endsWith(suffix) && name.size() > suffix.size() && name[0] != '.')
            out << name.toByteArray();
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

void JobJournals::adoptLegacy()
{
    auto state = fs_.openFolder(state_);
    if (!state)
        return;
    const Result<EntryStat> st = fs_.statEntry(*state, RenameJournal::legacyName());
    if (!st || st->kind != DirEntry::Kind::File)
        return;
    RenameJournal old(state_, machineId_, RenameJournal::legacyName(), fs_);
    if (!old.hold())
        return; // a window of an earlier release has it
    if (!fs_.makeFolders(jobs_))
        return;
    auto jobs = fs_.openFolder(jobs_);
    if (!jobs)
        return;
    const QByteArray target = idAt(st->modifiedNs) + suffix.toByteArray();
    (void)fs_.moveEntry(*state, RenameJournal::legacyName(), *jobs, target);
}

std::unique_ptr<RenameJournal> JobJournals::takeNewest()
{
    adoptLegacy();
    for (const QByteArray &name : names()) {
        auto journal = std::make_unique<RenameJournal>(jobs_, machineId_, name, fs_);
        if (!journal->hold())
            continue; // a running window's, or no plain file
        const RenameJournal::Loaded loaded = journal->loadSummary();
        if (loaded.record && loaded.record->state != RenameJournal::State::Undone)
            return journal;
    }
    return nullptr;
}

} // namespace tarsiko
