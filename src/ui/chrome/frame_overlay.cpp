// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/chrome/frame_overlay.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tarsiko {

FrameOverlay::FrameOverlay(const QRegion &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrame(frame);
    // A control added later would otherwise cover the frame.
    if (parent)
        parent->installEventFilter(this);
    raise();
}

void FrameOverlay::setFrame(const QRegion &frame)
{
    frame_ = frame;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Outside its frame the overlay does not exist, so repaints of the
    // controls beneath it do not involve it.
    if (frame_.isEmpty()) {
        hide();
        return;
    }
    setMask(frame_);
    show();
    update();
}

void FrameOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const QRect &r : frame_ & event->region())
        painter.fillRect(r, colour());
}

bool FrameOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::ChildAdded) {
        const auto *child = static_cast<QChildEvent *>(event)->child();
        if (child != this && child->isWidgetType())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarsiko
