// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The main window's shape, its blue frame, and moving the frameless window
// with the mouse.

#include "ui/form1.h"

#include "core/app/design.h"
#include "core/chrome/window_outline.h"
#include "ui/chrome/frame_overlay.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/platform/shadow_hints.h"
#include "ui/platform/window_place.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

using namespace tarsiko;

namespace {

// The buttons a movement reports: left, right and middle; others do not count.
constexpr Qt::MouseButtons kReportedButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

bool leftAlone(Qt::MouseButtons buttons)
{
    return (buttons & kReportedButtons) == Qt::LeftButton;
}

} // namespace

// --- Outline

void Form1::applyWindowOutline()
{
    // The controls stand in logical pixels at the design's twips per pixel, so
    // an outline in logical pixels sits round them at any screen scale.
    const double tpp = design::twipsPerPixel;
    const ControlGeometry geometry = [this, tpp](const char *name) -> std::optional<TwipsRect> {
        const auto *w = findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (!w)
            return std::nullopt;
        const QRect g = w->geometry();
        return TwipsRect{g.x() * tpp, g.y() * tpp, g.width() * tpp, g.height() * tpp};
    };
    outline_ = windowOutline(geometry, PixelDensity{tpp, tpp});
    if (outline_.isEmpty()) {
        clearMask(); // no outline: the window stays a plain rectangle
        return;
    }
    // The mask is what takes the mouse, so a click outside it reaches
    // whatever lies behind the window; on an X server it also cuts the
    // window's picture. A compositor may show the whole rectangle all the
    // same, so on a translucent background only the outline is painted, and
    // no control paints beyond it either.
    setMask(outline_);
    // A compositor's shadow would follow the whole rectangle, here or one
    // started later. The hints go on before the window is first mapped.
    winId();
    keepShadowsOff(windowHandle());
    if (translucent_) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != frame_ && !(QRegion(child->geometry()) - outline_).isEmpty())
                child->setMask(outline_.translated(-child->pos()));
        }
    }
    update();

    const QRegion frame = frameRegion(outline_, 2, 2);
    if (auto *overlay = qobject_cast<FrameOverlay *>(frame_))
        overlay->setFrame(frame);
    else
        frame_ = new FrameOverlay(frame, this);
}

void Form1::setTranslucentOutline(bool on)
{
    translucent_ = on;
    setAttribute(Qt::WA_TranslucentBackground, on);
    if (!on)
        setAttribute(Qt::WA_NoSystemBackground, false);
}

void Form1::paintEvent(QPaintEvent *event)
{
    if (!translucent_) {
        QWidget::paintEvent(event);
        return;
    }
    // Everything outside the outline stays fully transparent. Before the
    // outline is built the window is a plain rectangle.
    const QRegion inside = outline_.isEmpty() ? QRegion(rect()) : outline_;
    QPainter painter(this);
    for (const QRect &r : inside & event->region())
        painter.fillRect(r, palette().window());
}

// --- Drag

void Form1::Form_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPoint pos)
{
    Q_UNUSED(shift);
    Q_UNUSED(pos);
    drprev = Drive1->drive();
    dirprev = Dir1->path();
    if (leftAlone(button))
        startDrag();
}

void Form1::Label1_MouseMove(Qt::MouseButtons button)
{
    if (leftAlone(button))
        startDrag();
}

void Form1::Label2_MouseMove(Qt::MouseButtons button)
{
    if (leftAlone(button))
        startDrag();
}

void Form1::Label3_MouseMove(Qt::MouseButtons button)
{
    if (leftAlone(button))
        startDrag();
}

void Form1::Label4_MouseMove(Qt::MouseButtons button)
{
    if (leftAlone(button))
        startDrag();
}

// The window follows the mouse as it would by its title bar. The window
// manager moves it where it can; on a display without one the window moves
// itself with the mouse until the button is released. Either way one press
// starts one drag. Where the compositor alone places windows a window cannot
// move itself, so there the drag is the compositor's or none.
void Form1::startDrag()
{
    if (manualDrag_ || systemDrag_)
        return;
    if (QWindow *window = windowHandle(); window && window->startSystemMove()) {
        systemDrag_ = true;
        return;
    }
    if (!platformHasGlobalPositions())
        return;
    manualDrag_ = true; // dragOffset_ was taken from the movement that led here
}

namespace {

// Carries on a drag begun during this press: true when the movement belongs
// to it and nothing else is to be done with it. Movements that reach the
// window while the window manager moves it are left alone.
bool continueDrag(QWidget *window, bool &manual, bool &system, QPoint offset,
                  const QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        manual = system = false;
        return false;
    }
    if (manual)
        window->move(event->globalPosition().toPoint() - offset);
    return manual || system;
}

// True where the window's own surface is under the point: no control, only
// the frame painted over everything.
bool overBackground(const QWidget *window, const QWidget *frame, QPoint pos)
{
    const QWidget *under = window->childAt(pos);
    return under == nullptr || under == frame;
}

} // namespace

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (continueDrag(this, manualDrag_, systemDrag_, dragOffset_, event))
        return;
    const QPoint at = event->position().toPoint();
    // With a button held the movement belongs to where the press was made;
    // without one, to what lies under the pointer. Movements that a control
    // passed on are not the background's.
    if (event->buttons() != Qt::NoButton ? !pressedOnBackground_
                                         : !overBackground(this, frame_, at))
        return;
    dragOffset_ = event->globalPosition().toPoint() - pos();
    Form_MouseMove(event->buttons(), event->modifiers(), at);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // a press alone starts nothing
    systemDrag_ = false;
    if (event->buttons() == event->button())
        pressedOnBackground_ = overBackground(this, frame_, event->position().toPoint());
}

void Form1::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        manualDrag_ = systemDrag_ = false;
    if (event->buttons() == Qt::NoButton)
        pressedOnBackground_ = false;
}

bool Form1::labelMouseEvent(QObject *watched, QEvent *event)
{
    QLabel *const labels[] = {Label1, Label2, Label3, Label4};
    const auto it = std::find(std::begin(labels), std::end(labels), watched);
    if (it == std::end(labels) || *it == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (continueDrag(this, manualDrag_, systemDrag_, dragOffset_, move))
            return true;
        dragOffset_ = move->globalPosition().toPoint() - pos();
        const Qt::MouseButtons buttons = move->buttons();
        switch (it - std::begin(labels)) {
        case 0:
            Label1_MouseMove(buttons);
            break;
        case 1:
            Label2_MouseMove(buttons);
            break;
        case 2:
            Label3_MouseMove(buttons);
            break;
        default:
            Label4_MouseMove(buttons);
            break;
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        systemDrag_ = false;
        pressedOnBackground_ = false;
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            manualDrag_ = systemDrag_ = false;
        return true;
    default:
        return false;
    }
}
