// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QImage>
#include <QWidget>

namespace tarsiko {

// A horizontal progress bar painted by the style, as the style paints its
// own, that takes a new value for the price of a comparison: value() and
// maximum() are always the last ones given, and the bar asks for a paint
// only when its fill would look different. Screen readers see a progress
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

    // True from a change of value or range that shows until the bar is
    // painted.
    bool paintPending() const { return !pending_.isEmpty(); }
    // Paints at once what such changes left to paint (and with it all else
    // of the window that waits for a paint).
    void repaintPending();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The fill's length in pixels at a value.
    int fillOf(int value) const;
    // True when a move of the fill from one length to another changes only
    // the pixels about its end.
    bool fillMovesAlone(int from, int to) const;

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    int paintedFill_ = -1; // fill of the value last asked to be painted
    QRect pending_; // what changes of value or range left to paint
    mutable const QStyle *fillStyle_ = nullptr; // the style last asked about
    mutable bool fillStyleKnown_ = false;       // whether its fill moves alone

    // What the empty bar's picture depends on.
    struct RestLook {
        QSize size;
        qreal ratio = 0;
        int state = 0;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const RestLook &) const = default;
    };
    RestLook restLook_;
    QImage restImage_; // the empty bar as last painted
};

} // namespace tarsiko
