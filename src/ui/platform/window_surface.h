// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QStringView>

namespace tarsiko {

// How the window's outline reaches the screen.
enum class OutlineSurface {
    // The window system cuts the window to the outline (an X Shape mask): for
    // an X server that draws windows itself and cannot blend them.
    ShapeMask,
    // The window has a translucent background and paints only inside the
    // outline; the outline stays its input region. For a compositor, which
    // may ignore a shape but always shows transparency.
    Translucent,
};

// The surface for a platform plugin ("xcb", "wayland", ...) and whether a
// compositing manager runs on its display.
OutlineSurface outlineSurfaceFor(QStringView platform, bool compositorRunning);

// True when a compositing manager owns the display's compositing selection
// (_NET_WM_CM_S<n> for any screen n). Always false off X11.
bool x11CompositorRunning();

// The surface for the running application, decided once at start-up.
OutlineSurface currentOutlineSurface();

} // namespace tarsiko
