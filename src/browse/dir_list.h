// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "fs/file_system.h"

#include <QListView>
#include <QStandardItemModel>

#include <memory>
#include <optional>

namespace tarsiko {

// The folder list control: the current folder's ancestors from the root down
// (indexes -k .. -1, -1 being the current folder itself) and its subfolders
// (indexes 0 .. listCount()-1). Every entry's text is that folder's full path.
class DirListBox final : public QListView {
    Q_OBJECT
public:
    explicit DirListBox(FileSystem &fs, QWidget *parent = nullptr);

    // "/" for the root; no other path ends in "/".
    QString path() const { return QString::fromUtf8(path_); }
    const QByteArray &pathBytes() const { return path_; }
    // Shows the folder and emits pathChanged() before returning, when the path
    // really changes. A folder that cannot be opened leaves everything as it
    // was and returns the error. "\" stands for the root of the drive that
    // holds the working folder.
    [[nodiscard]] std::optional<FsError> setPath(const QString &path)
    {
        return setPathBytes(path.toUtf8());
    }
    [[nodiscard]] std::optional<FsError> setPathBytes(const QByteArray &path);

    // Index of the highlighted entry; back on -1 after every change of path.
    int listIndex() const;
    void setListIndex(int index);
    // Number of subfolders (entries 0 and up).
    int listCount() const;
    // The whole listing of the folder just shown, for the file list to take
    // instead of reading the same folder again a moment later; taken once.
    std::shared_ptr<const FolderListing> takeListing() { return std::move(listing_); }
    // Full path of entry `index` (see above); empty outside the range.
    QString list(int index) const;
    QByteArray listBytes(int index) const;

Q_SIGNALS:
    void pathChanged();

private:
    void rebuild();

    FileSystem &fs_;
    QStandardItemModel *model_;
    QByteArray path_;
    std::vector<QByteArray> ancestors_; // root first, current folder last
    std::vector<QByteArray> subfolders_;
    std::shared_ptr<const FolderListing> listing_;
};

} // namespace tarsiko
