// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QPointer>
#include <QWidget>

namespace tarsiko {

// A dotted rectangle round the control that has the keyboard focus, drawn
// above it, so that the focus shows on every control whatever the window's
// frame covers of the style's own focus indication. The dots lie where the
// control has no text: in the free pixel just outside a box, a list or a
// check box, whose outline leaves that room; inside a button, whose text
// stands well clear of its edges; and on the inner line of the window's
// frame round a picture button, whose picture fills it. The marker covers
// only its dots and lets every mouse event through.
class FocusMarker final : public QWidget {
    Q_OBJECT
public:
    explicit FocusMarker(QWidget *window);

    // How far inside a text button's edge the dots run.
    static constexpr int inset = 3;

    // Where the dots run round a control of the given geometry and kind.
    enum class Kind { Button, PictureButton, Other };
    static QRect markRect(const QRect &control, Kind kind);

    // The control marked now, or null.
    QWidget *marked() const { return marked_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focus);
    void place();

    QPointer<QWidget> marked_;
};

} // namespace tarsiko
