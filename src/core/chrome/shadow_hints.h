// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

class QWindow;

namespace tarsiko {

// Asks X compositors to draw no shadow round the window: a shadow follows the
// window's rectangle, not its outline, and would show through every part the
// outline cuts away. The window gets _COMPTON_SHADOW = 0 (honoured by picom
// and the compositors before it) at once, before it is first mapped; the
// frame a window manager puts round it gets the same as soon as the window
// is put into it, before the frame is mapped, since those compositors read
// it from the frame. Does nothing off X11.
void keepShadowsOff(QWindow *window);

} // namespace tarsiko
