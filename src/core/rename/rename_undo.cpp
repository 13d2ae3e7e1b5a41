// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_undo.h"

#include "core/rename/entry_move.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"

#include <algorithm>

namespace tarsiko {

UndoOffer RenameUndo::check(std::optional<RenameJournal::Record> &record, FolderHandle &folder,
                            bool withEntries)
{
    UndoOffer offer;
    RenameJournal::Loaded loaded = withEntries ? journal_.load() : journal_.loadSummary();
    if (!loaded.record) {
        switch (loaded.refusal) {
        case RenameJournal::Refusal::Missing:
            offer.status = UndoOffer::Status::Nothing;
            break;
        case RenameJournal::Refusal::Damaged:
            offer.status = UndoOffer::Status::Damaged;
            break;
        case RenameJournal::Refusal::OtherMachine:
            offer.status = UndoOffer::Status::OtherMachine;
            break;
        }
        return offer;
    }
    record = std::move(loaded.record);
    offer.folder = record->folder;
    offer.device = record->device;
    offer.inode = record->inode;
    offer.files = record->count;
    offer.renamed = record->renamed;
    offer.interrupted = record->state == RenameJournal::State::Running;
    if (record->state == RenameJournal::State::Undone) {
        offer.status = UndoOffer::Status::AlreadyUndone;
        return offer;
    }
    auto opened = fs_.openFolder(record->folder);
    if (!opened) {
        offer.status = UndoOffer::Status::FolderGone;
        return offer;
    }
    folder = std::move(*opened);
    offer.status = folder.device() != record->device || folder.inode() != record->inode
                       ? UndoOffer::Status::FolderReplaced
                       : UndoOffer::Status::Ready;
    return offer;
}

void RenameUndo::removePlaceholders(const FolderHandle &folder, const RenameJournal::Entry &e,
                                    const std::vector<std::uint64_t> &inodes)
{
    // Only while it is still the empty file that was made: the same inode,
    // a plain file with one name and no byte in it.
    QByteArrayList names{e.newName, e.oldName};
    names << caseTempNames(e.newName) << caseTempNames(e.oldName);
    std::vector<std::optional<EntryStat>> seen;
    bool fileFound = false;
    for (const QByteArray &name : names) {
        auto st = fs_.statEntry(folder, name);
        fileFound = fileFound || (st && st->inode == e.inode && inodeKnown(e.inode));
        seen.push_back(st ? std::optional<EntryStat>(*st) : std::nullopt);
    }
    // Told of as coming and never as made: the program was stopped while the
    // file system made it, so its number is not known. It is the one empty
    // file among these names, provided the entry's own file stands under
    // another of them (a name taken beforehand is never told of).
    const bool unaccounted = !inodes.empty() && inodes.back() == placeholderComing && fileFound;
    for (size_t k = 0; k < size_t(names.size()); ++k) {
        const std::optional<EntryStat> &st = seen[k];
        if (st && st->kind == DirEntry::Kind::File && st->size == 0 && st->links == 1 &&
            st->inode != e.inode && inodeKnown(st->inode) &&
            (unaccounted || std::find(inodes.begin(), inodes.end(), st->inode) != inodes.end()))
            (void)fs_.removeEntry(folder, names[qsizetype(k)]); // failing, it stays, noted still
    }
}

UndoOffer RenameUndo::offer()
{
    std::optional<RenameJournal::Record> record;
    FolderHandle folder;
    return check(record, folder, false);
}

UndoReport RenameUndo::run(const std::function<void(qsizetype, qsizetype)> &step)
{
    UndoReport report;
    std::optional<RenameJournal::Record> record;
    FolderHandle folder;
    report.offer = check(record, folder, true);
    if (report.offer.status != UndoOffer::Status::Ready)
        return report;

    EntryMover mover(fs_, folder);
    // What stands under a name, when it is the recorded file.
    const auto holds = [&](QByteArrayView name, std::uint64_t inode) -> std::optional<EntryStat> {
        if (name.isEmpty() || !inodeKnown(inode))
            return std::nullopt;
        auto st = fs_.statEntry(folder, name);
        // The folder names the volume: on a union of file systems (overlayfs)
        // its entries report the device of the layer they come from. A file
        // made after the job began is no file of the job's, whatever number
        // the file system gave it, where the file system tells; on a union
        // (entries on another device than the folder) a birth time is when
        // the file came up to the top layer, which a rename does, and says
        // nothing.
        if (!st || st->inode != inode)
            return std::nullopt;
        if (record->startedNs > 0 && st->device == folder.device() &&
            st->bornNs > record->startedNs)
            return std::nullopt;
        return *st;
    };
    const qsizetype count = qsizetype(record->entries.size());
    // The placeholders noted for each entry, by the job or an undo.
    std::vector<std::vector<std::uint64_t>> placeholders;
    if (!record->placeholders.empty()) {
        placeholders.resize(size_t(count));
        for (const auto &p : record->placeholders)
            placeholders[size_t(p.step)].push_back(p.inode);
    }
    qsizetype current = 0;
    if (journal_.held() || journal_.hold()) {
        mover.placeholderMade = [&](const EntryStat &made) {
            journal_.notePlaceholder(current, made.inode);
        };
    }
    for (qsizetype done = 0; done < count; ++done) {
        current = count - 1 - done;
        const RenameJournal::Entry &e = record->entries[size_t(current)];
        const bool caseOnly = foldsEqual(e.oldName, e.newName);
        if (!placeholders.empty())
            removePlaceholders(folder, e, placeholders[size_t(current)]);
        // Where the file may stand: under its new name; under a temporary
        // name of a change of case cut short by the job; or under one an undo
        // cut short on its way back.
        QByteArrayList candidates{e.newName};
        if (!e.caseTemp.isEmpty())
            candidates << caseTempNames(e.newName);
        if (caseOnly)
            candidates << caseTempNames(e.oldName);
        QByteArrayView at;
        std::optional<EntryStat> there;
        for (const QByteArray &candidate : candidates) {
            if ((there = holds(candidate, e.inode))) {
                at = candidate;
                break;
            }
        }
        if (at.isEmpty()) {
            if (holds(e.oldName, e.inode))
                ++report.notRenamed;
            else
                ++report.changed;
        } else if (there->links >= 2 && holds(e.oldName, e.inode)) {
            // A rename by a second name cut short: the file is under both
            // names. The surplus one goes; the file stays under its old name.
            if (Status dropped = fs_.removeEntry(folder, at); !dropped) {
                ++report.left;
                if (report.leftEntries.size() < UndoReport::entriesKept)
                    report.leftEntries.push_back(
                        {count - 1 - done, at.toByteArray(), dropped.error()});
            } else {
                ++report.restored;
            }
        } else {
            const QByteArray temp = at == QByteArrayView(e.newName) && caseOnly
                                        ? caseTempName(e.oldName)
                                        : QByteArray();
            if (Status moved = mover.move(at, e.oldName, temp); !moved) {
                // Still to do: the old name is taken, the folder read-only,
                // the file in use. A later undo tries again.
                ++report.left;
                if (report.leftEntries.size() < UndoReport::entriesKept)
                    report.leftEntries.push_back(
                        {count - 1 - done, at.toByteArray(), moved.error()});
            } else {
                ++report.restored;
            }
        }
        if (step)
            step(done, count);
    }
    // Undone only when nothing is left to do; failing, a second undo finds
    // every file where this one left it and moves nothing.
    if (report.left == 0)
        (void)journal_.mark(RenameJournal::State::Undone);
    return report;
}

namespace {

// The files an undo left where they were, and why: as many as it kept.
QString leftLines(const UndoReport &r)
{
    QString lines;
    for (const KeptEntry &k : r.leftEntries)
        lines += QStringLiteral("\n") + QString::fromUtf8(k.entry) + QStringLiteral(" — ") +
                 keptReason(k);
    if (r.left > qsizetype(r.leftEntries.size()))
        lines += QStringLiteral("\nи ещё %1").arg(r.left - qsizetype(r.leftEntries.size()));
    return lines;
}

} // namespace

QString undoToolTip(const UndoOffer &offer, const UndoReport *last)
{
    QString tip = undoToolTip(offer);
    if (!last || last->left == 0 || offer.status != UndoOffer::Status::Ready)
        return tip;
    return tip +
           QStringLiteral("\nНе удалось вернуть в прошлый раз: %1 файл(-ов)").arg(last->left) +
           leftLines(*last);
}

QString undoResultText(const UndoReport &report)
{
    if (report.left == 0)
        return {};
    return QStringLiteral("Не удалось вернуть: %1 файл(-ов)").arg(report.left) + leftLines(report);
}

QString undoToolTip(const UndoOffer &offer)
{
    const QString folder = QString::fromUtf8(offer.folder);
    switch (offer.status) {
    case UndoOffer::Status::Ready:
        if (offer.interrupted)
            return QStringLiteral("Вернуть прежние имена: до %1 файл(-ов) в папке %2 "
                                  "(переименование было прервано)")
                .arg(offer.files)
                .arg(folder);
        return QStringLiteral("Вернуть прежние имена: %1 файл(-ов) в папке %2")
            .arg(offer.renamed >= 0 ? offer.renamed : offer.files)
            .arg(folder);
    case UndoOffer::Status::Nothing:
        return QStringLiteral("Нечего отменять");
    case UndoOffer::Status::Damaged:
        return QStringLiteral("Запись последнего переименования повреждена: отменить нельзя");
    case UndoOffer::Status::OtherMachine:
        return QStringLiteral(
            "Запись последнего переименования сделана на другом компьютере: отменить нельзя");
    case UndoOffer::Status::AlreadyUndone:
        return QStringLiteral("Последнее переименование в папке %1 уже отменено").arg(folder);
    case UndoOffer::Status::FolderGone:
        return QStringLiteral("Папки %1 больше нет на прежнем месте: отменить нельзя").arg(folder);
    case UndoOffer::Status::FolderReplaced:
        return QStringLiteral("По пути %1 теперь другая папка: отменить нельзя").arg(folder);
    }
    return {};
}

QString undoItemText(const UndoOffer &offer, bool folderShown)
{
    if (offer.status != UndoOffer::Status::Ready || folderShown)
        return QStringLiteral("Отменить последнее переименование");
    // A menu item takes '&' for the key that chooses it: a folder's own '&'
    // is doubled to show as it is.
    QString folder = QString::fromUtf8(offer.folder);
    folder.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("Отменить последнее переименование в «%1»").arg(folder);
}

} // namespace tarsiko
