// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/lists/dir_list.h"

#include "core/folder/folder_path.h"
#include "core/folder/tool_tip_text.h"
#include "core/fs/path.h"

#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace tarsiko {

namespace {

constexpr int pathRole = Qt::UserRole + 1;  // full path, bytes
constexpr int depthRole = Qt::UserRole + 2; // indentation steps
constexpr int indentStep = 9;               // pixels per step

// Draws each entry shifted right by its depth, so the ancestors form a
// staircase from the root down and the subfolders stand one step further in.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() + indentOf(index));
        // The entries stand on the window's colour (see DirListBox), so they
        // are written in the window's text colour, in every colour group.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            shifted.palette.setColor(group, QPalette::Text,
                                     option.palette.color(group, QPalette::WindowText));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indentOf(index);
        return size;
    }

private:
    static int indentOf(const QModelIndex &index)
    {
        return index.data(depthRole).toInt() * indentStep;
    }
};

// The last step of a folder path, as shown in the list; the root shows "/".
QString shownName(const QByteArray &folder)
{
    if (folder == "/")
        return QStringLiteral("/");
    return QString::fromUtf8(folder.mid(folder.lastIndexOf('/') + 1));
}

} // namespace

DirListBox::DirListBox(CurrentFolder &folder, QWidget *parent)
    : QListView(parent), folder_(folder), model_(new QStandardItemModel(this))
{
    setModel(model_);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The folder list stands on the colour of a window's border, which is the
    // palette's window colour: it follows the theme, light or dark, and so
    // does the text the delegate writes on it.
    viewport()->setBackgroundRole(QPalette::Window);

    connect(&folder, &CurrentFolder::subfoldersChanged, this, &DirListBox::rebuild);
    connect(&folder, &CurrentFolder::pathChanged, this, &DirListBox::pathChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QByteArray target = index.data(pathRole).toByteArray();
        if (!target.isEmpty())
            (void)setPathBytes(target); // a folder that cannot be opened keeps the list as it is
    });
    rebuild();
}

std::optional<FsError> DirListBox::setPathBytes(const QByteArray &path)
{
    if (Status shown = folder_.setPath(path); !shown)
        return shown.error();
    return std::nullopt;
}

void DirListBox::rebuild()
{
    model_->clear();
    const QByteArray &path = folder_.path();
    ancestors_ = path.isEmpty() ? std::vector<QByteArray>() : folderChain(path);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const QIcon &icon, const QByteArray &full, int depth) {
        auto *item = new QStandardItem(icon, shownName(full));
        item->setData(full, pathRole);
        item->setData(depth, depthRole);
        item->setToolTip(plainToolTip(QString::fromUtf8(full)));
        // A screen reader hears the full path, not only the last step.
        item->setData(QString::fromUtf8(full), Qt::AccessibleDescriptionRole);
        item->setEditable(false);
        model_->appendRow(item);
    };
    int depth = 0;
    for (const QByteArray &a : ancestors_)
        add(open, a, depth++);
    const QByteArray prefix = folderPrefix(path);
    for (const QByteArray &name : folder_.subfolders())
        add(closed, prefix + name, depth);
    setListIndex(-1);
}

void DirListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The list view tells a screen reader its new current entry as the focus.
    // When the entry moves because another control changed the folder (a
    // drive chosen in the drive list), the focus is not here: that would be
    // heard in place of what the focused control says, so it is not told.
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

int DirListBox::listIndex() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return -1;
    return current.row() - int(ancestors_.size());
}

void DirListBox::setListIndex(int index)
{
    const int row = index + int(ancestors_.size());
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex at = model_->index(row, 0);
    setCurrentIndex(at);
    scrollTo(at);
}

int DirListBox::listCount() const
{
    return int(folder_.subfolders().size());
}

QByteArray DirListBox::listBytes(int index) const
{
    if (index < 0) {
        const qsizetype k = qsizetype(ancestors_.size()) + index;
        return k >= 0 ? ancestors_[size_t(k)] : QByteArray();
    }
    const std::vector<QByteArray> &subfolders = folder_.subfolders();
    if (size_t(index) >= subfolders.size())
        return {};
    return joinPath(folder_.path(), subfolders[size_t(index)]);
}

QString DirListBox::list(int index) const
{
    return QString::fromUtf8(listBytes(index));
}

} // namespace tarsiko
