// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QRect>

#include <cmath>

namespace tarsiko::design {

// Layouts are drawn in twips (1/1440 inch); at the standard density 15 of
// them make one logical pixel. Qt scales logical pixels to the screen.
inline constexpr double twipsPerPixel = 15.0;

// A twips rectangle in logical pixels, edges rounded to the nearest.
inline QRect toPixels(int left, int top, int width, int height)
{
    const auto px = [](int twips) { return int(std::nearbyint(twips / twipsPerPixel)); };
    const int l = px(left), t = px(top);
    return QRect(l, t, px(left + width) - l, px(top + height) - t);
}

} // namespace tarsiko::design
