// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/file_system.h"

#include "core/fs/posix_file_system.h"
#include "core/fs/volume_root.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

#include <fcntl.h>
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

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

void FolderHandle::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void OpenFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

QByteArray FolderHandle::pathOf(QByteArrayView name) const
{
    QByteArray out;
    out.reserve(path_.size() + 1 + name.size());
    out.append(path_);
    if (!path_.endsWith('/'))
        out.append('/');
    out.append(name);
    return out;
}

namespace {

// A taken or overlong name is about the new name; anything else (a vanished
// file, a protected or read-only folder) about the old one.
FsError located(int code, const FolderHandle &folder, QByteArrayView from, QByteArrayView to)
{
    const bool aboutNewName = code == EEXIST || code == ENOTEMPTY || code == ENAMETOOLONG;
    return FsError{code, folder.pathOf(aboutNewName ? to : from)};
}

bool oneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

// The steps, each of which refuses to replace anything that is not ours:
//  1. renameat2(RENAME_NOREPLACE): atomic, and the end of it on most file
//     systems.
//  2. Where the file system does not know that flag: link the new name to the
//     entry (fails when the name is taken), then unlink the old name.
//  3. Where it has no hard links either (FAT through FUSE): claim the new
//     name by creating an empty placeholder with O_CREAT|O_EXCL (fails when
//     the name is taken), then rename the entry onto that placeholder. The
//     rename replaces only the placeholder we made a moment before; should it
//     fail, the placeholder goes again if it is still the one we made.
// The one thing no step can stop is another program that itself renames a
// file over our placeholder between the claim and the rename: it asked to
// replace a name that was taken.
Status FileSystem::renameNoReplace(const FolderHandle &folder, QByteArrayView from,
                                   QByteArrayView to)
{
    return renameNoReplace(folder, from, to, {});
}

Status FileSystem::renameNoReplace(const FolderHandle &folder, QByteArrayView from,
                                   QByteArrayView to,
                                   const std::function<void(const EntryStat &)> &placeholder)
{
    if (from == to) {
        // Nothing to do, provided the entry is there.
        if (auto st = statEntry(folder, from); !st)
            return located(st.error().code, folder, from, to);
        return {};
    }

    auto renamed = renameExclusive(folder, from, to);
    if (renamed)
        return {};
    if (!oneOf(renamed.error().code, {EINVAL, ENOSYS, EOPNOTSUPP}))
        return located(renamed.error().code, folder, from, to);

    auto linked = linkEntry(folder, from, to);
    if (linked) {
        auto unlinked = removeEntry(folder, from);
        if (unlinked)
            return {};
        // Both names are one file: keep the old one, provided the new name
        // still is that file.
        auto a = statEntry(folder, from);
        auto b = statEntry(folder, to);
        if (a && b && a->device == b->device && a->inode == b->inode)
            (void)removeEntry(folder, to); // failing, the file has two names; nothing is lost
        return located(unlinked.error().code, folder, from, to);
    }
    if (!oneOf(linked.error().code, {EPERM, EOPNOTSUPP, ENOSYS}))
        return located(linked.error().code, folder, from, to);

    // An empty file of our own claims the name, and the rename replaces it.
    // It is told of before it is made: stopped while the file system makes
    // it (on a slow FUSE mount that takes tens of milliseconds), the program
    // leaves a file that a record of these calls still accounts for. A name
    // already taken is never told of, so what is told of is ours.
    if (statEntry(folder, to))
        return located(EEXIST, folder, from, to);
    if (placeholder)
        placeholder(EntryStat{});
    auto made = createExclusive(folder, to);
    if (placeholder) {
        EntryStat told = made ? *made : EntryStat{};
        if (!made || !inodeKnown(told.inode))
            told.inode = placeholderNone;
        placeholder(told);
    }
    if (!made)
        return located(made.error().code, folder, from, to);
    auto moved = replaceEntry(folder, from, to);
    if (moved)
        return {};
    auto now = statEntry(folder, to);
    if (now && now->kind == DirEntry::Kind::File && now->size == 0 && now->device == made->device &&
        now->inode == made->inode)
        (void)removeEntry(folder, to); // failing, an empty file of ours stays; nothing is lost
    return located(moved.error().code, folder, from, to);
}

QByteArray FileSystem::volumeRoot(const QByteArray &path)
{
    return volumeRootOf(path);
}

Result<FileContent> FileSystem::readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                              std::int64_t)
{
    return FsError{ENOSYS, folder.pathOf(name)};
}

Status FileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name, QByteArrayView,
                                const EntryStat *)
{
    return FsError{ENOSYS, folder.pathOf(name)};
}

Status FileSystem::overwriteFile(const FolderHandle &folder, QByteArrayView name, QByteArrayView,
                                 const EntryStat &)
{
    return FsError{ENOSYS, folder.pathOf(name)};
}

Status FileSystem::syncFolder(const FolderHandle &folder)
{
    return FsError{ENOSYS, folder.path()};
}

Result<OpenFile> FileSystem::openFile(const FolderHandle &folder, QByteArrayView name, OpenMode)
{
    return FsError{ENOSYS, folder.pathOf(name)};
}

Status FileSystem::writeAt(const OpenFile &file, QByteArrayView, std::int64_t)
{
    return FsError{ENOSYS, file.path()};
}

Status FileSystem::flushFile(const OpenFile &file)
{
    return FsError{ENOSYS, file.path()};
}

Status FileSystem::makeFolders(const QByteArray &path)
{
    return FsError{ENOSYS, path};
}

FileSystem &FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

} // namespace tarsiko
