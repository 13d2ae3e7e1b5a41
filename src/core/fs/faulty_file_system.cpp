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

std::optional<FsError> FaultyFileSystem::check(Call call, const QByteArray &path, QByteArray target)
{
    ++counts_[static_cast<int>(call)];
    if (rule_) {
        target_ = std::move(target);
        const int err = rule_(call, path);
        target_.clear();
        if (err)
            return FsError{err, path};
    }
    return std::nullopt;
}

Result<FolderHandle> FaultyFileSystem::openFolder(const QByteArray &path)
{
    if (auto e = check(Call::OpenFolder, path))
        return *e;
    return inner_.openFolder(path);
}

Result<FolderListing> FaultyFileSystem::listFolder(const FolderHandle &folder)
{
    if (auto e = check(Call::ListFolder, folder.path()))
        return *e;
    return inner_.listFolder(folder);
}

Result<bool> FaultyFileSystem::isFolder(const FolderHandle &folder, QByteArrayView name)
{
    if (auto e = check(Call::IsFolder, folder.pathOf(name)))
        return *e;
    return inner_.isFolder(folder, name);
}

Result<std::int64_t> FaultyFileSystem::fileLength(const FolderHandle &folder, QByteArrayView name)
{
    if (auto e = check(Call::FileLength, folder.pathOf(name)))
        return *e;
    return inner_.fileLength(folder, name);
}

Result<EntryStat> FaultyFileSystem::statEntry(const FolderHandle &folder, QByteArrayView name)
{
    if (auto e = check(Call::Stat, folder.pathOf(name)))
        return *e;
    return inner_.statEntry(folder, name);
}

Status FaultyFileSystem::renameExclusive(const FolderHandle &folder, QByteArrayView from,
                                         QByteArrayView to)
{
    if (auto e = check(Call::Rename, folder.pathOf(from), folder.pathOf(to)))
        return *e;
    return inner_.renameExclusive(folder, from, to);
}

Status FaultyFileSystem::linkEntry(const FolderHandle &folder, QByteArrayView from,
                                   QByteArrayView to)
{
    if (auto e = check(Call::Link, folder.pathOf(from), folder.pathOf(to)))
        return *e;
    return inner_.linkEntry(folder, from, to);
}

Result<EntryStat> FaultyFileSystem::createExclusive(const FolderHandle &folder, QByteArrayView name)
{
    if (auto e = check(Call::CreateExclusive, folder.pathOf(name), folder.pathOf(name)))
        return *e;
    return inner_.createExclusive(folder, name);
}

Status FaultyFileSystem::replaceEntry(const FolderHandle &folder, QByteArrayView from,
                                      QByteArrayView to)
{
    if (auto e = check(Call::Replace, folder.pathOf(from), folder.pathOf(to)))
        return *e;
    return inner_.replaceEntry(folder, from, to);
}

Status FaultyFileSystem::removeEntry(const FolderHandle &folder, QByteArrayView name)
{
    if (auto e = check(Call::Remove, folder.pathOf(name)))
        return *e;
    return inner_.removeEntry(folder, name);
}

Result<FileContent> FaultyFileSystem::readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                                    std::int64_t limit)
{
    if (auto e = check(Call::ReadSmallFile, folder.pathOf(name)))
        return *e;
    return inner_.readSmallFile(folder, name, limit);
}

Status FaultyFileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                      QByteArrayView bytes, const EntryStat *like)
{
    if (auto e = check(Call::WriteNewFile, folder.pathOf(name), folder.pathOf(name))) {
        // As a disk that fills up half-way leaves it: the file made, part
        // of its content in it.
        (void)inner_.writeNewFile(folder, name, bytes.first(bytes.size() / 2), like);
        return *e;
    }
    return inner_.writeNewFile(folder, name, bytes, like);
}

Status FaultyFileSystem::overwriteFile(const FolderHandle &folder, QByteArrayView name,
                                       QByteArrayView bytes, const EntryStat &expected)
{
    if (auto e = check(Call::OverwriteFile, folder.pathOf(name), folder.pathOf(name)))
        return *e;
    return inner_.overwriteFile(folder, name, bytes, expected);
}

Status FaultyFileSystem::syncFolder(const FolderHandle &folder)
{
    if (auto e = check(Call::SyncFolder, folder.path()))
        return *e;
    return inner_.syncFolder(folder);
}

Result<OpenFile> FaultyFileSystem::openFile(const FolderHandle &folder, QByteArrayView name,
                                            OpenMode mode)
{
    if (auto e = check(Call::OpenFile, folder.pathOf(name)))
        return *e;
    return inner_.openFile(folder, name, mode);
}

Status FaultyFileSystem::writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset)
{
    if (auto e = check(Call::WriteAt, file.path()))
        return *e;
    return inner_.writeAt(file, bytes, offset);
}

Status FaultyFileSystem::flushFile(const OpenFile &file)
{
    if (auto e = check(Call::FlushFile, file.path()))
        return *e;
    return inner_.flushFile(file);
}

Status FaultyFileSystem::makeFolders(const QByteArray &path)
{
    if (auto e = check(Call::MakeFolders, path))
        return *e;
    return inner_.makeFolders(path);
}

QByteArray FaultyFileSystem::volumeRoot(const QByteArray &path)
{
    return mounts_ ? mountRootOf(*mounts_, path) : inner_.volumeRoot(path);
}

} // namespace tarsiko
