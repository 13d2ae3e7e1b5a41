// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QList>

class QWindow;

namespace tarsiko {

// Asks X compositors to draw no shadow round the window: a shadow follows the
// window's rectangle, not its outline, and would show through every part the
// outline cuts away. Does nothing off X11.
//
// - The window gets _COMPTON_SHADOW = 0 (honoured by picom and the
//   compositors before it) at once, before it is first mapped; the frame a
//   window manager puts round it gets the same as soon as the window is put
//   into it, before the frame is mapped, since those compositors read it
//   from the frame.
// - A compositor that reads no such hint gives a translucent window no
//   shadow, but it may keep one it worked out for the frame while the frame
//   was still hidden and not yet known to be translucent, and drop it only
//   when the frame's size changes. So each time a translucent frame is
//   mapped round a translucent window, the window is made one pixel wider
//   and at once as wide as before. A window of fixed size has its size hints
//   (WM_NORMAL_HINTS) widened by that pixel meanwhile, since a window manager
//   holds the window to them, and put back exactly as they were when the
//   window has its width again, or after a second at the latest. Then the
//   desktop round the frame is asked to be drawn again (exposed on the root
//   window), for a compositor that drew part of the shadow there before it
//   dropped it.
void keepShadowsOff(QWindow *window);

// The window's size hints (the 32-bit fields of WM_NORMAL_HINTS) changed
// only as far as needed to let it take `width`: a maximum width below it is
// raised to it and a minimum width above it lowered to it. Hints too short
// to hold the field that matters come back as they are.
QList<quint32> sizeHintsAllowingWidth(QList<quint32> hints, quint32 width);

} // namespace tarsiko
