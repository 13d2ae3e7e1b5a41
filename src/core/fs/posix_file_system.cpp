// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/posix_file_system.h"

#include "core/fs/folder_walk.h"
#include "core/fs/volume_root.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarsiko {

namespace {

// A name as the kernel takes it: NUL-terminated, in a buffer on the stack for
// every name a folder can hold.
class CName {
public:
    explicit CName(QByteArrayView name)
    {
        if (name.size() < qsizetype(sizeof small_)) {
            std::memcpy(small_, name.data(), size_t(name.size()));
            small_[name.size()] = 0;
            p_ = small_;
        } else {
            big_ = name.toByteArray();
            p_ = big_.constData();
        }
    }
    const char *get() const { return p_; }

private:
    char small_[512];
    QByteArray big_;
    const char *p_;
};

FsError failure(const FolderHandle &folder, QByteArrayView name, int code = errno)
{
    return FsError{code, folder.pathOf(name)};
}

DirEntry::Kind kindOfType(unsigned char type)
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

DirEntry::Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return DirEntry::Kind::File;
    if (S_ISDIR(mode))
        return DirEntry::Kind::Folder;
    if (S_ISLNK(mode))
        return DirEntry::Kind::Link;
    return DirEntry::Kind::Other;
}

EntryStat statOf(const struct stat &st)
{
    EntryStat out;
    out.device = std::uint64_t(st.st_dev);
    out.inode = std::uint64_t(st.st_ino);
    out.size = std::int64_t(st.st_size);
    out.links = std::uint64_t(st.st_nlink);
    out.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    out.kind = kindOfMode(st.st_mode);
    out.permissions = std::uint32_t(st.st_mode & 07777);
    out.owner = std::uint32_t(st.st_uid);
    out.group = std::uint32_t(st.st_gid);
    return out;
}

// Writes all of `bytes` from `offset` on; false with errno set when it cannot.
bool writeAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(left), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
        offset += n;
    }
    return true;
}

// Closes a descriptor and reports the first failure of the call.
Status closed(int fd, int err, const FolderHandle &folder, QByteArrayView name)
{
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return failure(folder, name, err);
    return {};
}

} // namespace

Result<FolderHandle> PosixFileSystem::openFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FsError{errno, path};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return FsError{err, path};
    }
    return FolderHandle(fd, path, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
}

Result<FolderListing> PosixFileSystem::listFolder(const FolderHandle &folder)
{
    FolderListing entries;
    entries.folder = folder.path();
    entries.folderDevice = folder.device();
    entries.folderInode = folder.inode();
    // A stream of its own over the same folder, read from its start: the
    // handle's descriptor keeps no reading position for later listings.
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FsError{errno, folder.path()};
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return FsError{err, folder.path()};
    }
    entries.watch = watchFolder(fd);
    if (struct stat st; ::fstat(fd, &st) == 0)
        entries.folderChangedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    const int error = walkEntries(dir, [&](const char *name, unsigned char type, ino_t ino) {
        entries.append(QByteArrayView(name), kindOfType(type), std::uint64_t(ino));
    });
    ::closedir(dir);
    if (error != 0)
        return FsError{error, folder.path()};
    return entries;
}

Result<bool> PosixFileSystem::isFolder(const FolderHandle &folder, QByteArrayView name)
{
    struct stat st;
    if (::fstatat(folder.fd(), CName(name).get(), &st, 0) != 0)
        return failure(folder, name);
    return bool(S_ISDIR(st.st_mode));
}

