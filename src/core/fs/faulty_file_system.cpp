// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/faulty_file_system.h"

#include "core/fs/volume_root.h"

namespace tarsiko {

void FaultyFileSystem::failWhenPathContains(Call call, const QByteArray &needle, int error)
{
    rule_ = [=](Call c, const QByteArray &path) {
        return (c == call && path.contains(needle)) ? error : 0;
    };
}

Status FaultyFileSystem::check(Call call, const QByteArray &path, QByteArray target)
{
    const std::lock_guard lock(mutex_);
    ++counts_[static_cast<int>(call)];
    if (rule_) {
        target_ = std::move(target);
        const int err = rule_(call, path);
        target_.clear();
        if (err)
            return FsError{err, path};
    }
    return {};
}

Result<FolderHandle> FaultyFileSystem::openFolder(const QByteArray &path)
{
    if (Status e = check(Call::OpenFolder, path); !e)
        return e.error();
    return inner_.openFolder(path);
}

Result<FolderListing> FaultyFileSystem::listFolder(const FolderHandle &folder)
{
    if (Status e = check(Call::ListFolder, folder.path()); !e)
        return e.error();
    return inner_.listFolder(folder);
}

Result<bool> FaultyFileSystem::isFolder(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::IsFolder, folder.pathOf(name)); !e)
        return e.error();
    return inner_.isFolder(folder, name);
}

Result<std::int64_t> FaultyFileSystem::fileLength(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::FileLength, folder.pathOf(name)); !e)
        return e.error();
    return inner_.fileLength(folder, name);
}

Result<EntryStat> FaultyFileSystem::statEntry(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::Stat, folder.pathOf(name)); !e)
        return e.error();
    return inner_.statEntry(folder, name);
}

Status FaultyFileSystem::renameExclusive(const FolderHandle &folder, QByteArrayView from,
                                         QByteArrayView to)
{
    if (Status e = check(Call::Rename, folder.pathOf(from), folder.pathOf(to)); !e)
        return e.error();
    return inner_.renameExclusive(folder, from, to);
}

Status FaultyFileSystem::linkEntry(const FolderHandle &folder, QByteArrayView from,
                                   QByteArrayView to)
{
    if (Status e = check(Call::Link, folder.pathOf(from), folder.pathOf(to)); !e)
        return e.error();
    return inner_.linkEntry(folder, from, to);
}

Result<EntryStat> FaultyFileSystem::createExclusive(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::CreateExclusive, folder.pathOf(name), folder.pathOf(name)); !e)
        return e.error();
    return inner_.createExclusive(folder, name);
}

Status FaultyFileSystem::replaceEntry(const FolderHandle &folder, QByteArrayView from,
                                      QByteArrayView to)
{
    if (Status e = check(Call::Replace, folder.pathOf(from), folder.pathOf(to)); !e)
        return e.error();
    return inner_.replaceEntry(folder, from, to);
}

Status FaultyFileSystem::removeEntry(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::Remove, folder.pathOf(name)); !e)
        return e.error();
    return inner_.removeEntry(folder, name);
}

Result<FileContent> FaultyFileSystem::readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                                    std::int64_t limit)
{
    if (Status e = check(Call::ReadSmallFile, folder.pathOf(name)); !e)
        return e.error();
    return inner_.readSmallFile(folder, name, limit);
}

Result<OpenFile> FaultyFileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                                const FileWriter &writer, const EntryStat *like,
                                                std::uint32_t mode, bool lock)
{
    if (Status e = check(Call::WriteNewFile, folder.pathOf(name), folder.pathOf(name)); !e) {
        // As a disk that fills up half-way leaves it: the file made, part
        // of its content in it.
        struct Keep final : FileSink {
            QByteArray bytes;
            Status append(QByteArrayView more) override
            {
                bytes.append(more);
                return {};
            }
        } kept;
        (void)writer(kept);
        const QByteArrayView half = QByteArrayView(kept.bytes).first(kept.bytes.size() / 2);
        (void)inner_.writeNewFile(
            folder, name, [half](FileSink &out) { return out.append(half); }, like, mode, lock);
        return e.error();
    }
    return inner_.writeNewFile(folder, name, writer, like, mode, lock);
}

Status FaultyFileSystem::overwriteFile(const FolderHandle &folder, QByteArrayView name,
                                       QByteArrayView bytes, const EntryStat &expected)
{
    if (Status e = check(Call::OverwriteFile, folder.pathOf(name), folder.pathOf(name)); !e)
        return e.error();
    return inner_.overwriteFile(folder, name, bytes, expected);
}

Status FaultyFileSystem::syncFolder(const FolderHandle &folder)
{
    if (Status e = check(Call::SyncFolder, folder.path()); !e)
        return e.error();
    return inner_.syncFolder(folder);
}

Result<OpenFile> FaultyFileSystem::openFile(const FolderHandle &folder, QByteArrayView name,
                                            OpenMode mode)
{
    if (Status e = check(Call::OpenFile, folder.pathOf(name)); !e)
        return e.error();
    return inner_.openFile(folder, name, mode);
}

Status FaultyFileSystem::writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset)
{
    if (Status e = check(Call::WriteAt, file.path()); !e)
        return e.error();
    return inner_.writeAt(file, bytes, offset);
}

Result<qsizetype> FaultyFileSystem::readAt(const OpenFile &file, char *to, qsizetype size,
                                           std::int64_t offset)
{
    if (Status e = check(Call::ReadAt, file.path()); !e)
        return e.error();
    return inner_.readAt(file, to, size, offset);
}

Result<EntryStat> FaultyFileSystem::statFile(const OpenFile &file)
{
    if (Status e = check(Call::StatFile, file.path()); !e)
        return e.error();
    return inner_.statFile(file);
}

Status FaultyFileSystem::flushFile(const OpenFile &file)
{
    if (Status e = check(Call::FlushFile, file.path()); !e)
        return e.error();
    return inner_.flushFile(file);
}

Status FaultyFileSystem::makeFolder(const FolderHandle &parent, QByteArrayView name)
{
    if (Status e = check(Call::MakeFolders, parent.pathOf(name)); !e)
        return e.error();
    return inner_.makeFolder(parent, name);
}

Status FaultyFileSystem::moveEntry(const FolderHandle &from, QByteArrayView name,
                                   const FolderHandle &to, QByteArrayView newName)
{
    if (Status e = check(Call::Rename, from.pathOf(name), to.pathOf(newName)); !e)
        return e.error();
    return inner_.moveEntry(from, name, to, newName);
}

Result<QByteArray> FaultyFileSystem::readLink(const FolderHandle &folder, QByteArrayView name)
{
    if (Status e = check(Call::ReadLink, folder.pathOf(name)); !e)
        return e.error();
    return inner_.readLink(folder, name);
}

QByteArray FaultyFileSystem::volumeRoot(const QByteArray &path)
{
    return mounts_ ? mountRootOf(*mounts_, path) : inner_.volumeRoot(path);
}

} // namespace tarsiko
