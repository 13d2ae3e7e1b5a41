// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "rename/rename_undo.h"

#include "rename/entry_move.h"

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
    offer.files = record->count;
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
    const auto holds = [&](QByteArrayView name, std::uint64_t inode) {
        if (name.isEmpty() || !inodeKnown(inode))
            return false;
        auto st = fs_.statEntry(folder, name);
        return st && st->inode == inode && st->device == folder.device();
    };
    const qsizetype count = qsizetype(record->entries.size());
    for (qsizetype done = 0; done < count; ++done) {
        const RenameJournal::Entry &e = record->entries[size_t(count - 1 - done)];
        const bool caseOnly = foldsEqual(e.oldName, e.newName);
        // Where the file may stand: under its new name; under the temporary
        // name of a change of case cut short by the job; or under the one an
        // undo cut short on its way back.
        const QByteArray undoTemp = caseOnly ? caseTempName(e.oldName) : QByteArray();
        QByteArrayView at;
        for (const QByteArrayView candidate :
             {QByteArrayView(e.newName), QByteArrayView(e.caseTemp), QByteArrayView(undoTemp)}) {
            if (holds(candidate, e.inode)) {
                at = candidate;
                break;
            }
        }
        if (at.isEmpty()) {
            if (holds(e.oldName, e.inode))
                ++report.notRenamed;
            else
                ++report.changed;
        } else {
            const QByteArrayView temp =
                at == QByteArrayView(e.newName) ? QByteArrayView(undoTemp) : QByteArrayView();
            if (!mover.move(at, e.oldName, temp))
                ++report.changed; // the old name is taken now
            else
                ++report.restored;
        }
        if (step)
            step(done, count);
    }
    // Failing, a second undo finds every file where this one left it and
    // moves nothing.
    (void)journal_.mark(RenameJournal::State::Undone);
    return report;
}

QString undoToolTip(const UndoOffer &offer)
{
    const QString folder = QString::fromUtf8(offer.folder);
    switch (offer.status) {
    case UndoOffer::Status::Ready:
        return QStringLiteral("Вернуть прежние имена: %1 файл(-ов) в папке %2%3")
            .arg(offer.files)
            .arg(folder,
                 offer.interrupted ? QStringLiteral(" (переименование было прервано)") : QString());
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

} // namespace tarsiko
