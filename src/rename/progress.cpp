#include "rename/progress.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarsiko {

namespace {

// Repaint at most this often while values keep changing (about 60 a second);
// since every change after the interval paints at once, a changing display
// is never left unpainted for longer than one interval plus one step.
constexpr qint64 paintIntervalMs = 16;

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

long long progressPercent(double position, double maximum)
{
    if (maximum == 0)
        maximum = 1;
    const double percent = std::nearbyint(position * 100 / maximum); // ties to even
    if (!std::isfinite(percent))
        return 0;
    return (long long)(std::clamp(percent, -1e15, 1e15));
}

QString percentText(long long percent)
{
    return QString::number(percent) + QStringLiteral("% готово");
}

ProgressDisplay::ProgressDisplay(QProgressBar *bar, QLabel *status, QLabel *percent)
    : bar_(bar), status_(status), percent_(percent)
{
}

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
        percent_->setText(percentString_);
        dirty_ = true;
    }
    const int value = std::min(toBarInt(position, 0), bar_->maximum());
    if (bar_->value() != value) {
        // The bar repaints itself at once whenever its fill grows by a chunk,
        // dozens of times in a job and each time dearer than many file-system
        // calls; between two due paints it only takes the value and is
        // painted with the other two controls.
        const bool hold = !paintDue() && bar_->updatesEnabled();
        if (hold)
            bar_->setUpdatesEnabled(false);
        bar_->setValue(value);
        if (hold)
            bar_->setUpdatesEnabled(true); // only schedules a paint
        dirty_ = true;
    }
    if (dirty_ && paintDue())
        flush();
}

bool ProgressDisplay::paintDue() const
{
    return !sincePaint_.isValid() || sincePaint_.elapsed() >= paintIntervalMs;
}

void ProgressDisplay::flush()
{
    // repaint() paints at once without running the event loop, so no click
    // or key press is handled while the work goes on.
    status_->repaint();
    percent_->repaint();
    bar_->repaint();
    dirty_ = false;
    sincePaint_.start();
}

} // namespace tarsiko
