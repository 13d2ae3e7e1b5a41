// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/current_folder.h"

#include "core/folder/folder_path.h"
#include "core/folder/natural_order.h"
#include "core/folder/wildcard.h"
#include "core/rename/naming.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace tarsiko {

namespace {

// The subfolders of a listing that the folder list shows: every folder, a
// link to one included, but no hidden one.
std::vector<QByteArray> subfoldersOf(FileSystem &fs, const FolderHandle &folder,
                                     const FolderListing &listing)
{
    std::vector<QByteArray> found;
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const QByteArrayView name = listing.name(i);
        if (name.startsWith('.'))
            continue;
        const DirEntry::Kind kind = listing.kind(i);
        bool isFolder = kind == DirEntry::Kind::Folder;
        if (kind == DirEntry::Kind::Link || kind == DirEntry::Kind::Unknown)
            isFolder = fs.isFolder(folder, name).valueOr(false);
        if (isFolder)
            found.push_back(name.toByteArray());
    }
    sortNaturally(
        found, [](const QByteArray &n) { return QString::fromUtf8(n); },
        [](const QByteArray &n) -> const QByteArray & { return n; });
    return found;
}

} // namespace

CurrentFolder::CurrentFolder(FileSystem &fs, QByteArray start, QObject *parent)
    : QObject(parent), fs_(fs), path_(std::move(start))
{
}

Status CurrentFolder::setPath(const QByteArray &path)
{
    const QByteArray working = QFile::encodeName(QDir::currentPath());
    const QByteArray target = path == "\\"
                                  ? fs_.volumeRoot(working)
                                  : resolveFolderPath(path_.isEmpty() ? working : path_, path);
    auto folder = fs_.openFolder(target);
    if (!folder)
        return folder.error();
    return show(std::move(*folder));
}

Status CurrentFolder::show(FolderHandle folder)
{
    auto read = fs_.listFolder(folder);
    if (!read)
        return read.error();
    auto listing = std::make_shared<const FolderListing>(std::move(*read));
    std::vector<QByteArray> subfolders = subfoldersOf(fs_, folder, *listing);

    const QByteArray target = folder.path();
    const bool changed = target != path_;
    if (changed)
        clearFiles(); // files of another folder
    // The files of a new folder follow at once; the folder shown again, or
    // not yet read, may wait, and is not held open meanwhile.
    const bool first = !read_;
    path_ = target;
    read_ = true;
    listing_ = std::move(listing);
    if (changed || first)
        listed_ = std::move(folder);
    else
        listed_.close();
    subfolders_ = std::move(subfolders);
    Q_EMIT subfoldersChanged();
    if (changed)
        Q_EMIT pathChanged();
    return {};
}

Status CurrentFolder::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    return refresh();
}

Status CurrentFolder::setIncludeHidden(bool on)
{
    hidden_ = on;
    return refresh();
}

void CurrentFolder::setFilter(const QString &pattern, bool includeHidden)
{
    pattern_ = pattern;
    hidden_ = includeHidden;
}

Status CurrentFolder::listFiles()
{
    std::shared_ptr<const FolderListing> listing = std::move(listing_);
    FolderHandle folder = std::move(listed_);
    if (path_.isEmpty()) {
        clearFiles();
        return {};
    }
    if (!folder.isOpen()) {
        // Opened again to see that the path still leads to the folder read.
        auto opened = fs_.openFolder(path_);
        if (!opened) {
            clearFiles();
            return opened.error();
        }
        folder = std::move(*opened);
    }
    if (!listing || listing->folderDevice != folder.device() ||
        listing->folderInode != folder.inode()) {
        auto read = fs_.listFolder(folder);
        if (!read) {
            clearFiles();
            return read.error();
        }
        listing = std::make_shared<const FolderListing>(std::move(*read));
    }
    takeFiles(folder, std::move(listing), nullptr);
    return {};
}

Status CurrentFolder::refresh(const KnownSortKeys *known)
{
    listing_.reset();
    listed_.close();
    // The files read before go first: the reading fails to no files at all
    // anyway, and a folder of a million names is not held twice meanwhile
    // (its listing and its order are some thirty megabytes).
    clearFiles();
    if (path_.isEmpty())
        return {};
    auto folder = fs_.openFolder(path_);
    if (!folder) {
        clearFiles();
        return folder.error();
    }
    auto read = fs_.listFolder(*folder);
    if (!read) {
        clearFiles();
        return read.error();
    }
    takeFiles(*folder, std::make_shared<const FolderListing>(std::move(*read)), known);
    return {};
}

void CurrentFolder::takeFiles(const FolderHandle &folder,
                              std::shared_ptr<const FolderListing> listing,
                              const KnownSortKeys *known)
{
    std::vector<std::uint32_t> order = listedOrder(
        *listing, WildcardPattern(pattern_), hidden_,
        [&](qsizetype i) { return fs_.isFolder(folder, listing->name(i)).valueOr(false); }, 0,
        known);
    // The files keep the listing itself, so its names are not copied again,
    // unless they are less than half of it: then only what is listed.
    if (order.size() < size_t(listing->size()) / 2) {
        auto listed = std::make_shared<FolderListing>();
        listed->folder = listing->folder;
        listed->folderDevice = listing->folderDevice;
        listed->folderInode = listing->folderInode;
        listed->watch = listing->watch;
        for (std::uint32_t &i : order) {
            const auto at = qsizetype(i);
            i = std::uint32_t(listed->size());
            listed->append(listing->name(at), listing->kind(at), listing->inode(at));
        }
        listing = std::move(listed);
    }
    Q_EMIT filesAboutToChange();
    files_ = std::move(listing);
    order_ = std::move(order);
    filesDevice_ = folder.device();
    filesInode_ = folder.inode();
    const Result<EntryStat> self = fs_.statEntry(folder, ".");
    filesBornNs_ = self ? self->bornNs : 0;
    Q_EMIT filesChanged();
}

void CurrentFolder::clearFiles()
{
    if (!files_)
        return; // none to clear
    Q_EMIT filesAboutToChange();
    files_.reset();
    order_ = {}; // its memory back too
    filesDevice_ = filesInode_ = 0;
    filesBornNs_ = 0;
    Q_EMIT filesChanged();
}

bool CurrentFolder::takenByOther(qsizetype row, QByteArrayView name) const
{
    auto folder = fs_.openFolder(path_);
    if (!folder || folder->device() != filesDevice_ || folder->inode() != filesInode_)
        return false; // not the folder listed: nothing to say about it
    auto st = fs_.statEntry(*folder, name);
    if (!st)
        return false; // no such name (or none that can be looked at)
    const std::uint64_t own = inode(row);
    if (inodeKnown(own) && st->device == filesDevice_ && st->inode == own)
        return false; // the file itself, under another spelling
    // A file system that gives each spelling its own inode: a change of
    // letter case only is taken when another listed entry has exactly the
    // new name.
    if (foldsEqual(name, bytes(row))) {
        for (qsizetype i = 0; i < count(); ++i) {
            if (i != row && bytes(i) == name)
                return true;
        }
        return false;
    }
    return true;
}

} // namespace tarsiko
