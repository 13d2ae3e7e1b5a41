// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QLabel;

namespace tarsiko {

class ProgressBar;

// Drives the three progress controls during long work on the UI thread. The
// controls take every value at once, but while values keep coming they are
// repainted about every 32 ms, without running the event loop (so no user
// input is handled meanwhile).
class ProgressDisplay {
public:
    ProgressDisplay(ProgressBar *bar, QLabel *status, QLabel *percent);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    // The work starts now, with the window as it was painted last: its first
    // step is painted one paint interval from now, or at once if it comes
    // later than that. So work that ends within the interval paints only at
    // its end. Without it the first step is painted at once.
    void begin();
    // One step, exactly as the window's progress procedure shows it.
    void show(double position, double maximum, const QString &caption);
    // Paints the three controls now (at the end of the work, so that the
    // last values are on the screen before anything else happens).
    void flush();

private:
    // True when the last paint is at least one paint interval ago.
    bool paintDue() const;
    // The percent line takes the new percentage.
    void setPercentText();
    // Where any percentage lies in the percent line, when it takes one line;
    // otherwise empty.
    QRect percentStrip();

    struct StripLook {
        QSize size;
        QFont font;
        int alignment = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int margin = 0;
        bool wrap = false;
        Qt::TextFormat format = Qt::AutoText;
    };

    ProgressBar *bar_;
    QLabel *status_;
    QLabel *percent_;
    QElapsedTimer sincePaint_;
    std::int64_t coarsePaintNs_ = 0; // the coarse clock at the last paint
    long long shownPercent_ = -1;
    QString percentString_; // percentText(shownPercent_)
    bool dirty_ = false;    // a control took a new value since the last paint
    QString paintedStatus_; // the two lines as they were at the last paint
    QString paintedPercent_;
    QRect percentArea_;   // of the percent line, marked for painting since the last paint
    QString setPercent_;  // the percent line's text as set here last
    StripLook stripLook_; // the percent line's look that strip_ was made for
    QRect strip_;
};

} // namespace tarsiko
