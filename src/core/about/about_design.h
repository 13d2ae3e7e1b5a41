// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/app/twips.h"

#include <QPalette>

#include <span>

namespace tarsiko::about {

// The About box's controls as drawn: where each stands (twips) and its place
// in the tab order.
struct Control {
    const char *name;
    int left, top, width, height; // twips
    int tabIndex;
};

std::span<const Control> aboutControls();
// The row of a control; a name the table lacks stops the program.
const Control &aboutControl(const char *name);
inline QRect pixelsOf(const char *name)
{
    const Control &c = aboutControl(name);
    return design::toPixels(c.left, c.top, c.width, c.height);
}

// The colours the box was drawn in: dark text on the light grey of a dialog,
// with the navy title and the blue addresses the design gives. The box keeps
// them whatever the desktop's colour scheme, since its fixed colours read
// only on the background they were chosen for.
QPalette aboutPalette();

inline constexpr int boxWidthTwips = 7455;
inline constexpr int boxHeightTwips = 5505;

// The etched rule under the description: from (120, 4725) to (5895, 4725).
inline constexpr int ruleLeftTwips = 120, ruleRightTwips = 5895, ruleTopTwips = 4725;

} // namespace tarsiko::about
