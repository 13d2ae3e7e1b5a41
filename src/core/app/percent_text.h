// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>

namespace tarsiko {

// The percentage shown for a position of a maximum: position * 100 / maximum
// rounded to the nearest whole number, halves to the even one. A maximum of 0
// counts as 1.
long long progressPercent(double position, double maximum);
// "45% готово".
QString percentText(long long percent);

} // namespace tarsiko
