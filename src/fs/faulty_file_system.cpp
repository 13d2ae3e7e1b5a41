#include "fs/faulty_file_system.h"

#include "fs/volume_root.h"

namespace tarsiko {

void FaultyFileSystem::failWhenPathContains(Call call, const QByteArray &needle, int error)
{
    rule_ = [=](Call c, const QByteArray &path) {
        return (c == call && path.contains(needle)) ? error : 0;
    };
}

std::optional<FsError> FaultyFileSystem::check(Call call, const QByteArray &path)
{
    ++counts_[static_cast<int>(call)];
    if (rule_) {
        if (const int err = rule_(call, path))
            return FsError{err, path};
    }
    return std::nullopt;
}

std::optional<FsError> FaultyFileSystem::listFolder(const QByteArray &folder,
                                                    std::vector<DirEntry> &entries)
{
    if (auto e = check(Call::ListFolder, folder)) {
        entries.clear();
        return e;
    }
    return inner_.listFolder(folder, entries);
}

std::optional<FsError> FaultyFileSystem::isFolder(const QByteArray &path, bool &folder)
{
    if (auto e = check(Call::IsFolder, path))
        return e;
    return inner_.isFolder(path, folder);
}

std::optional<FsError> FaultyFileSystem::fileLength(const QByteArray &path, std::int64_t &length)
{
    if (auto e = check(Call::FileLength, path))
        return e;
    return inner_.fileLength(path, length);
}

std::optional<FsError> FaultyFileSystem::renameNoReplace(const QByteArray &from,
                                                         const QByteArray &to)
{
    if (auto e = check(Call::Rename, from))
        return e;
    return inner_.renameNoReplace(from, to);
}

QByteArray FaultyFileSystem::volumeRoot(const QByteArray &path)
{
    return mounts_ ? mountRootOf(*mounts_, path) : inner_.volumeRoot(path);
}

} // namespace tarsiko
