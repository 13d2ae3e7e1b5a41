// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/file_system.h"

#include "core/fs/path.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/volume_root.h"

#include <QByteArrayList>
#include <QRandomGenerator>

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

namespace {

// A name of the folder's own for a file on its way to `name`: hidden, and
// telling what it is for (".Tarsiko.conf.k3x9q2mz").
QByteArray temporaryName(QByteArrayView name)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray out = '.' + name.toByteArray() + '.';
    for (int i = 0; i < 8; ++i)
        out += digits[QRandomGenerator::global()->bounded(36)];
    return out;
}

} // namespace

Result<OpenFile> FileSystem::writeFileSafely(const FolderHandle &folder, QByteArrayView name,
                                             const FileWriter &writer, SafeWrite how)
{
    QByteArray temporary;
    Result<OpenFile> made = FsError{EEXIST, folder.pathOf(name)};
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = temporaryName(name);
        made = writeNewFile(folder, temporary, writer, how.replacing, how.mode, how.lock);
        if (made || made.error().code != EEXIST)
            break;
    }
    // Its content on the disk before its name is.
    if (made) {
        if (Status flushed = flushFile(*made); !flushed)
            made = flushed.error();
    }
    if (!made) {
        if (made.error().code != EEXIST)
            (void)removeEntry(folder, temporary); // ours, if it was made at all
        return made;
    }
    Status moved;
    if (how.replacing) {
        // A file put under the name since it was read is someone else's.
        const Result<EntryStat> st = statEntry(folder, name);
        if (!st)
            moved = st.error();
        else if (st->device != how.replacing->device || st->inode != how.replacing->inode)
            moved = FsError{ESTALE, folder.pathOf(name)};
        else
            moved = replaceEntry(folder, temporary, name);
    } else {
        moved = renameNoReplace(folder, temporary, name);
    }
    if (!moved) {
        (void)removeEntry(folder, temporary);
        return moved.error();
    }
    // The new name is in place either way; this makes it last a power cut.
    if (Status flushed = syncFolder(folder); !flushed)
        return flushed.error();
    return made;
}

Result<OpenFile> FileSystem::writeFileSafely(const FolderHandle &folder, QByteArrayView name,
                                             QByteArrayView bytes, SafeWrite how)
{
    return writeFileSafely(
        folder, name, [bytes](FileSink &out) { return out.append(bytes); }, how);
}

Result<QByteArray> FileSystem::linkEnd(const QByteArray &path)
{
    QByteArray at = plainPath(path);
    for (int hop = 0; hop <= 40; ++hop) {
        if (at == "/")
            return at;
        const qsizetype cut = at.lastIndexOf('/');
        Result<FolderHandle> folder = openFolder(cut == 0 ? QByteArray("/") : at.left(cut));
        if (!folder)
            return folder.error();
        const QByteArrayView name = QByteArrayView(at).sliced(cut + 1);
        const Result<EntryStat> st = statEntry(*folder, name);
        if (!st)
            return st.error();
        if (st->kind != DirEntry::Kind::Link)
            return at;
        const Result<QByteArray> target = readLink(*folder, name);
        if (!target)
            return target.error();
        at = plainPath(target->startsWith('/') ? *target : folder->pathOf(*target));
    }
    return FsError{ELOOP, path};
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

Result<OpenFile> FileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                          const FileWriter &, const EntryStat *, std::uint32_t,
                                          bool)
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

Result<qsizetype> FileSystem::readAt(const OpenFile &file, char *, qsizetype, std::int64_t)
{
    return FsError{ENOSYS, file.path()};
}

Result<EntryStat> FileSystem::statFile(const OpenFile &file)
{
    return FsError{ENOSYS, file.path()};
}

Status FileSystem::flushFile(const OpenFile &file)
{
    return FsError{ENOSYS, file.path()};
}

Result<QByteArray> FileSystem::readLink(const FolderHandle &folder, QByteArrayView name)
{
    return FsError{ENOSYS, folder.pathOf(name)};
}

Status FileSystem::makeFolder(const FolderHandle &parent, QByteArrayView name)
{
    return FsError{ENOSYS, parent.pathOf(name)};
}

Status FileSystem::moveEntry(const FolderHandle &from, QByteArrayView name, const FolderHandle &,
                             QByteArrayView)
{
    return FsError{ENOSYS, from.pathOf(name)};
}

Status FileSystem::makeFolders(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return FsError{EINVAL, path};
    Result<FolderHandle> at = openFolder("/");
    if (!at)
        return at.error();
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        const QByteArray next = at->pathOf(part);
        Result<FolderHandle> inner = openFolder(next);
        if (!inner && inner.error().code == ENOENT) {
            Status made = makeFolder(*at, part);
            if (!made && made.error().code != EEXIST)
                return made;
            // The new folder's name in its parent lasts a power cut before
            // anything is written in it.
            if (made) {
                if (Status flushed = syncFolder(*at); !flushed)
                    return flushed;
            }
            inner = openFolder(next);
        }
        if (!inner)
            return inner.error();
        at = std::move(inner);
    }
    return {};
}

FileSystem &FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

} // namespace tarsiko
