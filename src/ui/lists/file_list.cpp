// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/lists/file_list.h"

#include "core/folder/tool_tip_text.h"

namespace tarsiko {

FileListModel::FileListModel(const CurrentFolder &folder, QObject *parent)
    : QAbstractListModel(parent), folder_(folder)
{
    connect(&folder, &CurrentFolder::filesAboutToChange, this, &FileListModel::beginResetModel);
    connect(&folder, &CurrentFolder::filesChanged, this, &FileListModel::endResetModel);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(folder_.count());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= folder_.count())
        return {};
    if (role == Qt::DisplayRole)
        return preview_ ? preview_(index.row()) : folder_.text(index.row());
    if (role == Qt::AccessibleTextRole && preview_)
        return preview_(index.row()).replace(QStringLiteral(" → "), QStringLiteral(" станет "));
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && note_) {
        const QString note = note_(index.row());
        return role == Qt::ToolTipRole ? plainToolTip(note) : spokenNote(note);
    }
    return {};
}

void FileListModel::setPreview(std::function<QString(qsizetype)> preview)
{
    if (!preview && !preview_)
        return;
    preview_ = std::move(preview);
    rowsChanged();
}

void FileListModel::refreshPreview()
{
    if (preview_)
        rowsChanged();
}

void FileListModel::rowsChanged()
{
    // The view asks again only for the rows it shows.
    if (folder_.count() > 0)
        Q_EMIT dataChanged(index(0, 0), index(int(folder_.count()) - 1, 0),
                           {Qt::DisplayRole, Qt::AccessibleTextRole});
}

QModelIndex FileListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for the index of every row each time it lays the list
    // out; this answers without the general check's two virtual calls.
    if (row < 0 || row >= folder_.count() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

FileListBox::FileListBox(const CurrentFolder &folder, QWidget *parent)
    : QListView(parent), folder_(folder), model_(new FileListModel(folder, this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void FileListBox::setRowNote(std::function<QString(qsizetype)> note)
{
    model_->setRowNote(std::move(note));
}

void FileListBox::setPreview(std::function<QString(qsizetype)> preview)
{
    model_->setPreview(std::move(preview));
}

bool FileListBox::previewing() const
{
    return model_->previewing();
}

void FileListBox::refreshPreview()
{
    model_->refreshPreview();
}

} // namespace tarsiko
