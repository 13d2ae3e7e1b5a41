#include "fs/posix_file_system.h"

#include "fs/folder_walk.h"
#include "fs/volume_root.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarsiko {

namespace {

FsError errorFor(const QByteArray &path)
{
    return FsError{errno, path};
}

DirEntry::Kind kindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return DirEntry::Kind::File;
    case DT_DIR:
        return DirEntry::Kind::Folder;
    case DT_LNK:
        return DirEntry::Kind::Link;
    case DT_UNKNOWN:
        return DirEntry::Kind::Unknown;
    default:
        return DirEntry::Kind::Other;
    }
}

} // namespace

std::optional<FsError> PosixFileSystem::listFolder(const QByteArray &folder,
                                                   std::vector<DirEntry> &entries)
{
    entries.clear();
    const int error = walkFolder(folder.constData(), [&](const char *name, unsigned char type) {
        entries.push_back(DirEntry{QByteArray(name), kindOf(type)});
    });
    if (error != 0)
        return FsError{error, folder};
    return std::nullopt;
}

std::optional<FsError> PosixFileSystem::isFolder(const QByteArray &path, bool &folder)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errorFor(path);
    folder = S_ISDIR(st.st_mode);
    return std::nullopt;
}

std::optional<FsError> PosixFileSystem::fileLength(const QByteArray &path, std::int64_t &length)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        // A link that leads nowhere still has a length of its own: its target
        // is missing, runs through a file, or leads back round in a loop.
        const int err = errno;
        const bool leadsNowhere = err == ENOENT || err == ENOTDIR || err == ELOOP;
        if (!leadsNowhere || ::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return FsError{err, path};
    }
    length = static_cast<std::int64_t>(st.st_size);
    return std::nullopt;
}

namespace {

// Moves an entry to a new name in the same folder without ever replacing an
// entry that bears the new name. Returns 0 or the errno.
int moveNoReplace(const char *src, const char *dst)
{
    if (::renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return err;

    // The file system cannot rename without replacing. A hard link is just as
    // safe: it fails when the new name is taken. link() does not follow a
    // symbolic link, so a link is moved as itself.
    if (::link(src, dst) == 0) {
        if (::unlink(src) == 0)
            return 0;
        const int unlinkErr = errno;
        ::unlink(dst); // both names are the same file; keep the old one
        return unlinkErr;
    }
    const int linkErr = errno;
    if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != ENOSYS)
        return linkErr;

    // Neither renameat2 nor link is possible here (FAT-like file systems).
    // Check, then rename: another process that creates the new name in the
    // narrow window between lstat and rename would see its file replaced.
    // Nothing better exists on such a file system short of copying, which is
    // worse.
    struct stat st;
    if (::lstat(dst, &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (::rename(src, dst) != 0)
        return errno;
    return 0;
}

// True when two different names lead to one and the same folder entry, as a
// name and its other-case spelling do on a file system that ignores case.
// Two hard links of one file are not one entry: a single link is required.
bool sameEntry(const char *a, const char *b)
{
    struct stat sa, sb;
    return ::lstat(a, &sa) == 0 && ::lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino && sa.st_nlink == 1;
}

// Changes the spelling of a name on a file system that ignores case. The
// kernel treats a rename between two spellings of one entry as a rename of a
// file onto itself and does nothing, so the file goes through a fresh name of
// its own in the same folder. Each step refuses to replace anything; should
// the second fail, the file goes back to its old name.
int respellThroughFreshName(const QByteArray &from, const QByteArray &to)
{
    static unsigned counter = 0;
    const QByteArray folder = to.left(to.lastIndexOf('/') + 1);
    int err = EEXIST;
    QByteArray fresh;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        fresh = folder + ".tarsiko-respell-" + QByteArray::number(qint64(::getpid())) + '-' +
                QByteArray::number(++counter);
        err = moveNoReplace(from.constData(), fresh.constData());
    }
    if (err != 0)
        return err;
    err = moveNoReplace(fresh.constData(), to.constData());
    if (err != 0)
        moveNoReplace(fresh.constData(), from.constData());
    return err;
}

} // namespace

std::optional<FsError> PosixFileSystem::renameNoReplace(const QByteArray &from,
                                                        const QByteArray &to)
{
    const char *src = from.constData();
    const char *dst = to.constData();
    if (from == to) {
        // Nothing to do, provided the file is there.
        struct stat st;
        if (::lstat(src, &st) != 0)
            return errorFor(from);
        return std::nullopt;
    }
    int err = moveNoReplace(src, dst);
    if (err == EEXIST && sameEntry(src, dst))
        err = respellThroughFreshName(from, to);
    if (err == 0)
        return std::nullopt;
    // A taken or overlong name is about the new path; anything else (a
    // vanished file, a protected or read-only folder) about the old one.
    const bool aboutNewName = err == EEXIST || err == ENOTEMPTY || err == ENAMETOOLONG;
    return FsError{err, aboutNewName ? to : from};
}

} // namespace tarsiko
