// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/chrome/screen_place.h"

#include <algorithm>
#include <limits>

namespace tarsiko {

namespace {

long long distanceSquared(const QRect &a, const QRect &b)
{
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QPoint placeOnScreens(const QRect &window, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return window.topLeft();
    const QRect *nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect &s : screens) {
        if (s.intersects(window))
            return window.topLeft();
        const long long d = distanceSquared(window, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    // Keep the window whole on that screen where it fits.
    const QRect &s = *nearest;
    const int x =
        std::clamp(window.left(), s.left(), std::max(s.left(), s.right() - window.width() + 1));
    const int y =
        std::clamp(window.top(), s.top(), std::max(s.top(), s.bottom() - window.height() + 1));
    return QPoint(x, y);
}

} // namespace tarsiko
