#pragma once

#include "browse/listed_names.h"
#include "fs/file_system.h"

#include <QAbstractListModel>
#include <QListView>

#include <memory>
#include <optional>

namespace tarsiko {

// One listed file: its exact name bytes and the text shown for it.
struct FileEntry {
    QByteArray name;
    QString display;
    std::uint64_t inode = 0; // as the folder's listing gave it
};

// The files of one folder that match a wildcard pattern, in natural order.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const std::vector<FileEntry> &entries() const { return entries_; }
    void setEntries(std::vector<FileEntry> entries);

private:
    std::vector<FileEntry> entries_;
};

// The file list control: a folder, a pattern, an include-hidden flag, and the
// names that match, read from the folder whenever one of the three changes.
class FileListBox final : public QListView, public ListedNames {
    Q_OBJECT
public:
    explicit FileListBox(FileSystem &fs, QWidget *parent = nullptr);

    QString path() const { return QString::fromUtf8(path_); }
    const QByteArray &pathBytes() const { return path_; }
    // Each setter reads the folder again at once; on a failure the list is
    // left empty and the error is returned.
    [[nodiscard]] std::optional<FsError> setPath(const QString &path)
    {
        return setPathBytes(path.toUtf8());
    }
    [[nodiscard]] std::optional<FsError> setPathBytes(const QByteArray &path);
    QString pattern() const { return pattern_; }
    [[nodiscard]] std::optional<FsError> setPattern(const QString &pattern);
    bool includeHidden() const { return hidden_; }
    [[nodiscard]] std::optional<FsError> setIncludeHidden(bool on);
    // Reads the folder again with the same path, pattern and flag.
    [[nodiscard]] std::optional<FsError> refresh();

    qsizetype listCount() const { return qsizetype(model_->entries().size()); }
    QString list(qsizetype index) const { return model_->entries()[size_t(index)].display; }
    const QByteArray &listBytes(qsizetype index) const
    {
        return model_->entries()[size_t(index)].name;
    }
    const std::vector<FileEntry> &entries() const { return model_->entries(); }

    // The listed names, for the work done over them.
    qsizetype count() const override { return listCount(); }
    QByteArrayView bytes(qsizetype index) const override { return listBytes(index); }
    QString text(qsizetype index) const override { return list(index); }
    std::uint64_t inode(qsizetype index) const override
    {
        return model_->entries()[size_t(index)].inode;
    }
    // The listed folder's device and inode when it was last read; 0 when
    // nothing was read.
    std::uint64_t folderDevice() const { return folderDevice_; }
    std::uint64_t folderInode() const { return folderInode_; }

private:
    FileSystem &fs_;
    FileListModel *model_;
    QByteArray path_;
    QString pattern_ = QStringLiteral("*.*");
    bool hidden_ = false;
    std::uint64_t folderDevice_ = 0;
    std::uint64_t folderInode_ = 0;
};

} // namespace tarsiko
