// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "browse/file_list.h"

#include "browse/listing_order.h"
#include "browse/tool_tip_text.h"
#include "browse/wildcard.h"
#include "rename/entry_move.h"

#include <utility>

namespace tarsiko {

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(order_.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= size())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(name(index.row()));
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && note_) {
        const QString note = note_(index.row());
        return role == Qt::ToolTipRole ? plainToolTip(note) : spokenNote(note);
    }
    return {};
}

QModelIndex FileListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for the index of every row each time it lays the list
    // out; this answers without the general check's two virtual calls.
    if (row < 0 || size_t(row) >= order_.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

void FileListModel::setListing(std::shared_ptr<const FolderListing> listing,
                               std::vector<std::uint32_t> order)
{
    beginResetModel();
    listing_ = std::move(listing);
    order_ = listing_ ? std::move(order) : std::vector<std::uint32_t>();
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
    auto folder = fs_.openFolder(path_);
    if (!folder || folder->device() != folderDevice_ || folder->inode() != folderInode_)
        return false; // not the folder listed: nothing to say about it
    auto st = fs_.statEntry(*folder, name);
    if (!st)
        return false; // no such name (or none that can be looked at)
    const std::uint64_t own = model_->inode(row);
    if (inodeKnown(own) && st->device == folderDevice_ && st->inode == own)
        return false; // the file itself, under another spelling
    // A file system that gives each spelling its own inode: a change of
    // letter case only is taken when another listed entry has exactly the
    // new name.
    if (foldsEqual(name, model_->name(row))) {
        for (qsizetype i = 0; i < model_->size(); ++i) {
            if (i != row && model_->name(i) == name)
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
    const KnownSortKeys expected = std::exchange(expected_, {}); // for this reading only
    if (path_.isEmpty()) {
        model_->setListing(nullptr, {});
        return std::nullopt;
    }
    // The folder is opened once and read through that handle (unless its
    // listing was handed over just now); what it was (device and inode) goes
    // with the list, so work done later over these names can tell whether the
    // path still leads to the same folder.
    auto opened = fs_.openFolder(path_);
    if (!opened) {
        model_->setListing(nullptr, {});
        return opened.error();
    }
    const FolderHandle &folder = *opened;
    if (found && (found->folderDevice != folder.device() || found->folderInode != folder.inode()))
        found.reset(); // another folder stands there now: read it
    if (!found) {
        auto read = fs_.listFolder(folder);
        if (!read) {
            model_->setListing(nullptr, {});
            return read.error();
        }
        found = std::make_shared<FolderListing>(std::move(*read));
    }

    std::vector<std::uint32_t> order = listedOrder(
        *found, WildcardPattern(pattern_), hidden_,
        [&](qsizetype i) { return fs_.isFolder(folder, found->name(i)).valueOr(false); }, 0,
        expected.size() > 0 ? &expected : nullptr);
    // The list keeps the listing itself, so its names are not copied again,
    // unless it lists less than half of it: then only what it lists.
    if (order.size() < size_t(found->size()) / 2) {
        auto listed = std::make_shared<FolderListing>();
        listed->folder = found->folder;
        listed->folderDevice = found->folderDevice;
        listed->folderInode = found->folderInode;
        for (std::uint32_t &i : order) {
            const auto at = qsizetype(i);
            i = std::uint32_t(listed->size());
            listed->append(found->name(at), found->kind(at), found->inode(at));
        }
        found = std::move(listed);
    }
    model_->setListing(std::move(found), std::move(order));
    folderDevice_ = folder.device();
    folderInode_ = folder.inode();
    return std::nullopt;
}

} // namespace tarsiko
