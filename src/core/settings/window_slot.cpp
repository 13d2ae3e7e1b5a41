// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/settings/window_slot.h"

#include "core/rename/rename_journal.h"

#include <QCryptographicHash>
#include <QFile>

#include <unistd.h>

namespace tarsiko {

namespace {

// The folder, made with its parents when missing; nothing unless it is a
// folder of this user's, reached without a link at its last step, that no
// one else may write to.
std::optional<FolderHandle> openOwnFolder(FileSystem &fs, const QByteArray &folder)
{
    (void)fs.makeFolders(folder); // what exists stays; what cannot be made fails below
    const qsizetype cut = folder.lastIndexOf('/');
    if (cut < 0 || cut + 1 == folder.size())
        return std::nullopt;
    Result<FolderHandle> parent = fs.openFolder(cut == 0 ? QByteArray("/") : folder.left(cut));
    if (!parent)
        return std::nullopt;
    const Result<EntryStat> st = fs.statEntry(*parent, QByteArrayView(folder).sliced(cut + 1));
    if (!st || st->kind != DirEntry::Kind::Folder || st->owner != ::geteuid() ||
        (st->permissions & 022) != 0)
        return std::nullopt;
    // Opened by the path, the folder must be the one just looked at.
    Result<FolderHandle> opened = fs.openFolder(folder);
    if (!opened || opened->device() != st->device || opened->inode() != st->inode)
        return std::nullopt;
    return std::move(*opened);
}

} // namespace

WindowSlot WindowSlot::take(const QByteArray &folder, QByteArrayView key, int slots, FileSystem &fs)
{
    WindowSlot slot;
    const std::optional<FolderHandle> dir = openOwnFolder(fs, folder);
    if (!dir)
        return slot;
    for (int i = 0; i < slots; ++i) {
        const QByteArray name = "window-" + key.toByteArray() + '-' + QByteArray::number(i);
        // A link or something else in the way, or a slot held: the next one.
        if (Result<OpenFile> file = fs.openFile(*dir, name, {.create = true, .lock = true})) {
            slot.file_ = std::move(*file);
            slot.index_ = i;
            break;
        }
    }
    return slot;
}

WindowSlot WindowSlot::take(QByteArrayView key)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        if (WindowSlot slot = take(runtime + "/Tarsiko", key); slot.index() >= 0)
            return slot;
    }
    return take(RenameJournal::defaultFolder(), key);
}

QByteArray WindowSlot::keyFor(const QString &settingsFile)
{
    return QCryptographicHash::hash(QFile::encodeName(settingsFile), QCryptographicHash::Sha256)
        .toHex()
        .left(16);
}

} // namespace tarsiko
