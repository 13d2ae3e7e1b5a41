// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// A folder dropped on the window: from a file manager onto the lists, the
// labels or the background, it opens as a double click on it would open it.
#include "ui/form1.h"

#include "core/app/handed_folder.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>

using namespace tarsiko;

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

bool Form1::takesFolderDropAt(QPoint pos) const
{
    if (!outline_.isEmpty() && !outline_.contains(pos))
        return false;
    QWidget *w = childAt(pos);
    while (w && w->parentWidget() != this)
        w = w->parentWidget();
    return !w || w == Dir1 || w == File1 || w == Label1 || w == Label2 || w == Label3 ||
           w == Label4;
}

std::optional<QByteArray> Form1::droppedPath(const QDropEvent &event, Qt::DropAction &action) const
{
    const QMimeData *mime = event.mimeData();
    if (!mime || !mime->hasFormat(kUriList) || !takesFolderDropAt(event.position().toPoint()))
        return std::nullopt;
    // A link or a copy leaves the source as it is; a move would tell the
    // source to delete what it handed over.
    if (event.possibleActions() & Qt::LinkAction)
        action = Qt::LinkAction;
    else if (event.possibleActions() & Qt::CopyAction)
        action = Qt::CopyAction;
    else
        return std::nullopt;
    return firstLocalPathOfUriList(mime->data(kUriList));
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken wherever it comes in, over a control that refuses drops too:
    // each move then says whether a drop there would be taken. A refused
    // enter would get no moves at all until the drag left the window, so a
    // drag that enters over a button and jumps onto a list could not drop.
    const QMimeData *mime = event->mimeData();
    if (mime && mime->hasFormat(kUriList) &&
        (event->possibleActions() & (Qt::LinkAction | Qt::CopyAction)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    // The answer holds for this point alone, so the next move is asked about
    // again wherever it goes.
    const QRect here(event->position().toPoint(), QSize(1, 1));
    Qt::DropAction action = Qt::IgnoreAction;
    if (droppedPath(*event, action)) {
        event->setDropAction(action);
        event->accept(here);
    } else {
        event->ignore(here);
    }
}

void Form1::dropEvent(QDropEvent *event)
{
    Qt::DropAction action = Qt::IgnoreAction;
    const std::optional<QByteArray> path = droppedPath(*event, action);
    if (!path) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    // The source waits for the drop to end; the folder is read after that.
    QTimer::singleShot(0, this, [this, path = *path] {
        const HandedFolder handed = findHandedFolder(fs_, path, Dir1->pathBytes());
        if (handed.ok())
            (void)Dir1->setPathBytes(handed.folder); // one that cannot be read keeps the list
    });
}

bool Form1::refuseUrlDrop(QObject *watched, QEvent *event)
{
    if (watched != Text1 && watched != Text2)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    const QMimeData *mime = static_cast<QDropEvent *>(event)->mimeData();
    if (!mime || !mime->hasUrls())
        return false;
    event->ignore();
    return true;
}
