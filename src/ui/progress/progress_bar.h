// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QWidget>

namespace tarsiko {

// A horizontal progress bar painted by the style, as the style paints its
// own. It takes a new value at once and asks for a paint, which comes with
// the event loop or the progress display's repaint(): the style's own bar
// paints itself at once on every visible step. Screen readers see a progress
// bar with its value.
class ProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum) { setRange(minimum, std::max(minimum, maximum_)); }
    void setMaximum(int maximum) { setRange(std::min(minimum_, maximum), maximum); }
    // A value outside the range is ignored, as the style's own bar does.
    void setValue(int value);

    // The bar shows no text; kept for the callers that ask.
    bool isTextVisible() const { return false; }
    void setTextVisible(bool) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
};

} // namespace tarsiko
