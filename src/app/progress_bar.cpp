// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "app/progress_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace tarsiko {

namespace {

// What a screen reader is told: a progress bar, its range and value.
class AccessibleProgressBar final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleProgressBar(QWidget *w) : QAccessibleWidget(w, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(bar()->value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return bar()->value(); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }
    void setCurrentValue(const QVariant &) override {} // read only

private:
    ProgressBar *bar() const { return static_cast<ProgressBar *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("tarsiko::ProgressBar") && object && object->isWidgetType())
        return new AccessibleProgressBar(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover); // styles that light the bar under the mouse
}

void ProgressBar::setRange(int minimum, int maximum)
{
    if (minimum == minimum_ && maximum == maximum_)
        return;
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    if (value_ < minimum_ || value_ > maximum_) {
        // As the style's own bar: back to its start.
        value_ = minimum_;
        Q_EMIT valueChanged(value_);
    }
    paintedFill_ = -1;
    pending_ = rect();
    update();
}

void ProgressBar::setValue(int value)
{
    if (value == value_ || value < minimum_ || value > maximum_)
        return;
    value_ = value;
    Q_EMIT valueChanged(value);
    // No change is raised for screen readers: the work the bar follows holds
    // the window until it ends, so a reader asks for the value only then,
    // when the bar is back at 0, and would say «0 процентов» alone. The
    // result is announced instead, and the value stays readable on request.
    // A step too small to show changes no pixel and needs no paint.
    const int fill = fillOf(value);
    if (fill == paintedFill_)
        return;
    const int from = paintedFill_;
    paintedFill_ = fill;
    QRect changed = rect();
    if (fillMovesAlone(from, fill)) {
        // Only the pixels about the fill's end change: from where it was
        // asked to be last to where it is now, and the rounded end beyond.
        constexpr int margin = 6;
        const int left = std::min(from, fill) - margin;
        const int right = std::max(from, fill) + margin;
        changed &= QRect(left, 0, right - left, height());
    }
    pending_ |= changed;
    update(changed);
}

void ProgressBar::repaintPending()
{
    if (!pending_.isEmpty())
        repaint(pending_);
}

bool ProgressBar::fillMovesAlone(int from, int to) const
{
    // A bar partly filled, in a style that draws the fill from the left edge,
    // alike along its length, up to a rounded end: there the fill's move
    // changes nothing left of its old end. An empty or full bar, a mirrored
    // one and other styles are painted whole.
    const auto inside = [this](int fill) { return fill > 0 && fill < width(); };
    if (!inside(from) || !inside(to) || layoutDirection() != Qt::LeftToRight)
        return false;
    if (style() != fillStyle_) {
        fillStyle_ = style();
        fillStyleKnown_ = style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    }
    return fillStyleKnown_;
}

int ProgressBar::fillOf(int value) const
{
    const qint64 span = qint64(maximum_) - minimum_;
    if (span <= 0)
        return value == maximum_ ? width() : 0;
    // The ends are always told apart from their neighbours.
    if (value == minimum_)
        return -2;
    if (value == maximum_)
        return width() + 1;
    return int((qint64(value) - minimum_) * width() / span);
}

QSize ProgressBar::sizeHint() const
{
    ensurePolished();
    const int h = fontMetrics().height() + 4;
    QStyleOptionProgressBar opt;
    opt.initFrom(this);
    return style()->sizeFromContents(QStyle::CT_ProgressBar, &opt, QSize(h * 6, h), this);
}

QSize ProgressBar::minimumSizeHint() const
{
    return QSize(sizeHint().height(), sizeHint().height());
}

void ProgressBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        fillStyle_ = nullptr; // asked about again
    QWidget::changeEvent(event);
}

void ProgressBar::resizeEvent(QResizeEvent *event)
{
    paintedFill_ = -1;
    QWidget::resizeEvent(event);
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QStyleOptionProgressBar opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_Horizontal;
    opt.minimum = minimum_;
    opt.maximum = maximum_;
    opt.progress = value_;
    opt.textVisible = false;
    opt.textAlignment = Qt::AlignCenter;
    paintedFill_ = fillOf(value_);
    pending_ = QRect();
    QPainter painter(this);
    if (value_ != minimum_ || maximum_ <= minimum_) {
        style()->drawControl(QStyle::CE_ProgressBar, &opt, &painter, this);
        return;
    }
    // The empty bar, shown between two jobs and painted again at the end of
    // every one, is drawn once and kept: the style's antialiased lines cost
    // far more than copying their pixels.
    const qreal ratio = devicePixelRatioF();
    const RestLook look{size(), ratio, int(opt.state), palette().cacheKey(), style(),
                        layoutDirection()};
    if (restImage_.isNull() || !(look == restLook_)) {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        style()->drawControl(QStyle::CE_ProgressBar, &opt, &imagePainter, this);
        imagePainter.end();
        restImage_ = std::move(image);
        restLook_ = look;
    }
    painter.drawImage(QPoint(0, 0), restImage_);
}

} // namespace tarsiko
