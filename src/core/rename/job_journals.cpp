// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/job_journals.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

JobJournals::JobJournals(QByteArray stateFolder, std::optional<QByteArray> machineId)
    : state_(std::move(stateFolder)), jobs_(state_ + "/jobs"), machineId_(std::move(machineId))
{
}

std::unique_ptr<RenameJournal> JobJournals::fresh()
{
    return std::make_unique<RenameJournal>(jobs_, machineId_, idAt(nowNs()) + suffix.toByteArray());
}

QByteArrayList JobJournals::names() const
{
    QByteArrayList out;
    DIR *dir = ::opendir(jobs_.constData());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArrayView name(e->d_name);
        if (name.endsWith(suffix) && name.size() > suffix.size() && name[0] != '.')
            out << name.toByteArray();
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

void JobJournals::adoptLegacy()
{
    const QByteArray legacy = state_ + '/' + RenameJournal::legacyName();
    struct stat st;
    if (::lstat(legacy.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    RenameJournal old(state_, machineId_);
    if (!old.hold())
        return; // a window of an earlier release has it
    if (::mkdir(jobs_.constData(), 0700) != 0 && errno != EEXIST)
        return;
    const std::int64_t ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const QByteArray target = jobs_ + '/' + idAt(ns) + suffix.toByteArray();
    (void)::rename(legacy.constData(), target.constData());
}

std::unique_ptr<RenameJournal> JobJournals::takeNewest()
{
    adoptLegacy();
    for (const QByteArray &name : names()) {
        auto journal = std::make_unique<RenameJournal>(jobs_, machineId_, name);
        if (!journal->hold())
            continue; // a running window's, or no plain file
        const RenameJournal::Loaded loaded = journal->loadSummary();
        if (loaded.record && loaded.record->state != RenameJournal::State::Undone)
            return journal;
    }
    return nullptr;
}

} // namespace tarsiko
