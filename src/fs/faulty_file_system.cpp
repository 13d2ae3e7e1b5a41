// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "fs/faulty_file_system.h"

#include "fs/volume_root.h"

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

std::optional<FsError> FaultyFileSystem::openFolder(const QByteArray &path, FolderHandle &folder)
{
    if (auto e = check(Call::OpenFolder, path))
        return e;
    return inner_.openFolder(path, folder);
}

std::optional<FsError> FaultyFileSystem::listFolder(const FolderHandle &folder,
                                                    FolderListing &entries)
{
    if (auto e = check(Call::ListFolder, folder.path())) {
        entries.clear();
        return e;
    }
    return inner_.listFolder(folder, entries);
}

std::optional<FsError> FaultyFileSystem::isFolder(const FolderHandle &folder, QByteArrayView name,
                                                  bool &isFolder)
{
    if (auto e = check(Call::IsFolder, folder.pathOf(name)))
        return e;
    return inner_.isFolder(folder, name, isFolder);
}

std::optional<FsError> FaultyFileSystem::fileLength(const FolderHandle &folder, QByteArrayView name,
                                                    std::int64_t &length)
{
    if (auto e = check(Call::FileLength, folder.pathOf(name)))
        return e;
    return inner_.fileLength(folder, name, length);
}

std::optional<FsError> FaultyFileSystem::statEntry(const FolderHandle &folder, QByteArrayView name,
                                                   EntryStat &st)
{
    if (auto e = check(Call::Stat, folder.pathOf(name)))
        return e;
    return inner_.statEntry(folder, name, st);
}

std::optional<FsError> FaultyFileSystem::renameExclusive(const FolderHandle &folder,
                                                         QByteArrayView from, QByteArrayView to)
{
    if (auto e = check(Call::Rename, folder.pathOf(from), folder.pathOf(to)))
        return e;
    return inner_.renameExclusive(folder, from, to);
}

std::optional<FsError> FaultyFileSystem::linkEntry(const FolderHandle &folder, QByteArrayView from,
                                                   QByteArrayView to)
{
    if (auto e = check(Call::Link, folder.pathOf(from), folder.pathOf(to)))
        return e;
    return inner_.linkEntry(folder, from, to);
}

std::optional<FsError> FaultyFileSystem::createExclusive(const FolderHandle &folder,
                                                         QByteArrayView name, EntryStat &made)
{
    if (auto e = check(Call::CreateExclusive, folder.pathOf(name), folder.pathOf(name)))
        return e;
    return inner_.createExclusive(folder, name, made);
}

std::optional<FsError> FaultyFileSystem::replaceEntry(const FolderHandle &folder,
                                                      QByteArrayView from, QByteArrayView to)
{
    if (auto e = check(Call::Replace, folder.pathOf(from), folder.pathOf(to)))
        return e;
    return inner_.replaceEntry(folder, from, to);
}

std::optional<FsError> FaultyFileSystem::removeEntry(const FolderHandle &folder,
                                                     QByteArrayView name)
{
    if (auto e = check(Call::Remove, folder.pathOf(name)))
        return e;
    return inner_.removeEntry(folder, name);
}

std::optional<FsError> FaultyFileSystem::readSmallFile(const FolderHandle &folder,
                                                       QByteArrayView name, std::int64_t limit,
                                                       QByteArray &bytes, EntryStat &st)
{
    if (auto e = check(Call::ReadSmallFile, folder.pathOf(name)))
        return e;
    return inner_.readSmallFile(folder, name, limit, bytes, st);
}

std::optional<FsError> FaultyFileSystem::writeNewFile(const FolderHandle &folder,
                                                      QByteArrayView name, QByteArrayView bytes,
                                                      int permissions)
{
    if (auto e = check(Call::WriteNewFile, folder.pathOf(name), folder.pathOf(name))) {
        // As a disk that fills up half-way leaves it: the file made, part
        // of its content in it.
        (void)inner_.writeNewFile(folder, name, bytes.first(bytes.size() / 2), permissions);
        return e;
    }
    return inner_.writeNewFile(folder, name, bytes, permissions);
}

std::optional<FsError> FaultyFileSystem::overwriteFile(const FolderHandle &folder,
                                                       QByteArrayView name, QByteArrayView bytes,
                                                       const EntryStat &expected)
{
    if (auto e = check(Call::OverwriteFile, folder.pathOf(name), folder.pathOf(name)))
        return e;
    return inner_.overwriteFile(folder, name, bytes, expected);
}

std::optional<FsError> FaultyFileSystem::syncFolder(const FolderHandle &folder)
{
    if (auto e = check(Call::SyncFolder, folder.path()))
        return e;
    return inner_.syncFolder(folder);
}

QByteArray FaultyFileSystem::volumeRoot(const QByteArray &path)
{
    return mounts_ ? mountRootOf(*mounts_, path) : inner_.volumeRoot(path);
}

} // namespace tarsiko
