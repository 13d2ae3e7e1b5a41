// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "browse/listed_names.h"
#include "browse/listing_order.h"
#include "fs/file_system.h"

#include <QAbstractListModel>
#include <QListView>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarsiko {

// The files of one folder that match a wildcard pattern, in natural order.
// The folder's listing is kept as it was read, with the places of the listed
// entries in the order shown; the text shown for a row is made when the view
// asks for it, which is for the rows on screen.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // What a row's tooltip and accessible description say, made when asked
    // for; nothing when none is set.
    void setRowNote(std::function<QString(qsizetype row)> note) { note_ = std::move(note); }

    qsizetype size() const { return qsizetype(order_.size()); }
    QByteArrayView name(qsizetype row) const { return listing_->name(order_[size_t(row)]); }
    // The inode the row's entry had in the folder's listing.
    std::uint64_t inode(qsizetype row) const { return listing_->inode(order_[size_t(row)]); }
    // Row r shows entry order[r] of the listing; no listing, no rows.
    void setListing(std::shared_ptr<const FolderListing> listing, std::vector<std::uint32_t> order);

private:
    std::shared_ptr<const FolderListing> listing_;
    std::vector<std::uint32_t> order_;
    std::function<QString(qsizetype)> note_;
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
    // The same with the folder's listing already read (by the folder list, a
    // moment ago): the names come from it instead of a second reading.
    [[nodiscard]] std::optional<FsError> setPathBytes(const QByteArray &path,
                                                      std::shared_ptr<const FolderListing> listing);
    QString pattern() const { return pattern_; }
    [[nodiscard]] std::optional<FsError> setPattern(const QString &pattern);
    bool includeHidden() const { return hidden_; }
    [[nodiscard]] std::optional<FsError> setIncludeHidden(bool on);
    // Reads the folder again with the same path, pattern and flag.
    [[nodiscard]] std::optional<FsError> refresh();
    // Makes, until `until`, the sort keys of names the next reading will
    // likely find (a job's new names), so that it need not make them itself.
    void expectNames(const NameList &names, std::chrono::steady_clock::time_point until)
    {
        (void)expected_.make(names, until);
    }
    // While held, the setters and refresh() only take their values (and
    // report no error); releasing the hold reads the folder once, if any of
    // them asked for it.
    void holdRefresh() { held_ = true; }
    [[nodiscard]] std::optional<FsError> releaseRefresh();

    qsizetype listCount() const { return model_->size(); }
    QString list(qsizetype index) const { return QString::fromUtf8(model_->name(index)); }
    QByteArray listBytes(qsizetype index) const { return model_->name(index).toByteArray(); }

    // The listed names, for the work done over them.
    qsizetype count() const override { return listCount(); }
    QByteArrayView bytes(qsizetype index) const override { return model_->name(index); }
    QString text(qsizetype index) const override { return list(index); }
    std::uint64_t inode(qsizetype index) const override { return model_->inode(index); }
    // The listed folder's device and inode when it was last read; 0 when
    // nothing was read.
    std::uint64_t folderDevice() const { return folderDevice_; }
    // The tooltip and accessible description of every row, asked for when
    // one is shown (see FileListModel::setRowNote).
    void setRowNote(std::function<QString(qsizetype row)> note);
    // True when the listed folder holds, right now, an entry of exactly this
    // name that is not the file of `row`. One look into the folder, through
    // a handle of it that is checked to be the folder listed.
    bool takenByOther(qsizetype row, QByteArrayView name) const;
    std::uint64_t folderInode() const { return folderInode_; }

private:
    FileSystem &fs_;
    FileListModel *model_;
    QByteArray path_;
    QString pattern_ = QStringLiteral("*.*");
    bool hidden_ = false;
    bool held_ = false;
    std::shared_ptr<const FolderListing> given_; // taken by the next refresh
    KnownSortKeys expected_;                     // used and dropped by the next refresh
    bool stale_ = false;                         // a read was asked for while held
    std::uint64_t folderDevice_ = 0;
    std::uint64_t folderInode_ = 0;
};

} // namespace tarsiko
