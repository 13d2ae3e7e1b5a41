// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/chrome/focus_marker.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace tarsiko {

FocusMarker::FocusMarker(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusMarker::follow(QWidget *focus)
{
    QWidget *window = parentWidget();
    // The control itself, when the focus is on a part of it.
    while (focus && focus->parentWidget() && focus->parentWidget() != window)
        focus = focus->parentWidget();
    if (marked_)
        marked_->removeEventFilter(this);
    marked_ = (focus && focus->parentWidget() == window && focus != this) ? focus : nullptr;
    if (!marked_) {
        hide();
        return;
    }
    marked_->installEventFilter(this);
    place();
}

void FocusMarker::place()
{
    if (!marked_ || !marked_->isVisible()) {
        hide();
        return;
    }
    Kind kind = Kind::Other;
    if (const auto *button = qobject_cast<QPushButton *>(marked_))
        kind = button->text().isEmpty() ? Kind::PictureButton : Kind::Button;
    const QRect r = markRect(marked_->geometry(), kind);
    if (r.width() < 2 || r.height() < 2) {
        hide();
        return;
    }
    setGeometry(r);
    // Outside its dots the marker does not exist: the control beneath
    // repaints without it. Nor does it reach past the window's own shape.
    QRegion dots = QRegion(rect()) - QRegion(rect().adjusted(1, 1, -1, -1));
    if (const QRegion shape = parentWidget()->mask(); !shape.isEmpty())
        dots &= shape.translated(-r.topLeft());
    setMask(dots);
    show();
    raise();
    update();
}

QRect FocusMarker::markRect(const QRect &control, Kind kind)
{
    switch (kind) {
    case Kind::Button:
        return control.adjusted(inset, inset, -inset, -inset);
    case Kind::PictureButton:
        // The outline runs along a button's left and top edges and one pixel
        // beyond its right and bottom ones; the frame's inner line is the
        // button's second column and row and its last ones.
        return control.adjusted(1, 1, 0, 0);
    case Kind::Other:
        break;
    }
    return control.adjusted(-1, -1, 1, 1);
}

bool FocusMarker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == marked_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Show || event->type() == QEvent::Hide))
        place();
    return QWidget::eventFilter(watched, event);
}

void FocusMarker::paintEvent(QPaintEvent *)
{
    // Dark and light dots by turns: seen on any background. A 2 by 2 tile,
    // dark where x + y is even, laid from the marker's corner, fills each edge
    // in a few calls instead of one call per dot. The sides go in runs of
    // rows: the raster engine hands a fill of about a hundred rows or more to
    // its thread pool, which for a column one pixel wide costs far more than
    // the fill itself.
    constexpr int rowsPerRun = 64;
    const QColor dark = palette().color(QPalette::WindowText);
    const QColor light = palette().color(QPalette::Base);
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, dark.rgb());
    tile.setPixel(1, 1, dark.rgb());
    tile.setPixel(1, 0, light.rgb());
    tile.setPixel(0, 1, light.rgb());
    const QBrush dots(tile);
    QPainter p(this);
    p.setBrushOrigin(0, 0);
    const int w = width(), h = height();
    p.fillRect(0, 0, w, 1, dots);
    p.fillRect(0, h - 1, w, 1, dots);
    for (int y = 1; y < h - 1; y += rowsPerRun) {
        const int rows = std::min(rowsPerRun, h - 1 - y);
        p.fillRect(0, y, 1, rows, dots);
        p.fillRect(w - 1, y, 1, rows, dots);
    }
}

} // namespace tarsiko
