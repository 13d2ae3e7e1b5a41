// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/folder_history.h"

#include "core/rename/job_journals.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tarsiko {

namespace {

constexpr QByteArrayView suffix(".journal");

std::int64_t nowNs()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// When a job began, from its journal's name (sixteen hex digits of
// nanoseconds first); 0 when the name does not begin so.
std::int64_t startedOfName(QByteArrayView name)
{
    if (name.size() < 16)
        return 0;
    bool ok = false;
    const qulonglong ns = name.first(16).toULongLong(&ok, 16);
    return ok && ns < qulonglong(INT64_MAX) ? std::int64_t(ns) : 0;
}

HistoryStep stepOf(const QByteArray &name, const RenameJournal::Record &r, std::int64_t started)
{
    HistoryStep s;
    s.journal = name;
    s.state = r.state;
    s.folder = r.folder;
    s.files = r.count;
    s.left = r.left;
    s.startedNs = r.startedNs > 0 ? r.startedNs : started;
    return s;
}

FolderKey keyOfRecord(const RenameJournal::Record &r)
{
    return FolderKey{r.folder, r.device, r.inode, r.folderBornNs};
}

} // namespace

bool FolderKey::matches(const RenameJournal::Record &record) const
{
    return record.device == device && record.inode == inode &&
           (record.folderBornNs == 0 || bornNs == 0 || record.folderBornNs == bornNs);
}

Result<FolderKey> folderKeyOf(FileSystem &fs, const QByteArray &path)
{
    auto folder = fs.openFolder(path);
    if (!folder)
        return folder.error();
    FolderKey key{path, folder->device(), folder->inode(), 0};
    if (auto self = fs.statEntry(*folder, "."))
        key.bornNs = self->bornNs;
    return key;
}

FolderHistory::FolderHistory(FileSystem &fs, QByteArray stateFolder,
                             std::optional<QByteArray> machineId, FileSystem *stateFs)
    : fs_(fs), stateFs_(stateFs ? *stateFs : fs), state_(std::move(stateFolder)),
      jobs_(state_ + "/jobs"), machineId_(std::move(machineId))
{
}

std::vector<FolderHistory::Kept> FolderHistory::all() const
{
    // The journals of the first releases join the others first.
    JobJournals(state_, machineId_, stateFs_).adoptLegacy();
    std::vector<Kept> out;
    auto folder = stateFs_.openFolder(jobs_);
    if (!folder)
        return out;
    auto listing = stateFs_.listFolder(*folder);
    if (!listing)
        return out;
    for (qsizetype i = 0; i < listing->size(); ++i) {
        const QByteArrayView name = listing->name(i);
        if (!name.endsWith(suffix) || name.size() <= suffix.size() || name[0] == '.')
            continue;
        auto st = stateFs_.statEntry(*folder, name);
        if (!st || st->kind != DirEntry::Kind::File)
            continue;
        Kept k;
        k.name = name.toByteArray();
        k.size = st->size;
        k.startedNs = startedOfName(name);
        if (k.startedNs == 0)
            k.startedNs = st->modifiedNs;
        k.record = RenameJournal(jobs_, machineId_, k.name, stateFs_).peekFolder();
        out.push_back(std::move(k));
    }
    std::sort(out.begin(), out.end(), [](const Kept &a, const Kept &b) { return a.name > b.name; });
    return out;
}

std::vector<HistoryStep> FolderHistory::chain(const FolderKey &folder) const
{
    return chainOf(all(), folder);
}

std::vector<HistoryStep> FolderHistory::chainOf(const std::vector<Kept> &kept,
                                                const FolderKey &folder) const
{
    std::vector<HistoryStep> out;
    for (const Kept &k : kept) {
        if (k.record && folder.matches(*k.record))
            out.push_back(stepOf(k.name, *k.record, k.startedNs));
    }
    return out;
}

int FolderHistory::stepFor(const std::vector<HistoryStep> &chain, Action action)
{
    // The undone jobs above the first that is not: the ones a redo walks
    // forward again, the last of them first. Undone jobs below it are left
    // over from before a newer job and offer nothing.
    int firstStanding = -1;
    for (int i = 0; i < int(chain.size()); ++i) {
        if (!chain[size_t(i)].undone()) {
            firstStanding = i;
            break;
        }
    }
    switch (action) {
    case Action::Undo:
        return firstStanding;
    case Action::Redo:
        return firstStanding < 0 ? int(chain.size()) - 1 : firstStanding - 1;
    case Action::Retry: {
        const int redo = stepFor(chain, Action::Redo);
        return redo >= 0 && chain[size_t(redo)].state == RenameJournal::State::UndoneInPart ? redo
                                                                                            : -1;
    }
    }
    return -1;
}

std::optional<std::pair<HistoryStep, FolderKey>>
FolderHistory::newestElsewhere(const FolderKey &except) const
{
    return newestElsewhereOf(all(), except);
}

