// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>

#include <chrono>

namespace tarsiko {

// The progress of a job on a terminal's standard error: one line, written
// over in place, once the job has taken half a second, and at most ten times
// a second: «Переименование: 4 200 из 10 000, 8 400 файлов/с, осталось 1 с».
// Nothing at all when it is off (standard error is no terminal, --quiet),
// and the line is wiped at the end.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // A total of 0: told by step(done, total).
    ProgressLine(bool on, QString caption, long long total);
    ~ProgressLine() { end(); }
    // `done` entries of the total have been dealt with.
    void step(long long done)
    {
        if (on_ && (done & 63) == 0)
            show(done, Clock::now());
    }
    // The same, for a job whose total is known only as it runs.
    void step(long long done, long long total)
    {
        total_ = total;
        if (on_ && total > 0 && (done & 63) == 0)
            show(done, Clock::now());
    }
    void end();

    // The line for `done` of `total` after `elapsed`, without the control
    // characters that put it in place.
    static QString text(const QString &caption, long long done, long long total,
                        Clock::duration elapsed);

private:
    void show(long long done, Clock::time_point now);

    bool on_;
    bool shown_ = false;
    QString caption_;
    long long total_;
    Clock::time_point start_, lastShown_;
};

} // namespace tarsiko
