// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/progress/progress_display.h"

#include "core/app/percent_text.h"
#include "ui/progress/progress_bar.h"

#include <QLabel>

#include <algorithm>
#include <climits>

namespace tarsiko {

namespace {

// Repaint at most this often while values keep changing: about 30 a second,
// live to the eye. Since every change after the interval paints at once, a
// changing display is never left unpainted for longer than one interval
// plus one step.
constexpr qint64 paintIntervalMs = 32;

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

} // namespace

ProgressDisplay::ProgressDisplay(ProgressBar *bar, QLabel *status, QLabel *percent)
    : bar_(bar), status_(status), percent_(percent)
{
}

void ProgressDisplay::show(double position, double maximum, const QString &caption)
{
    if (maximum != 0 && bar_->maximum() != toBarInt(maximum, 1)) {
        bar_->setMaximum(toBarInt(maximum, 1));
        dirty_ = true;
    }
    if (status_->text() != caption) {
        status_->setText(caption);
        dirty_ = true;
    }
    const long long percent = progressPercent(position, maximum);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        percentText_ = percentText(percent);
    }
    // Compared with what the label holds: the summary line writes into the
    // same label between two jobs.
    if (percent_->text() != percentText_) {
        percent_->setText(percentText_);
        dirty_ = true;
    }
    const int value = std::min(toBarInt(position, 0), bar_->maximum());
    if (bar_->value() != value) {
        bar_->setValue(value);
        dirty_ = true;
    }
    if (dirty_ && (!sincePaint_.isValid() || sincePaint_.elapsed() >= paintIntervalMs))
        flush();
}

void ProgressDisplay::begin()
{
    sincePaint_.start();
}

void ProgressDisplay::flush()
{
    // repaint() paints at once without running the event loop, so no click
    // or key press is handled while the work goes on. It paints all of the
    // window that waits for a paint, so the one call paints each control
    // that changed.
    percent_->repaint();
    dirty_ = false;
    sincePaint_.start();
}

} // namespace tarsiko
