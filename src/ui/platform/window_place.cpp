// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/platform/window_place.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace tarsiko {

bool platformHasGlobalPositions(QStringView platform)
{
    return !platform.startsWith(u"wayland");
}

bool platformHasGlobalPositions()
{
    return platformHasGlobalPositions(QGuiApplication::platformName());
}

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit items of a property, at most `count` of them.
QList<uint32_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                         uint32_t count)
{
    QList<uint32_t> items;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, count), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i)
            items.append(data[i]);
    }
    std::free(reply);
    return items;
}

} // namespace

std::optional<QMargins> frameBeforeMapping(QWindow *window, int timeoutMs)
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!window || !c)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root;
    std::free(tree);

    const xcb_atom_t request = atomNamed(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atomNamed(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = atomNamed(c, "_NET_SUPPORTED");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !property(c, root, supported, XCB_ATOM_ATOM, 1024).contains(request))
        return std::nullopt; // no window manager that says the frame beforehand

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // The answer is a property on the window; it is read, not waited for as
    // an event, which the toolkit's own reader takes.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QList<uint32_t> e = property(c, id, extents, XCB_ATOM_CARDINAL, 4);
        if (e.size() == 4) {
            const qreal ratio = window->devicePixelRatio();
            return QMargins(int(e[0] / ratio), int(e[2] / ratio), int(e[1] / ratio),
                            int(e[3] / ratio));
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(5);
    }
}

#else

std::optional<QMargins> frameBeforeMapping(QWindow *, int)
{
    return std::nullopt;
}

#endif

} // namespace tarsiko