std::optional<std::pair<HistoryStep, FolderKey>>
FolderHistory::newestElsewhereOf(const std::vector<Kept> &kept, const FolderKey &except) const
{
    for (const Kept &k : kept) {
        if (k.record && !k.record->foreign && !except.matches(*k.record) &&
            k.record->state != RenameJournal::State::Undone &&
            k.record->state != RenameJournal::State::UndoneInPart)
            return std::make_pair(stepOf(k.name, *k.record, k.startedNs), keyOfRecord(*k.record));
    }
    return std::nullopt;
}

RenameUndo FolderHistory::undoFor(RenameJournal &journal, const FolderKey &folder,
                                  Action action) const
{
    RenameUndo undo(fs_, journal,
                    action == Action::Redo ? RenameUndo::Direction::Forward
                                           : RenameUndo::Direction::Back);
    undo.setFolderPath(folder.path);
    undo.setRetry(action == Action::Retry);
    return undo;
}

UndoOffer FolderHistory::offer(const FolderKey &folder, Action action) const
{
    return offerOf(chain(folder), folder, action);
}

FolderHistory::Offers FolderHistory::offers(const FolderKey &folder) const
{
    const std::vector<Kept> kept = all();
    const std::vector<HistoryStep> steps = chainOf(kept, folder);
    Offers out;
    out.undo = offerOf(steps, folder, Action::Undo);
    out.redo = offerOf(steps, folder, Action::Redo);
    out.retry = offerOf(steps, folder, Action::Retry);
    out.elsewhere = newestElsewhereOf(kept, folder);
    if (out.elsewhere)
        out.elsewhereUndo =
            offerOf(chainOf(kept, out.elsewhere->second), out.elsewhere->second, Action::Undo);
    return out;
}

UndoOffer FolderHistory::offerOf(const std::vector<HistoryStep> &steps, const FolderKey &folder,
                                 Action action) const
{
    const int at = stepFor(steps, action);
    if (at < 0)
        return {};
    RenameJournal journal(jobs_, machineId_, steps[size_t(at)].journal, stateFs_);
    journal.shareSummaries(summaries_);
    return undoFor(journal, folder, action).offer();
}

QByteArray FolderHistory::lockName(const FolderKey &folder) const
{
    return QByteArray::number(qulonglong(folder.device), 16) + '-' +
           QByteArray::number(qulonglong(folder.inode), 16) + ".lock";
}

Result<OpenFile> FolderHistory::lock(const FolderKey &folder)
{
    if (Status made = stateFs_.makeFolders(jobs_); !made)
        return made.error();
    auto jobs = stateFs_.openFolder(jobs_);
    if (!jobs)
        return jobs.error();
    // Lock files stay: one removed while another opens it could be locked
    // by two at once.
    return stateFs_.openFile(*jobs, lockName(folder), {true, true});
}

std::unique_ptr<RenameJournal> FolderHistory::fresh() const
{
    std::unique_ptr<RenameJournal> journal = JobJournals(state_, machineId_, stateFs_).fresh();
    journal->shareSummaries(summaries_);
    return journal;
}

bool FolderHistory::remove(const QByteArray &name) const
{
    auto jobs = stateFs_.openFolder(jobs_);
    return jobs && stateFs_.removeEntry(*jobs, name);
}

FolderHistory::Outcome FolderHistory::run(const FolderKey &folder, Action action,
                                          const Progress &progress)
{
    Outcome out;
    auto held = lock(folder);
    if (!held && held.error().code == EWOULDBLOCK) {
        out.kind = Outcome::Kind::Busy;
        return out;
    }
    // No lock to be had at all (the state folder read-only or full): the
    // files come back all the same, as a job renames them, with every step
    // refusing to replace a name.
    const std::vector<HistoryStep> steps = chain(folder);
    const int at = stepFor(steps, action);
    if (at < 0)
        return out;
    out.step = steps[size_t(at)];
    RenameJournal journal(jobs_, machineId_, out.step.journal, stateFs_);
    journal.shareSummaries(summaries_);
    RenameUndo undo = undoFor(journal, folder, action);
    // A file of this job that a later job renamed, and whose undo could not
    // bring it back, stands under that job's name: found by its inode.
    std::optional<QHash<std::uint64_t, QByteArrayList>> later;
    if (action != Action::Redo) {
        undo.laterNames = [&, at](std::uint64_t inode) {
            if (!later) {
                later.emplace();
                for (int i = 0; i < at; ++i) {
                    if (steps[size_t(i)].state != RenameJournal::State::UndoneInPart)
                        continue;
                    const RenameJournal::Loaded loaded =
                        RenameJournal(jobs_, machineId_, steps[size_t(i)].journal, stateFs_).load();
                    if (!loaded.record)
                        continue;
                    for (const RenameJournal::Entry &e : loaded.record->entries) {
                        if (inodeKnown(e.inode))
                            (*later)[e.inode] << e.newName;
                    }
                }
            }
            return later->value(inode);
        };
    }
    out.report = undo.run(progress);
    out.kind = out.report.offer.status == UndoOffer::Status::Ready ? Outcome::Kind::Done
                                                                   : Outcome::Kind::Refused;
    return out;
}

