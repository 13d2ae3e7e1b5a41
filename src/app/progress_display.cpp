// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "app/progress_display.h"

#include "app/percent_text.h"

#include "app/progress_bar.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>

#include <time.h>

namespace tarsiko {

namespace {

// Repaint at most this often while values keep changing (about 30 a second,
// live to the eye, and half the painting of 60 a second in a long job);
// since every change after the interval paints at once, a changing display
// is never left unpainted for longer than one interval plus one step.
constexpr qint64 paintIntervalMs = 32;

// The coarse monotonic clock, read in a few nanoseconds (the precise one
// takes several times as long, and the display asks at every step), and how
// far it may be behind the precise one: 0 and -1 when it cannot be read.
std::int64_t coarseNowNs()
{
    timespec t;
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0)
        return 0;
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t coarseResolutionNs()
{
    static const std::int64_t resolution = [] {
        timespec t;
        if (::clock_getres(CLOCK_MONOTONIC_COARSE, &t) != 0 || coarseNowNs() == 0)
            return std::int64_t(-1);
        return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    }();
    return resolution;
}

// The progress bar counts in int; positions and maxima beyond that are held
// at its ends.
int toBarInt(double v, int low)
{
    if (!(v >= low)) // also NaN
        return low;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(v);
}

// A plain text label drawn by the style, with nothing but its text.
bool drawsPlainText(const QLabel &label, const QString &text)
{
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return !rich && label.indent() <= 0 && !label.hasSelectedText() && label.frameWidth() == 0 &&
           label.pixmap().isNull();
}

} // namespace

ProgressDisplay::ProgressDisplay(ProgressBar *bar, QLabel *status, QLabel *percent)
    : bar_(bar), status_(status), percent_(percent)
{
}

ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::show(double position, double maximum, const QString &caption)
{
    if (maximum != 0) {
        const int max = toBarInt(maximum, 1);
        if (bar_->maximum() != max) {
            bar_->setMaximum(max);
            dirty_ = true;
        }
    }
    const long long percent = progressPercent(position, maximum);
    if (percent != shownPercent_ || percentString_.isEmpty()) {
        shownPercent_ = percent;
        percentString_ = percentText(percent);
    }
    if (status_->text() != caption) {
        status_->setText(caption);
        dirty_ = true;
    }
    // Compared with what the label holds, not with what was set last: the
    // summary line writes into the same label between two jobs.
    if (percent_->text() != percentString_) {
        setPercentText();
        dirty_ = true;
    }
    const int value = std::min(toBarInt(position, 0), bar_->maximum());
    if (bar_->value() != value) {
        // The bar keeps the value at once and is painted with the other two
        // controls, once per paint.
        bar_->setValue(value);
        dirty_ = true;
    }
    if (dirty_ && paintDue())
        flush();
}

void ProgressDisplay::setPercentText()
{
    // The label would mark the whole of itself for painting, and the
    // summary line's edge lies over the file list, which every step's paint
    // would then draw along with it: where a percentage follows one set here,
    // only the strip that any percentage takes is marked. Nothing is measured
    // at a step: text metrics cost microseconds, steps far less.
    const bool followsOwn = percent_->text() == setPercent_ && !setPercent_.isEmpty();
    const QRect strip = followsOwn ? percentStrip() : QRect();
    if (strip.isEmpty() || !percent_->isVisible()) {
        percent_->setText(percentString_);
        percentArea_ = percent_->rect();
    } else {
        // Updates are held off for the one call, as setUpdatesEnabled()
        // holds them, but without its closing update of the whole label;
        // nothing is painted in between.
        const bool updatesWereOff = percent_->testAttribute(Qt::WA_UpdatesDisabled);
        percent_->setAttribute(Qt::WA_UpdatesDisabled, true);
        percent_->setText(percentString_);
        percent_->setAttribute(Qt::WA_UpdatesDisabled, updatesWereOff);
        percent_->update(strip);
        percentArea_ |= strip;
    }
    setPercent_ = percentString_;
}

QRect ProgressDisplay::percentStrip()
{
    const QLabel &label = *percent_;
    // Asked at every new percentage: compared in place, nothing copied.
    if (label.size() == stripLook_.size && label.font() == stripLook_.font &&
        int(label.alignment()) == stripLook_.alignment &&
        label.layoutDirection() == stripLook_.direction && label.margin() == stripLook_.margin &&
        label.wordWrap() == stripLook_.wrap && label.textFormat() == stripLook_.format)
        return strip_;
    stripLook_ = {label.size(),   label.font(),     int(label.alignment()), label.layoutDirection(),
                  label.margin(), label.wordWrap(), label.textFormat()};
    strip_ = QRect();
    if (!drawsPlainText(label, percentText(100))) // percentages are alike in this
        return strip_;
    // The widest percentage: three of the widest digit and the rest of the
    // line, with room for strokes beyond the letters' boxes and for the
    // pairs' kerning; a line of text is no taller than the font's height.
    const QFontMetrics metrics = label.fontMetrics();
    int digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QChar(d)));
    const QString rest = percentText(0).mid(1);
    const int pad = metrics.height() / 4 + 1;
    const int widest = 3 * digit + metrics.horizontalAdvance(rest);
    const int m = label.margin();
    const QRect room = label.contentsRect().adjusted(m, m, -m, -m);
    if (widest > room.width()) // it may wrap: the whole line is marked
        return strip_;
    strip_ = QStyle::alignedRect(label.layoutDirection(), label.alignment(),
                                 QSize(widest, metrics.height()), room)
                 .adjusted(-pad, -1, pad, 1) &
             label.rect();
    return strip_;
}

void ProgressDisplay::begin()
{
    sincePaint_.start();
    coarsePaintNs_ = coarseNowNs();
}

bool ProgressDisplay::paintDue() const
{
    if (!sincePaint_.isValid())
        return true;
    // Both readings of the coarse clock may lag the true time by up to its
    // resolution: while it shows less than the interval by more than that,
    // the interval has certainly not passed and the precise clock need not
    // be read.
    const std::int64_t resolution = coarseResolutionNs();
    const std::int64_t now = resolution >= 0 && coarsePaintNs_ != 0 ? coarseNowNs() : 0;
    if (now != 0 && now - coarsePaintNs_ + resolution < paintIntervalMs * 1000000)
        return false;
    return sincePaint_.elapsed() >= paintIntervalMs;
}

void ProgressDisplay::flush()
{
    // repaint() paints at once without running the event loop, so no click
    // or key press is handled while the work goes on. It paints everything
    // of the window that waits for a paint, so one call on a control that
    // changed paints all that changed, each once, and nothing else; the bar
    // only where its fill moved.
    if (bar_->paintPending())
        bar_->repaintPending();
    else if (status_->text() != paintedStatus_)
        status_->repaint();
    else if (percent_->text() != paintedPercent_)
        percent_->repaint(percentArea_.isEmpty() ? percent_->rect() : percentArea_);
    percentArea_ = QRect();
    paintedStatus_ = status_->text();
    paintedPercent_ = percent_->text();
    dirty_ = false;
    sincePaint_.start();
    coarsePaintNs_ = coarseNowNs();
}

} // namespace tarsiko
