// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/platform/window_surface.h"

#include <QGuiApplication>

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#endif

namespace tarsiko {

OutlineSurface outlineSurfaceFor(QStringView platform, bool compositorRunning)
{
    // Every Wayland plugin ("wayland", "wayland-egl", ...) draws through the
    // compositor, which is the only way a Wayland window is seen.
    if (platform.startsWith(u"wayland"))
        return OutlineSurface::Translucent;
    if (platform == u"xcb" && compositorRunning)
        return OutlineSurface::Translucent;
    return OutlineSurface::ShapeMask;
}

bool x11CompositorRunning()
{
#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int n = 0; n < screens; ++n) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(n);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()),
            nullptr);
        if (!atom)
            continue;
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            continue; // nobody ever asked for it, so nobody holds it
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        if (owned)
            return true;
    }
#endif
    return false;
}

OutlineSurface currentOutlineSurface()
{
    const QString platform = QGuiApplication::platformName();
    return outlineSurfaceFor(platform, platform == u"xcb" && x11CompositorRunning());
}

} // namespace tarsiko
