// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/percent_text.h"

#include <algorithm>
#include <cmath>

namespace tarsiko {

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

} // namespace tarsiko
