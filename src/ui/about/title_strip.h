// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QWidget>

namespace tarsiko::about {

// The close box of a title bar drawn by the window itself: a cross on the
// bar's colour, lighter under the mouse and darker while pressed. A screen
// reader hears a push button named «Закрыть». It never takes the keyboard
// focus, since Escape closes the window it is on.
class CloseBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CloseBox(QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hovered_ = false;
};

// A title bar for a window without one from the window manager: the top
// strip of the window, showing the window's title at its left and one close
// box at its right, in fixed colours. Dragging the strip moves the window
// (by the window manager or compositor where one does, by itself otherwise);
// a click on it does nothing. The close box asks the window to close, as the
// window manager's close box would.
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    // Logical pixels, the whole strip's height.
    static constexpr int kHeight = 24;
    // The strip's colours: its face, and the title and cross drawn on it.
    static QColor face() { return QColor(44, 72, 117); }
    static QColor ink() { return Qt::white; }

    // Spans the top of `window`, whose title it shows and follows.
    explicit TitleStrip(QWidget *window);

    CloseBox *closeBox() const { return close_; }
    // Where the title is drawn, in the strip's coordinates.
    QRect captionRect() const;
    // Whether a drag on the strip is moving the window now, and whether by
    // the window system or by the window itself.
    bool dragging() const { return drag_ != Drag::None; }
    bool draggedBySystem() const { return drag_ == Drag::System; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, System, Self };
    bool pressed_ = false;
    Drag drag_ = Drag::None;
    QPoint pressAt_;    // global, where the button went down
    QPoint grabOffset_; // the pointer's place within the window at the press
    CloseBox *close_ = nullptr;
};

} // namespace tarsiko::about
