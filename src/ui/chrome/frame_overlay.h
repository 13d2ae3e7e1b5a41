// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QRegion>
#include <QWidget>

namespace tarsiko {

// Paints the window's blue frame above every control, so that it stays in
// sight however the controls repaint. It covers only the frame's pixels and
// lets every mouse event through to what lies beneath.
class FrameOverlay final : public QWidget {
    Q_OBJECT
public:
    // The frame in the parent's coordinates.
    explicit FrameOverlay(const QRegion &frame, QWidget *parent);

    const QRegion &frame() const { return frame_; }
    void setFrame(const QRegion &frame);

    static QColor colour() { return QColor(0, 0, 255); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRegion frame_;
};

} // namespace tarsiko
