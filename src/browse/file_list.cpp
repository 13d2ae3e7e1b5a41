#include "browse/file_list.h"

#include "browse/natural_order.h"
#include "browse/wildcard.h"

namespace tarsiko {

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= entries_.size())
        return {};
    if (role == Qt::DisplayRole)
        return entries_[size_t(index.row())].display;
    return {};
}

void FileListModel::setEntries(std::vector<FileEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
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

std::optional<FsError> FileListBox::refresh()
{
    std::vector<DirEntry> found;
    folderDevice_ = folderInode_ = 0;
    if (path_.isEmpty()) {
        model_->setEntries({});
        return std::nullopt;
    }
    // The folder is opened once and read through that handle; what it was
    // (device and inode) goes with the list, so work done later over these
    // names can tell whether the path still leads to the same folder.
    FolderHandle folder;
    auto error = fs_.openFolder(path_, folder);
    if (!error)
        error = fs_.listFolder(folder, found);
    if (error) {
        model_->setEntries({});
        return error;
    }

    const WildcardPattern match(pattern_);
    std::vector<FileEntry> listed;
    listed.reserve(found.size());
    for (DirEntry &e : found) {
        if (e.kind == DirEntry::Kind::Folder)
            continue;
        // Hidden files are the names that start with a dot.
        if (!hidden_ && e.name.startsWith('.'))
            continue;
        QString display = QString::fromUtf8(e.name);
        if (!match.matches(display))
            continue;
        // Only a link or an entry of unknown kind needs a look at what it is:
        // a link to a folder is a folder; a dangling link is still a file.
        if (e.kind == DirEntry::Kind::Link || e.kind == DirEntry::Kind::Unknown) {
            bool isFolder = false;
            if (!fs_.isFolder(folder, e.name, isFolder) && isFolder)
                continue;
        }
        listed.push_back(FileEntry{std::move(e.name), std::move(display), e.inode});
    }
    sortNaturally(
        listed, [](const FileEntry &f) -> QStringView { return f.display; },
        [](const FileEntry &f) -> const QByteArray & { return f.name; });
    model_->setEntries(std::move(listed));
    folderDevice_ = folder.device();
    folderInode_ = folder.inode();
    return std::nullopt;
}

} // namespace tarsiko
