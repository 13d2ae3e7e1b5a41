// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_undo.h"

#include "core/rename/entry_move.h"
#include "core/rename/job_result.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarsiko {

UndoOffer RenameUndo::check(std::optional<RenameJournal::Record> &record, FolderHandle &folder,
                            bool withEntries)
{
    using State = RenameJournal::State;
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
    offer.folder = folderPath_ ? *folderPath_ : record->folder;
    offer.device = record->device;
    offer.inode = record->inode;
    offer.files = record->count;
    offer.renamed = record->renamed;
    offer.interrupted = record->state == State::Running;
    offer.left = record->state == State::UndoneInPart ? record->left : 0;
    const bool undone = record->state == State::Undone || record->state == State::UndoneInPart;
    const bool takes = direction_ == Direction::Forward
                           ? undone
                           : !undone || (retry_ && record->state == State::UndoneInPart);
    if (!takes) {
        offer.status = UndoOffer::Status::AlreadyUndone;
        return offer;
    }
    auto opened = fs_.openFolder(offer.folder);
    if (!opened) {
        offer.status = UndoOffer::Status::FolderGone;
        return offer;
    }
    folder = std::move(*opened);
    bool same = folder.device() == record->device && folder.inode() == record->inode;
    if (same && record->folderBornNs > 0) {
        // Where the file system tells when the folder was made, a folder
        // made since under the same number is another.
        auto self = fs_.statEntry(folder, ".");
        same = !self || self->bornNs == 0 || self->bornNs == record->folderBornNs;
    }
    offer.status = same ? UndoOffer::Status::Ready : UndoOffer::Status::FolderReplaced;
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

namespace {

// The folder's names as one listing gave them, read the first time a change
// of case needs them and kept in step with the moves made since: where case
// is ignored, a look by name finds a file under any spelling, and only the
// listing tells which spelling is there.
class ExactNames {
public:
    ExactNames(FileSystem &fs, const FolderHandle &folder) : fs_(fs), folder_(folder) {}
    // Unknown (the folder could not be listed): taken as there.
    bool has(QByteArrayView name)
    {
        load();
        return !names_ || names_->contains(name.toByteArray());
    }
    void moved(QByteArrayView from, QByteArrayView to)
    {
        if (names_) {
            names_->remove(from.toByteArray());
            names_->insert(to.toByteArray());
        }
    }
    void removed(QByteArrayView name)
    {
        if (names_)
            names_->remove(name.toByteArray());
    }

private:
    void load()
    {
        if (tried_)
            return;
        tried_ = true;
        if (auto entries = fs_.listFolder(folder_)) {
            names_.emplace();
            names_->reserve(entries->size());
            for (qsizetype i = 0; i < entries->size(); ++i)
                names_->insert(entries->name(i).toByteArray());
        }
    }
    FileSystem &fs_;
    const FolderHandle &folder_;
    bool tried_ = false;
    std::optional<QSet<QByteArray>> names_;
};

// Brings the file under `at` to `home`: where it stands under both already
// (a rename by a second name cut short) the surplus name goes, else it is
// renamed. Counted as restored, or as left with the reason.
bool settle(FileSystem &fs, const FolderHandle &folder, EntryMover &mover, ExactNames &exact,
            QByteArrayView at, bool underBoth, QByteArrayView home, QByteArrayView temp,
            UndoReport &report, const std::function<void(QByteArrayView, FsError)> &leave)
{
    Status done = underBoth ? fs.removeEntry(folder, at) : mover.move(at, home, temp);
    if (!done) {
        ++report.left;
        leave(at, done.error());
        return false;
    }
    if (underBoth)
        exact.removed(at);
    else
        exact.moved(at, home);
    ++report.restored;
    return true;
}

} // namespace

void RenameUndo::markAfterFlush(const FolderHandle &folder, RenameJournal::State state,
                                UndoReport &report)
{
    // The mark says what is on the disk: the renames first. A folder that
    // cannot be flushed at all (no such call there) is marked all the same.
    if (Status synced = fs_.syncFolder(folder); !synced && synced.error().code != EINVAL &&
                                                synced.error().code != ENOSYS &&
                                                synced.error().code != EOPNOTSUPP) {
        report.markError = synced.error();
        return;
    }
    if (Status marked = journal_.markThrough(journalFs_ ? *journalFs_ : fs_, state, report.left);
        !marked)
        report.markError = marked.error();
}

UndoReport RenameUndo::run(const std::function<void(qsizetype, qsizetype)> &step)
{
    UndoReport report;
    std::optional<RenameJournal::Record> record;
    FolderHandle folder;
    report.offer = check(record, folder, true);
    if (report.offer.status != UndoOffer::Status::Ready)
        return report;
    if (direction_ == Direction::Forward)
        return runForward(*record, folder, step, std::move(report));

    EntryMover mover(fs_, folder);
    ExactNames exact(fs_, folder);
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
    const auto leave = [&](QByteArrayView name, FsError why) {
        if (report.leftEntries.size() < UndoReport::entriesKept)
            report.leftEntries.push_back({current, name.toByteArray(), std::move(why)});
    };
    for (qsizetype done = 0; done < count; ++done) {
        current = count - 1 - done;
        const RenameJournal::Entry &e = record->entries[size_t(current)];
        const bool caseOnly = foldsEqual(e.oldName, e.newName);
        // Where case alone changed, only the spelling the folder lists counts.
        const auto holdsExactly = [&](QByteArrayView name) -> std::optional<EntryStat> {
            if (caseOnly && !exact.has(name))
                return std::nullopt;
            return holds(name, e.inode);
        };
        if (!placeholders.empty())
            removePlaceholders(folder, e, placeholders[size_t(current)]);
        // Where the file may stand: under its new name; under a temporary
        // name of a change of case cut short by the job; under one an undo
        // cut short on its way back; or under the name a later job gave it
        // that an undo of that job could not take back.
        QByteArrayList candidates{e.newName};
        if (!e.caseTemp.isEmpty() || caseOnly)
            candidates << caseTempNames(e.newName);
        if (caseOnly)
            candidates << caseTempNames(e.oldName);
        if (laterNames)
            candidates << laterNames(e.inode);
        QByteArrayView at;
        std::optional<EntryStat> there;
        for (const QByteArray &candidate : candidates) {
            if (candidate != e.oldName && (there = holdsExactly(candidate))) {
                at = candidate;
                break;
            }
        }
        bool backHome = false;
        if (at.isEmpty()) {
            if (holdsExactly(e.oldName)) {
                ++report.notRenamed;
                backHome = true;
            } else {
                ++report.changed;
                auto st = fs_.statEntry(folder, e.newName);
                leave(e.newName,
                      FsError{st && !(caseOnly && !exact.has(e.newName)) ? kept::replacedAfterJob
                                                                         : kept::movedAway,
                              folder.pathOf(e.newName)});
            }
        } else {
            const QByteArray temp = at == QByteArrayView(e.newName) && caseOnly
                                        ? caseTempName(e.oldName)
                                        : QByteArray();
            // Failing, it is still to do (the old name is taken, the folder
            // read-only, the file in use): a retry tries again.
            backHome =
                settle(fs_, folder, mover, exact, at, there->links >= 2 && holdsExactly(e.oldName),
                       e.oldName, temp, report, leave);
        }
        if (backHome && caseOnly) {
            // A temporary name still on the file (a step cut short left it
            // two names) goes; the file keeps its own.
            QByteArrayList temps = caseTempNames(e.newName);
            temps << caseTempNames(e.oldName);
            for (const QByteArray &temp : temps) {
                if (exact.has(temp) && holds(temp, e.inode) && fs_.removeEntry(folder, temp))
                    exact.removed(temp);
            }
        }
        if (step)
            step(done, count);
    }
    // A step of the walk back either way; what could not go back is offered
    // again as a retry.
    markAfterFlush(folder,
                   report.left == 0 ? RenameJournal::State::Undone
                                    : RenameJournal::State::UndoneInPart,
                   report);
    return report;
}

UndoReport RenameUndo::runForward(RenameJournal::Record &record, FolderHandle &folder,
                                  const std::function<void(qsizetype, qsizetype)> &step,
                                  UndoReport report)
{
    EntryMover mover(fs_, folder);
    ExactNames exact(fs_, folder);
    const qsizetype count = qsizetype(record.entries.size());
    qsizetype current = 0;
    if (journal_.held() || journal_.hold()) {
        mover.placeholderMade = [&](const EntryStat &made) {
            journal_.notePlaceholder(current, made.inode);
        };
    }
    std::vector<char> failedByJob(size_t(count), 0);
    for (const qsizetype f : record.failedSteps)
        failedByJob[size_t(f)] = 1;
    for (current = 0; current < count; ++current) {
        const RenameJournal::Entry &e = record.entries[size_t(current)];
        if (failedByJob[size_t(current)]) {
            // The job left it under its old name; so does its redo.
            ++report.notRenamed;
            if (step)
                step(current, count);
            continue;
        }
        const bool caseOnly = foldsEqual(e.oldName, e.newName);
        const auto holdsExactly = [&](QByteArrayView name) -> std::optional<EntryStat> {
            if (name.isEmpty() || !inodeKnown(e.inode) || (caseOnly && !exact.has(name)))
                return std::nullopt;
            auto st = fs_.statEntry(folder, name);
            if (!st || st->inode != e.inode)
                return std::nullopt;
            if (record.startedNs > 0 && st->device == folder.device() &&
                st->bornNs > record.startedNs)
                return std::nullopt;
            return *st;
        };
        QByteArrayList from{e.oldName};
        if (caseOnly)
            from << caseTempNames(e.oldName) << caseTempNames(e.newName);
        QByteArrayView at;
        std::optional<EntryStat> there;
        for (const QByteArray &candidate : from) {
            if ((there = holdsExactly(candidate))) {
                at = candidate;
                break;
            }
        }
        const auto leave = [&](QByteArrayView name, FsError why) {
            if (report.leftEntries.size() < UndoReport::entriesKept)
                report.leftEntries.push_back({current, name.toByteArray(), std::move(why)});
        };
        if (at.isEmpty()) {
            if (holdsExactly(e.newName)) {
                ++report.notRenamed; // there already
            } else {
                ++report.changed;
                auto st = fs_.statEntry(folder, e.oldName);
                leave(e.oldName, FsError{st ? kept::replacedAfterJob : kept::movedAway,
                                         folder.pathOf(e.oldName)});
            }
        } else {
            (void)settle(fs_, folder, mover, exact, at,
                         there->links >= 2 && holdsExactly(e.newName), e.newName,
                         caseOnly ? caseTempName(e.newName) : QByteArray(), report, leave);
        }
        if (step)
            step(current, count);
    }
    // Redone: the job stands again, whatever it could not redo (those files
    // are under their old names, which its undo takes as not renamed).
    const qsizetype left = report.left;
    report.left = 0;
    markAfterFlush(folder, RenameJournal::State::Finished, report);
    report.left = left;
    return report;
}

QStringList leftAloneLines(const UndoReport &r)
{
    QStringList lines;
    for (const KeptEntry &k : r.leftEntries)
        lines << QString::fromUtf8(k.entry) + QStringLiteral(" — ") + keptReason(k);
    if (r.alone() > qsizetype(r.leftEntries.size()))
        lines << QStringLiteral("и ещё %1").arg(r.alone() - qsizetype(r.leftEntries.size()));
    return lines;
}

QString undoToolTip(const UndoOffer &offer, const UndoReport *last)
{
    QString tip = undoToolTip(offer);
    if (!last || last->alone() == 0 || offer.status != UndoOffer::Status::Ready)
        return tip;
    return tip + QStringLiteral("\nНе вернулось в прошлый раз: %1 файл(-ов)\n").arg(last->alone()) +
           leftAloneLines(*last).join(QLatin1Char('\n'));
}

QString undoResultText(const UndoReport &report)
{
    if (report.alone() == 0 && !report.markError)
        return {};
    QString text;
    if (report.alone() > 0)
        text = QStringLiteral("Не вернулось: %1 файл(-ов)\n").arg(report.alone()) +
               leftAloneLines(report).join(QLatin1Char('\n'));
    if (report.markError)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                QStringLiteral("Отметка об отмене не записана: ") + report.markError->message();
    return text;
}

QString refusalText(UndoOffer::Status status)
{
    switch (status) {
    case UndoOffer::Status::Damaged:
        return QStringLiteral("запись повреждена");
    case UndoOffer::Status::OtherMachine:
        return QStringLiteral("запись с другого компьютера");
    case UndoOffer::Status::FolderGone:
        return QStringLiteral("папки нет на прежнем месте");
    case UndoOffer::Status::FolderReplaced:
        return QStringLiteral("по этому пути другая папка");
    case UndoOffer::Status::AlreadyUndone:
        return QStringLiteral("уже отменено");
    case UndoOffer::Status::Nothing:
        return QStringLiteral("записи нет");
    case UndoOffer::Status::Ready:
        break;
    }
    return {};
}

namespace {

// A folder's own '&' doubled, for a menu item (which takes '&' for its key).
QString menuFolder(const QByteArray &folder)
{
    QString text = QString::fromUtf8(folder);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

qsizetype renamedOf(const UndoOffer &offer)
{
    return offer.renamed >= 0 ? offer.renamed : offer.files;
}

} // namespace

QString undoItemText(const UndoOffer &offer, bool folderShown)
{
    if (offer.status == UndoOffer::Status::Nothing)
        return QStringLiteral("Нечего отменять");
    if (offer.status != UndoOffer::Status::Ready)
        return QStringLiteral("Отменить нельзя: ") + refusalText(offer.status);
    QString text =
        offer.interrupted
            ? QStringLiteral("Отменить: прерванное переименование, до %1 файл(-ов)")
                  .arg(offer.files)
            : QStringLiteral("Отменить: переименование %1 файл(-ов)").arg(renamedOf(offer));
    if (!folderShown)
        text += QStringLiteral(" в «%1»").arg(menuFolder(offer.folder));
    return text;
}

QString redoItemText(const UndoOffer &offer)
{
    if (offer.status == UndoOffer::Status::Nothing)
        return QStringLiteral("Нечего повторять");
    if (offer.status != UndoOffer::Status::Ready)
        return QStringLiteral("Повторить нельзя: ") + refusalText(offer.status);
    return QStringLiteral("Повторить: переименование %1 файл(-ов)").arg(renamedOf(offer));
}

QString retryItemText(const UndoOffer &offer)
{
    return QStringLiteral("Вернуть оставшиеся (%1)").arg(offer.left);
}

QString unjournalledItemText(const FsError &error)
{
    QString why;
    switch (error.code) {
    case ENOSPC:
    case EDQUOT:
        why = QStringLiteral("нет места");
        break;
    case EROFS:
        why = QStringLiteral("только для чтения");
        break;
    case ENOTDIR:
    case ENOENT:
        why = QStringLiteral("нет папки");
        break;
    case EACCES:
    case EPERM:
        why = QStringLiteral("нет доступа");
        break;
    default:
        why = QString::fromLocal8Bit(std::strerror(error.code));
    }
    return QStringLiteral("Отменить нельзя: журнал не записан — ") + why;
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

} // namespace tarsiko
