// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "chrome/focus_marker.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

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
    // Dark and light dots by turns: seen on any background.
    QPainter p(this);
    const QColor dark = palette().color(QPalette::WindowText);
    const QColor light = palette().color(QPalette::Base);
    const int w = width(), h = height();
    const auto dot = [&](int x, int y) { p.fillRect(x, y, 1, 1, (x + y) % 2 ? light : dark); };
    for (int x = 0; x < w; ++x) {
        dot(x, 0);
        dot(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        dot(0, y);
        dot(w - 1, y);
    }
}

} // namespace tarsiko
