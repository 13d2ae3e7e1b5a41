// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

class QLabel;

namespace tarsiko {

class ProgressBar;

// Drives the three progress controls during long work on the UI thread. The
// controls take every value at once, but they are repainted at most about
// every 16 ms and at least every 100 ms while values keep coming, without
// running the event loop (so no user input is handled meanwhile).
class ProgressDisplay {
public:
    ProgressDisplay(ProgressBar *bar, QLabel *status, QLabel *percent);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    // One step, exactly as the window's progress procedure shows it.
    void show(double position, double maximum, const QString &caption);
    // Paints the three controls now (at the end of the work, so that the
    // last values are on the screen before anything else happens).
    void flush();

private:
    // True when the last paint is at least one paint interval ago.
    bool paintDue() const;

    ProgressBar *bar_;
    QLabel *status_;
    QLabel *percent_;
    QElapsedTimer sincePaint_;
    std::int64_t coarsePaintNs_ = 0; // the coarse clock at the last paint
    long long shownPercent_ = -1;
    QString percentString_; // percentText(shownPercent_)
    bool dirty_ = false;    // a control took a new value since the last paint
};

} // namespace tarsiko
