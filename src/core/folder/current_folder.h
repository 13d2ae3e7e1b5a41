// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/folder/listing_order.h"
#include "core/fs/file_system.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tarsiko {

// The folder the window works in: its path bytes, the extension pattern and
// the hidden-files switch, the one listing of the folder read for each change,
// its subfolders, the files listed (in the order shown) and what the folder
// was (device and inode) when they were read. The folder, file and drive lists
// show it; the job, the measurement, the preview and the undo read it.
//
// Each change reads the folder once. The files listed always belong to the
// path shown, or there are none; the views follow the signals.
class CurrentFolder final : public QObject, public ListedNames {
    Q_OBJECT
public:
    // The lists stand on `start` before any folder is read (the window's on
    // the working folder): its path alone, nothing listed.
    explicit CurrentFolder(FileSystem &fs, QByteArray start = {}, QObject *parent = nullptr);

    // --- The folder
    // "/" for the root; no other path ends in "/". Empty before the first
    // folder is shown.
    const QByteArray &path() const { return path_; }
    QString pathText() const { return QString::fromUtf8(path_); }
    // Opens and reads the folder a path leads to ("\" is the root of the
    // drive that holds the working folder; a relative path is taken from the
    // folder shown). On success the subfolders follow that reading, and
    // pathChanged() is emitted when the path really changed; the files are
    // then none until listFiles() takes them from the same reading. A folder
    // that cannot be opened or read leaves everything as it was.
    Status setPath(const QByteArray &path);
    // Whether a folder has been read since the start.
    bool isRead() const { return read_; }
    // The subfolders, hidden ones left out, in natural order.
    const std::vector<QByteArray> &subfolders() const { return subfolders_; }

    // --- The files
    const QString &pattern() const { return pattern_; }
    bool includeHidden() const { return hidden_; }
    // Each reads the folder again, as refresh() does.
    Status setPattern(const QString &pattern);
    Status setIncludeHidden(bool on);
    // Both at once, without reading: they take effect at the next
    // listFiles() or refresh() (start-up sets them before the files are
    // first listed).
    void setFilter(const QString &pattern, bool includeHidden);
    // The files made from the reading that setPath() made, once the path is
    // seen to lead still to the folder read; that reading is then the files'
    // and is not held twice. Without such a reading, or with the folder found
    // replaced since, the folder is read anew. On a failure there are no
    // files, and the error is returned.
    Status listFiles();
    // Reads the folder again, with the same path, pattern and switch. The
    // keys of names in `known` are taken from there (see KnownSortKeys).
    Status refresh(const KnownSortKeys *known = nullptr);

    // The listed files, for the work done over them.
    qsizetype count() const override { return qsizetype(order_.size()); }
    QByteArrayView bytes(qsizetype index) const override
    {
        return files_->name(order_[size_t(index)]);
    }
    QString text(qsizetype index) const override { return QString::fromUtf8(bytes(index)); }
    std::uint64_t inode(qsizetype index) const override
    {
        return files_->inode(order_[size_t(index)]);
    }
    bool namesUnchanged() const override
    {
        return files_ && files_->watch && files_->watch->quiet();
    }
    // The folder's device and inode when the files were read; 0 with no files
    // read.
    std::uint64_t folderDevice() const { return filesDevice_; }
    // The folder's change time when the files were read (0: not known).
    std::int64_t listedChangedNs() const { return files_ ? files_->folderChangedNs : 0; }
    std::uint64_t folderInode() const { return filesInode_; }
    // True when the folder holds, right now, an entry of exactly this name
    // that is not the file of `row`. One look into the folder, through a
    // handle of it that is checked to be the folder listed.
    bool takenByOther(qsizetype row, QByteArrayView name) const;

Q_SIGNALS:
    // The path changed (emitted after the subfolders, before the files follow).
    void pathChanged();
    // The subfolders were read anew (also when the path stayed).
    void subfoldersChanged();
    // Around every change of the files listed.
    void filesAboutToChange();
    void filesChanged();

private:
    // Makes the files from `listing` of the open `folder`.
    void takeFiles(const FolderHandle &folder, std::shared_ptr<const FolderListing> listing,
                   const KnownSortKeys *known);
    void clearFiles();

    FileSystem &fs_;
    QByteArray path_;
    QString pattern_ = QStringLiteral("*.*");
    bool hidden_ = false;
    bool read_ = false;
    // setPath()'s reading, until listFiles() makes the files of it.
    std::shared_ptr<const FolderListing> listing_;
    std::vector<QByteArray> subfolders_;
    // The files: entry order_[r] of files_ is row r.
    std::shared_ptr<const FolderListing> files_;
    std::vector<std::uint32_t> order_;
    std::uint64_t filesDevice_ = 0, filesInode_ = 0;
};

} // namespace tarsiko
