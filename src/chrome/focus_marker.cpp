// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "chrome/focus_marker.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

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
    const QRect r = marked_->geometry().adjusted(inset, inset, -inset, -inset);
    if (r.width() < 2 || r.height() < 2) {
        hide();
        return;
    }
    setGeometry(r);
    // Outside its dots the marker does not exist: the control beneath
    // repaints without it.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(1, 1, -1, -1)));
    show();
    raise();
    update();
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
    // Dark and light dots by turns, seen on any background: the dot at (x, y)
    // is dark where x + y is even. Each edge is drawn at once from a line of
    // such dots (a call per dot costs more than the rest of a list's paint).
    const QColor dark = palette().color(QPalette::WindowText);
    const QColor light = palette().color(QPalette::Base);
    const int w = width(), h = height();
    const int length = std::max(w, h) + 1;
    if (across_.width() < length || dark.rgba() != darkRgba_ || light.rgba() != lightRgba_) {
        darkRgba_ = dark.rgba();
        lightRgba_ = light.rgba();
        across_ = QImage(length, 1, QImage::Format_ARGB32_Premultiplied);
        const QRgb dots[2] = {dark.rgba64().premultiplied().toArgb32(),
                              light.rgba64().premultiplied().toArgb32()};
        auto *line = reinterpret_cast<QRgb *>(across_.bits());
        for (int i = 0; i < length; ++i)
            line[i] = dots[i % 2];
        down_ = QImage(1, length, QImage::Format_ARGB32_Premultiplied); // the same, standing
        for (int i = 0; i < length; ++i)
            down_.setPixel(0, i, dots[i % 2]);
    }
    // Taken from the line where its first dot has the colour the place needs.
    QPainter p(this);
    p.drawImage(QPoint(0, 0), across_, QRect(0, 0, w, 1));
    p.drawImage(QPoint(0, h - 1), across_, QRect((h - 1) % 2, 0, w, 1));
    if (h > 2) {
        p.drawImage(QPoint(0, 1), down_, QRect(0, 1, 1, h - 2));
        p.drawImage(QPoint(w - 1, 1), down_, QRect(0, w % 2, 1, h - 2));
    }
}

} // namespace tarsiko