Result<std::int64_t> PosixFileSystem::fileLength(const FolderHandle &folder, QByteArrayView name)
{
    const CName n(name);
    struct stat st;
    if (::fstatat(folder.fd(), n.get(), &st, 0) != 0) {
        // A link that leads nowhere still has a length of its own: its target
        // is missing, runs through a file, or leads back round in a loop.
        const int err = errno;
        const bool leadsNowhere = err == ENOENT || err == ENOTDIR || err == ELOOP;
        if (!leadsNowhere || ::fstatat(folder.fd(), n.get(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode))
            return failure(folder, name, err);
    }
    return static_cast<std::int64_t>(st.st_size);
}

Result<EntryStat> PosixFileSystem::statEntry(const FolderHandle &folder, QByteArrayView name)
{
    const CName n(name);
    struct statx sx;
    if (::statx(folder.fd(), n.get(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        EntryStat out;
        out.device = std::uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        out.inode = std::uint64_t(sx.stx_ino);
        out.size = std::int64_t(sx.stx_size);
        out.links = std::uint64_t(sx.stx_nlink);
        out.modifiedNs = std::int64_t(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
        out.changedNs = std::int64_t(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
        if (sx.stx_mask & STATX_BTIME)
            out.bornNs = std::int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
        out.kind = kindOfMode(mode_t(sx.stx_mode));
        out.permissions = std::uint32_t(sx.stx_mode & 07777);
        out.owner = sx.stx_uid;
        out.group = sx.stx_gid;
        return out;
    }
    if (errno != ENOSYS)
        return failure(folder, name);
    struct stat st; // a kernel without statx
    if (::fstatat(folder.fd(), n.get(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(folder, name);
    return statOf(st);
}

Status PosixFileSystem::renameExclusive(const FolderHandle &folder, QByteArrayView from,
                                        QByteArrayView to)
{
    if (::renameat2(folder.fd(), CName(from).get(), folder.fd(), CName(to).get(),
                    RENAME_NOREPLACE) != 0)
        return failure(folder, from);
    return {};
}

Status PosixFileSystem::linkEntry(const FolderHandle &folder, QByteArrayView from,
                                  QByteArrayView to)
{
    // No AT_SYMLINK_FOLLOW: a link gets a second name as itself.
    if (::linkat(folder.fd(), CName(from).get(), folder.fd(), CName(to).get(), 0) != 0)
        return failure(folder, from);
    return {};
}

Result<EntryStat> PosixFileSystem::createExclusive(const FolderHandle &folder, QByteArrayView name)
{
    const int fd = ::openat(folder.fd(), CName(name).get(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(folder, name);
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    return known ? statOf(st) : EntryStat{};
}

Status PosixFileSystem::replaceEntry(const FolderHandle &folder, QByteArrayView from,
                                     QByteArrayView to)
{
    if (::renameat(folder.fd(), CName(from).get(), folder.fd(), CName(to).get()) != 0)
        return failure(folder, from);
    return {};
}

Status PosixFileSystem::removeEntry(const FolderHandle &folder, QByteArrayView name)
{
    if (::unlinkat(folder.fd(), CName(name).get(), 0) != 0)
        return failure(folder, name);
    return {};
}

Result<FileContent> PosixFileSystem::readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                                   std::int64_t limit)
{
    const int fd = ::openat(folder.fd(), CName(name).get(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(folder, name);
    FileContent content;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (st.st_size > limit)
        err = EFBIG;
    if (err == 0) {
        content.stat = statOf(st);
        // The length fstat gives is only a hint: the file may grow while it
        // is read, and never past the limit here.
        QByteArray &bytes = content.bytes;
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        while (err == 0) {
            if (got == bytes.size()) {
                if (got > limit) {
                    err = EFBIG;
                    break;
                }
                bytes.resize(qsizetype(std::min<std::int64_t>(limit + 1, got * 2 + 1)));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                err = errno;
            else if (n == 0)
                break;
            else
                got += n;
        }
        if (err == 0 && got > limit)
            err = EFBIG;
        bytes.resize(got);
    }
    if (Status s = closed(fd, err, folder, name); !s)
        return s.error();
    return content;
}

Status PosixFileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                     QByteArrayView bytes, const EntryStat *like)
{
    const int fd =
        ::openat(folder.fd(), CName(name).get(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, like ? 0600 : 0666);
    if (fd < 0)
        return failure(folder, name);
    int err = 0;
    if (like) {
        // Root saving a user's file leaves it the user's, or the user could
        // no longer change it. Refused elsewhere (a user may not give a file
        // away, nor may root on some network shares): the file is still
        // written. Owner first, as a change of owner clears set-id bits.
        const uid_t owner = like->owner == ::geteuid() ? uid_t(-1) : uid_t(like->owner);
        const gid_t group = like->group == ::getegid() ? gid_t(-1) : gid_t(like->group);
        if (owner != uid_t(-1) || group != gid_t(-1))
            (void)::fchown(fd, owner, group);
        if (::fchmod(fd, mode_t(like->permissions)) != 0)
            err = errno;
    }
    if (err == 0 && !writeAllAt(fd, bytes, 0))
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    return closed(fd, err, folder, name);
}

Status PosixFileSystem::overwriteFile(const FolderHandle &folder, QByteArrayView name,
                                      QByteArrayView bytes, const EntryStat &expected)
{
    const int fd = ::openat(folder.fd(), CName(name).get(),
                            O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(folder, name);
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_dev) != expected.device ||
             std::uint64_t(st.st_ino) != expected.inode)
        err = ESTALE;
    // Blocks for the whole new content before any byte changes; a file
    // system that cannot reserve them is written all the same.
    if (err == 0 && !bytes.isEmpty() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        err = errno;
    if (err == 0 && !writeAllAt(fd, bytes, 0))
        err = errno;
    if (err == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    return closed(fd, err, folder, name);
}

Status PosixFileSystem::syncFolder(const FolderHandle &folder)
{
    if (::fsync(folder.fd()) != 0)
        return FsError{errno, folder.path()};
    return {};
}

Result<OpenFile> PosixFileSystem::openFile(const FolderHandle &folder, QByteArrayView name,
                                           OpenMode mode)
{
    const int flags =
        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (mode.create ? O_CREAT : 0);
    const int fd = ::openat(folder.fd(), CName(name).get(), flags, 0600);
    if (fd < 0)
        return failure(folder, name);
    OpenFile file(fd, folder.pathOf(name));
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failure(folder, name);
    if (!S_ISREG(st.st_mode))
        return failure(folder, name, EINVAL);
    if (mode.lock && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return failure(folder, name, errno == EINTR ? EWOULDBLOCK : errno);
    return file;
}

Status PosixFileSystem::writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset)
{
    if (!writeAllAt(file.fd(), bytes, off_t(offset)))
        return FsError{errno, file.path()};
    return {};
}

Status PosixFileSystem::flushFile(const OpenFile &file)
{
    if (::fdatasync(file.fd()) != 0)
        return FsError{errno, file.path()};
    return {};
}

Status PosixFileSystem::makeFolders(const QByteArray &path)
{
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const QByteArray part = path.left(at);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return FsError{errno, part};
    }
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return FsError{errno, path};
    if (!S_ISDIR(st.st_mode))
        return FsError{ENOTDIR, path};
    return {};
}

} // namespace tarsiko
