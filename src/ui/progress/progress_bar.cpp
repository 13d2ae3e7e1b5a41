// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/progress/progress_bar.h"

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
    update();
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
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &opt, &painter, this);
}

} // namespace tarsiko
