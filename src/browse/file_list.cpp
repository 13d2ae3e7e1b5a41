#include "browse/file_list.h"

#include "browse/natural_order.h"
#include "browse/wildcard.h"
#include "fs/path.h"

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
    return {};
}

void FileListModel::setNames(NameList names)
{
    beginResetModel();
    names_ = std::move(names);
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
    std::vector<DirEntry> found;
    if (path_.isEmpty()) {
        model_->setNames({});
        return std::nullopt;
    }
    if (auto error = fs_.listFolder(path_, found)) {
        model_->setNames({});
        return error;
    }

    const WildcardPattern match(pattern_);
    const QByteArray prefix = folderPrefix(path_);
    // The names that stay, in the folder's order, with their sort keys made
    // from the same decoded text the pattern was matched against.
    NameList kept;
    std::string keys;
    std::vector<size_t> keyEnds;
    QString display;
    for (const DirEntry &e : found) {
        if (e.kind == DirEntry::Kind::Folder)
            continue;
        // Hidden files are the names that start with a dot.
        if (!hidden_ && e.name.startsWith('.'))
            continue;
        display = QString::fromUtf8(e.name);
        if (!match.matches(display))
            continue;
        // Only a link or an entry of unknown kind needs a look at what it is:
        // a link to a folder is a folder; a dangling link is still a file.
        if (e.kind == DirEntry::Kind::Link || e.kind == DirEntry::Kind::Unknown) {
            bool folder = false;
            if (!fs_.isFolder(prefix + e.name, folder) && folder)
                continue;
        }
        kept.append(e.name);
        appendSortKey(display, keys);
        keyEnds.push_back(keys.size());
    }
    found = {};
    const std::vector<size_t> order = orderBySortKeys(keys, keyEnds, [&](size_t a, size_t b) {
        return kept.at(qsizetype(a)) < kept.at(qsizetype(b));
    });
    keys = {};
    keyEnds = {};
    NameList listed;
    listed.reserve(kept.size(), kept.byteSize());
    for (const size_t i : order)
        listed.append(kept.at(qsizetype(i)));
    model_->setNames(std::move(listed));
    return std::nullopt;
}

} // namespace tarsiko
