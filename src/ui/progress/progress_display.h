// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QElapsedTimer>
#include <QString>

class QLabel;

namespace tarsiko {

class ProgressBar;

// Drives the three progress controls during long work on the UI thread. The
// controls take every value at once, and while values keep coming they are
// painted at most every 32 ms, with repaint(), without running the event loop
// (so no user input is handled meanwhile).
class ProgressDisplay {
public:
    ProgressDisplay(ProgressBar *bar, QLabel *status, QLabel *percent);

    // The work starts now, with the window as it was painted last: its first
    // step is painted one paint interval from now, or at once if it comes
    // later than that. So work that ends within the interval paints only at
    // its end. Without it the first step is painted at once.
    void begin();
    // One step, exactly as the window's progress procedure shows it.
    void show(double position, double maximum, const QString &caption);
    // Paints what changed now (at the end of the work, so that the last
    // values are on the screen before anything else happens).
    void flush();

private:
    ProgressBar *bar_;
    QLabel *status_;
    QLabel *percent_;
    QElapsedTimer sincePaint_;
    long long shownPercent_ = -1; // the percentage that percentText_ shows
    QString percentText_;
    bool dirty_ = false; // a control took a new value since the last paint
};

} // namespace tarsiko