void FolderHistory::jobWritten(const FolderKey &folder, const RenameJournal &current)
{
    for (const HistoryStep &s : chain(folder)) {
        if (s.journal != current.name() && s.undone())
            (void)remove(s.journal);
    }
    prune(&folder);
}

void FolderHistory::prune(const FolderKey *locked)
{
    std::vector<Kept> kept = all(); // newest first
    const std::int64_t oldest = nowNs() - bounds_.ageNs;
    // The newest job of each folder stays, whatever the bounds.
    std::vector<char> newestOfFolder(kept.size(), 0);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i].record || kept[i].record->foreign)
            continue;
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = kept[j].record && keyOfRecord(*kept[i].record).matches(*kept[j].record);
        newestOfFolder[i] = !seen;
    }
    int count = int(kept.size());
    std::int64_t bytes = 0;
    for (const Kept &k : kept)
        bytes += k.size;
    // The locks taken here for other folders, so that no job or undo of
    // theirs runs while their journals go; a folder whose lock is held
    // keeps its journals.
    QHash<QByteArray, bool> mayTouch;
    std::vector<OpenFile> locks;
    const auto mayGo = [&](const Kept &k) {
        if (!k.record || k.record->foreign)
            return true; // offers nothing to anyone
        const FolderKey key = keyOfRecord(*k.record);
        if (locked && locked->matches(*k.record))
            return true;
        const QByteArray name = lockName(key);
        if (!mayTouch.contains(name)) {
            auto taken = lock(key);
            mayTouch.insert(name, bool(taken));
            if (taken)
                locks.push_back(std::move(*taken));
        }
        return mayTouch.value(name);
    };
    for (size_t n = kept.size(); n-- > 0;) { // the oldest first
        const Kept &k = kept[n];
        const bool over = count > bounds_.jobs || bytes > bounds_.bytes || k.startedNs < oldest;
        if (!over || newestOfFolder[n] || !mayGo(k))
            continue;
        if (remove(k.name)) {
            --count;
            bytes -= k.size;
        }
    }
}

QByteArray FolderHistory::stamp(const FolderKey &folder) const
{
    const std::vector<HistoryStep> steps = chain(folder);
    QByteArray out;
    for (const HistoryStep &s : steps)
        out += s.journal + ':' + QByteArray::number(int(s.state)) + ';';
    return out;
}

QString outcomeStatusText(FolderHistory::Action action, const FolderHistory::Outcome &outcome)
{
    using Action = FolderHistory::Action;
    using Kind = FolderHistory::Outcome::Kind;
    const UndoReport &r = outcome.report;
    switch (outcome.kind) {
    case Kind::Busy:
        return QStringLiteral("Папка занята другим переименованием");
    case Kind::Nothing:
        return action == Action::Redo    ? QStringLiteral("Нечего повторять")
               : action == Action::Retry ? QStringLiteral("Нечего возвращать")
                                         : QStringLiteral("Нечего отменять");
    case Kind::Refused:
        // The reason alone, in the words of the menu item: the line is short.
        return QStringLiteral("Нельзя: ") + refusalText(r.offer.status);
    case Kind::Done:
        break;
    }
    const qsizetype done = r.restored;
    const qsizetype all = r.restored + r.alone();
    const bool whole = r.alone() == 0;
    switch (action) {
    case Action::Undo:
        return whole ? QStringLiteral("Отменено: %1 файл(-ов)").arg(done)
                     : QStringLiteral("Отменено %1 из %2").arg(done).arg(all);
    case Action::Redo:
        return whole ? QStringLiteral("Повторено: %1 файл(-ов)").arg(done)
                     : QStringLiteral("Повторено %1 из %2").arg(done).arg(all);
    case Action::Retry:
        return whole ? QStringLiteral("Возвращено: %1 файл(-ов)").arg(done)
                     : QStringLiteral("Возвращено %1 из %2").arg(done).arg(all);
    }
    return {};
}

QString outcomeDetailText(FolderHistory::Action action, const FolderHistory::Outcome &outcome)
{
    if (outcome.kind != FolderHistory::Outcome::Kind::Done)
        return {};
    const UndoReport &r = outcome.report;
    QString text;
    if (r.alone() > 0)
        text = (action == FolderHistory::Action::Redo
                    ? QStringLiteral("Остались с прежними именами: %1 файл(-ов)\n")
                    : QStringLiteral("Не вернулось: %1 файл(-ов)\n"))
                   .arg(r.alone()) +
               leftAloneLines(r).join(QLatin1Char('\n'));
    if (r.markError)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                QStringLiteral("Отметка в истории не записана: ") + r.markError->message();
    return text;
}

} // namespace tarsiko
