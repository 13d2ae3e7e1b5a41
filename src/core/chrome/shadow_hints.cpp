// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/chrome/shadow_hints.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tarsiko {

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name, std::size_t length)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(length), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setNoShadow(xcb_connection_t *c, xcb_window_t window)
{
    static constexpr char name[] = "_COMPTON_SHADOW";
    static const xcb_atom_t atom = internAtom(c, name, sizeof name - 1);
    if (atom == XCB_ATOM_NONE)
        return;
    const uint32_t off = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 1, &off);
}

// Every window between this one and the root: the frames round it.
void markFrames(xcb_connection_t *c, xcb_window_t window)
{
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root)
            break;
        setNoShadow(c, parent);
        window = parent;
    }
    xcb_flush(c);
}

// Marks the frame of each window kept here as the window manager puts the
// window into it.
class FrameWatch final : public QAbstractNativeEventFilter {
public:
    explicit FrameWatch(xcb_connection_t *c) : connection_(c) {}

    void add(QWindow *window) { windows_.append(window); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_REPARENT_NOTIFY)
            return false;
        const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        windows_.removeAll(nullptr);
        for (const QPointer<QWindow> &w : windows_) {
            if (w && xcb_window_t(w->winId()) == reparent->window)
                markFrames(connection_, reparent->window);
        }
        return false; // Qt goes on with the event as ever
    }

private:
    xcb_connection_t *connection_;
    QList<QPointer<QWindow>> windows_;
};

} // namespace

void keepShadowsOff(QWindow *window)
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!window || !connection)
        return;
    static FrameWatch *watch = [connection] {
        auto *w = new FrameWatch(connection);
        qGuiApp->installNativeEventFilter(w);
        return w;
    }();
    watch->add(window);
    const auto id = xcb_window_t(window->winId());
    setNoShadow(connection, id);
    markFrames(connection, id); // a frame it may have already
}

#else

void keepShadowsOff(QWindow *) {}

#endif

} // namespace tarsiko
