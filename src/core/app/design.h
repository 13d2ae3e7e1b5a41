// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/app/twips.h"

#include <QRect>
#include <QString>

#include <span>

namespace tarsiko::design {

enum class Kind {
    CheckBox,
    PictureButton,
    ProgressBar,
    Button,
    TextBox,
    FileList,
    FolderList,
    DriveList,
    Label
};

struct Control {
    const char *name;
    Kind kind;
    const char *text;             // design text (UTF-8), empty where the control has none
    const char *toolTip;          // empty where there is none
    int left, top, width, height; // twips
    int tabIndex;
};

// The main window's controls in the order they are created.
std::span<const Control> mainWindowControls();
const Control &mainWindowControl(const char *name);

inline constexpr int windowWidthTwips = 9030;
inline constexpr int windowHeightTwips = 5115;

inline QRect toPixels(const Control &c)
{
    return toPixels(c.left, c.top, c.width, c.height);
}

} // namespace tarsiko::design
