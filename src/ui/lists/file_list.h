// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/current_folder.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>

namespace tarsiko {

// The files a CurrentFolder lists, one row each in its order. The text shown
// for a row is made when the view asks for it, which is for the rows on
// screen.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(const CurrentFolder &folder, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // What a row's tooltip and accessible description say, made when asked
    // for; nothing when none is set.
    void setRowNote(std::function<QString(qsizetype row)> note) { note_ = std::move(note); }

    // While a preview is set, each row shows what it says of that row (the
    // name and what the job would make of it) in place of the bare name,
    // made when the view asks, for the rows on screen; screen readers hear
    // it too, an arrow said as «станет». An empty function ends it.
    void setPreview(std::function<QString(qsizetype row)> preview);
    bool previewing() const { return bool(preview_); }
    // What the preview depends on has changed: the rows ask again.
    void refreshPreview();

private:
    void rowsChanged();

    const CurrentFolder &folder_;
    std::function<QString(qsizetype)> note_;
    std::function<QString(qsizetype)> preview_;
};

// The file list control: a view of the folder's files. What it shows is the
// folder's; the accessors below read it there.
class FileListBox final : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(const CurrentFolder &folder, QWidget *parent = nullptr);

    const CurrentFolder &folder() const { return folder_; }
    QString path() const { return folder_.pathText(); }
    const QByteArray &pathBytes() const { return folder_.path(); }
    QString pattern() const { return folder_.pattern(); }
    bool includeHidden() const { return folder_.includeHidden(); }
    qsizetype listCount() const { return folder_.count(); }
    QString list(qsizetype index) const { return folder_.text(index); }
    QByteArray listBytes(qsizetype index) const { return folder_.bytes(index).toByteArray(); }

    // The tooltip and accessible description of every row, asked for when
    // one is shown (see FileListModel::setRowNote).
    void setRowNote(std::function<QString(qsizetype row)> note);
    // The whole plan on show, row by row (see FileListModel::setPreview).
    void setPreview(std::function<QString(qsizetype row)> preview);
    bool previewing() const;
    void refreshPreview();

private:
    const CurrentFolder &folder_;
    FileListModel *model_;
};

} // namespace tarsiko
