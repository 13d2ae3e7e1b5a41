// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "cli/progress.h"

#include <cstdio>

namespace tarsiko {

namespace {

using namespace std::chrono;

constexpr auto quietFor = milliseconds(500);
constexpr auto between = milliseconds(100);

QString grouped(long long n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00a0));
    return digits;
}

} // namespace

ProgressLine::ProgressLine(bool on, QString caption, long long total)
    : on_(on), caption_(std::move(caption)), total_(total), start_(Clock::now())
{
}

QString ProgressLine::text(const QString &caption, long long done, long long total,
                           Clock::duration elapsed)
{
    const double seconds = duration<double>(elapsed).count();
    QString line = QStringLiteral("%1: %2 из %3").arg(caption, grouped(done), grouped(total));
    if (seconds > 0 && done > 0) {
        const double rate = double(done) / seconds;
        const long long left = (long long)((double(total - done) / rate) + 0.5);
        line += QStringLiteral(", %1 файлов/с, осталось %2 с")
                    .arg(grouped((long long)(rate + 0.5)), grouped(left));
    }
    return line;
}

void ProgressLine::show(long long done, Clock::time_point now)
{
    if (now - start_ < quietFor || (shown_ && now - lastShown_ < between))
        return;
    lastShown_ = now;
    shown_ = true;
    const QByteArray line = "\r\33[K" + text(caption_, done, total_, now - start_).toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

void ProgressLine::end()
{
    if (!shown_)
        return;
    shown_ = false;
    std::fputs("\r\33[K", stderr);
    std::fflush(stderr);
}

} // namespace tarsiko
