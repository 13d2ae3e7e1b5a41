// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "browse/file_list.h"

#include "browse/natural_order.h"
#include "browse/tool_tip_text.h"
#include "browse/wildcard.h"
#include "rename/entry_move.h"

namespace tarsiko {

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= names_.size())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(names_.at(index.row()));
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && note_) {
        const QString note = note_(index.row());
        return role == Qt::ToolTipRole ? plainToolTip(note) : note;
    }
    return {};
}

void FileListModel::setNames(NameList names, std::vector<std::uint64_t> inodes)
{
    beginResetModel();
    names_ = std::move(names);
    inodes_ = std::move(inodes);
    endResetModel();
}

FileListBox::FileListBox(FileSystem &fs, QWidget *parent)
    : QListView(parent), fs_(fs), model_(new FileListModel(this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

std::optional<FsError> FileListBox::setPathBytes(const QByteArray &path)
{
    path_ = path;
    given_.reset();
    return refresh();
}

std::optional<FsError> FileListBox::setPathBytes(const QByteArray &path,
                                                 std::shared_ptr<const FolderListing> listing)
{
    path_ = path;
    given_ = listing && listing->folder == path ? std::move(listing) : nullptr;
    return refresh();
}

std::optional<FsError> FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    return refresh();
}

std::optional<FsError> FileListBox::setIncludeHidden(bool on)
{
    hidden_ = on;
    return refresh();
}

void FileListBox::setRowNote(std::function<QString(qsizetype)> note)
{
    model_->setRowNote(std::move(note));
}

bool FileListBox::takenByOther(qsizetype row, QByteArrayView name) const
{
    FolderHandle folder;
    if (fs_.openFolder(path_, folder) || folder.device() != folderDevice_ ||
        folder.inode() != folderInode_)
        return false; // not the folder listed: nothing to say about it
    EntryStat st;
    if (fs_.statEntry(folder, name, st))
        return false; // no such name (or none that can be looked at)
    const std::uint64_t own = model_->inodes()[size_t(row)];
    if (inodeKnown(own) && st.device == folderDevice_ && st.inode == own)
        return false; // the file itself, under another spelling
    // A file system that gives each spelling its own inode: a change of
    // letter case only is taken when another listed entry has exactly the
    // new name.
    if (foldsEqual(name, model_->names().at(row))) {
        const NameList &names = model_->names();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i != row && names.at(i) == name)
                return true;
        }
        return false;
    }
    return true;
}

std::optional<FsError> FileListBox::releaseRefresh()
{
    held_ = false;
    if (!stale_)
        return std::nullopt;
    return refresh();
}

std::optional<FsError> FileListBox::refresh()
{
    if (held_) {
        stale_ = true;
        return std::nullopt;
    }
    stale_ = false;
    folderDevice_ = folderInode_ = 0;
    std::shared_ptr<const FolderListing> found = std::move(given_);
    if (path_.isEmpty()) {
        model_->setNames({}, {});
        return std::nullopt;
    }
    // The folder is opened once and read through that handle (unless its
    // listing was handed over just now); what it was (device and inode) goes
    // with the list, so work done later over these names can tell whether the
    // path still leads to the same folder.
    FolderHandle folder;
    auto error = fs_.openFolder(path_, folder);
    if (!error && found &&
        (found->folderDevice != folder.device() || found->folderInode != folder.inode()))
        found.reset(); // another folder stands there now: read it
    if (!error && !found) {
        auto read = std::make_shared<FolderListing>();
        error = fs_.listFolder(folder, *read);
        found = std::move(read);
    }
    if (error) {
        model_->setNames({}, {});
        return error;
    }

    const WildcardPattern match(pattern_);
    // The names that stay, in the folder's order, with their inodes and the
    // sort keys made from the same decoded text the pattern was matched
    // against.
    NameList kept;
    std::vector<std::uint64_t> keptInodes;
    std::string keys;
    std::vector<size_t> keyEnds;
    QString display;
    for (qsizetype i = 0; i < found->size(); ++i) {
        const QByteArrayView name = found->name(i);
        const DirEntry::Kind kind = found->kind(i);
        if (kind == DirEntry::Kind::Folder)
            continue;
        // Hidden files are the names that start with a dot.
        if (!hidden_ && name.startsWith('.'))
            continue;
        display = QString::fromUtf8(name);
        if (!match.matches(display))
            continue;
        // Only a link or an entry of unknown kind needs a look at what it is:
        // a link to a folder is a folder; a dangling link is still a file.
        if (kind == DirEntry::Kind::Link || kind == DirEntry::Kind::Unknown) {
            bool isFolder = false;
            if (!fs_.isFolder(folder, name, isFolder) && isFolder)
                continue;
        }
        kept.append(name);
        keptInodes.push_back(found->inode(i));
        appendSortKey(display, keys);
        keyEnds.push_back(keys.size());
    }
    found.reset();
    const std::vector<size_t> order = orderBySortKeys(keys, keyEnds, [&](size_t a, size_t b) {
        return kept.at(qsizetype(a)) < kept.at(qsizetype(b));
    });
    keys = {};
    keyEnds = {};
    NameList listed;
    std::vector<std::uint64_t> inodes;
    listed.reserve(kept.size(), kept.byteSize());
    inodes.reserve(order.size());
    for (const size_t i : order) {
        listed.append(kept.at(qsizetype(i)));
        inodes.push_back(keptInodes[i]);
    }
    model_->setNames(std::move(listed), std::move(inodes));
    folderDevice_ = folder.device();
    folderInode_ = folder.inode();
    return std::nullopt;
}

} // namespace tarsiko
