// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/current_folder.h"

#include <QListView>
#include <QStandardItemModel>

#include <optional>

namespace tarsiko {

// The folder list control, a view of the current folder: its ancestors from
// the root down (indexes -k .. -1, -1 being the current folder itself) and its
// subfolders (indexes 0 .. listCount()-1). Every entry's text is that folder's
// full path.
class DirListBox final : public QListView {
    Q_OBJECT
public:
    explicit DirListBox(CurrentFolder &folder, QWidget *parent = nullptr);

    // "/" for the root; no other path ends in "/".
    QString path() const { return folder_.pathText(); }
    const QByteArray &pathBytes() const { return folder_.path(); }
    // Shows the folder (CurrentFolder::setPath) and emits pathChanged()
    // before returning, when the path really changes. A folder that cannot be
    // opened leaves everything as it was and returns the error. "\" stands
    // for the root of the drive that holds the working folder.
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
    // Full path of entry `index` (see above); empty outside the range.
    QString list(int index) const;
    QByteArray listBytes(int index) const;

Q_SIGNALS:
    void pathChanged();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void rebuild();

    CurrentFolder &folder_;
    QStandardItemModel *model_;
    std::vector<QByteArray> ancestors_; // root first, current folder last
};

} // namespace tarsiko
