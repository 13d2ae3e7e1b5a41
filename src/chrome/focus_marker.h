// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QPointer>
#include <QWidget>

namespace tarsiko {

// A dotted rectangle just inside the control that has the keyboard focus,
// drawn above it, so that the focus shows on every control whatever the
// window's frame covers of the style's own focus indication. It covers only
// its dots and lets every mouse event through.
class FocusMarker final : public QWidget {
    Q_OBJECT
public:
    explicit FocusMarker(QWidget *window);

    // How far inside the control's edge the dots run.
    static constexpr int inset = 3;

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
