#include "fs/posix_file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarsiko {

QString FsError::message() const
{
    return QString::fromLocal8Bit(path) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(code));
}

bool FsError::deviceUnavailable() const
{
    switch (code) {
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case EIO:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

FileSystem &FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

namespace {

FsError errorFor(const QByteArray &path) { return FsError{errno, path}; }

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
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return errorFor(folder);
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        entries.push_back(DirEntry{QByteArray(n), kindOf(e->d_type)});
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return FsError{readError, folder};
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
        // A dangling link still has a length of its own.
        const int err = errno;
        if (err != ENOENT || ::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return FsError{err, path};
    }
    length = static_cast<std::int64_t>(st.st_size);
    return std::nullopt;
}

std::optional<FsError> PosixFileSystem::renameNoReplace(const QByteArray &from,
                                                        const QByteArray &to)
{
    const char *src = from.constData();
    const char *dst = to.constData();
    if (::renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return std::nullopt;
    const int err = errno;
    if (err == EEXIST) {
        // On a file system that ignores letter case the new name may be the
        // file itself under other case: that is no collision.
        struct stat a, b;
        if (::lstat(src, &a) == 0 && ::lstat(dst, &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino && a.st_nlink == 1) {
            if (::rename(src, dst) == 0)
                return std::nullopt;
            return errorFor(to);
        }
        return FsError{err, to};
    }
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return FsError{err, from};

    // The file system cannot rename without replacing. A hard link is just as
    // atomic: it fails when the new name is taken.
    if (::link(src, dst) == 0) {
        if (::unlink(src) == 0)
            return std::nullopt;
        const int unlinkErr = errno;
        ::unlink(dst); // both names are the same file; keep the old one
        return FsError{unlinkErr, from};
    }
    const int linkErr = errno;
    if (linkErr == EEXIST)
        return FsError{linkErr, to};
    if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != ENOSYS)
        return FsError{linkErr, from};

    // Neither renameat2 nor link is possible here (FAT-like file systems).
    // Check, then rename: another process that creates the new name in the
    // narrow window between lstat and rename would see its file replaced.
    // Nothing better exists on such a file system short of copying, which is
    // worse.
    struct stat st;
    if (::lstat(dst, &st) == 0)
        return FsError{EEXIST, to};
    if (errno != ENOENT)
        return errorFor(to);
    if (::rename(src, dst) != 0)
        return errorFor(from);
    return std::nullopt;
}

} // namespace tarsiko
