// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/platform/shadow_hints.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tarsiko {

namespace {

// The fields of WM_NORMAL_HINTS that matter here, and their flags.
constexpr qsizetype kFlags = 0, kMinWidth = 5, kMaxWidth = 7;
constexpr quint32 kMinSizeFlag = 1u << 4, kMaxSizeFlag = 1u << 5;

} // namespace

QList<quint32> sizeHintsAllowingWidth(QList<quint32> hints, quint32 width)
{
    if (hints.size() <= kMaxWidth)
        return hints;
    if ((hints[kFlags] & kMaxSizeFlag) && hints[kMaxWidth] < width)
        hints[kMaxWidth] = width;
    if ((hints[kFlags] & kMinSizeFlag) && hints[kMinWidth] > width)
        hints[kMinWidth] = width;
    return hints;
}

#if defined(TARSIKO_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// How long the window may take to be widened and narrowed again before its
// width and size hints are put back without waiting any longer.
constexpr int kNudgeLimitMs = 1000;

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

// Marks every window between this one and the root, the frames round it;
// returns the outermost of them (the root's child), or none.
xcb_window_t markFrames(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t outermost = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root)
            break;
        setNoShadow(c, parent);
        window = outermost = parent;
    }
    xcb_flush(c);
    return outermost;
}

struct Geometry {
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t depth = 0;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0, border = 0;
};

Geometry geometryOf(xcb_connection_t *c, xcb_window_t window)
{
    Geometry g;
    if (xcb_get_geometry_reply_t *reply =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
        g = {reply->root,  reply->depth,  reply->x,           reply->y,
             reply->width, reply->height, reply->border_width};
        std::free(reply);
    }
    return g;
}

bool isMapped(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

// The window's WM_NORMAL_HINTS, or none when it has none.
QList<quint32> sizeHintsOf(xcb_connection_t *c, xcb_window_t window)
{
    QList<quint32> hints;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 32),
        nullptr);
    // Hints longer than asked for are left alone: they could not be put
    // back whole.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_SIZE_HINTS &&
        reply->bytes_after == 0) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        hints = QList<quint32>(values, values + count);
    }
    std::free(reply);
    return hints;
}

void setSizeHints(xcb_connection_t *c, xcb_window_t window, const QList<quint32> &hints)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints.size()), hints.constData());
}

// How far round a window a compositor's shadow may reach.
constexpr int kShadowReach = 64;

// Has the desktop round the frame (a child of the root) drawn again. A
// compositor that draws onto the root window draws again what it is told is
// exposed there; where it drew a shadow it has since dropped, the desktop
// shows again. Inside the frame the change of size has seen to that.
void exposeRound(xcb_connection_t *c, xcb_window_t frame)
{
    const Geometry g = geometryOf(c, frame);
    if (g.root == XCB_WINDOW_NONE)
        return;
    const int r = kShadowReach, x = g.x, y = g.y;
    const int w = g.width + 2 * g.border, h = g.height + 2 * g.border;
    const int bands[4][4] = {
        {x - r, y - r, w + 2 * r, r}, // above
        {x - r, y + h, w + 2 * r, r}, // below
        {x - r, y, r, h},             // left
        {x + w, y, r, h},             // right
    };
    for (const auto &b : bands)
        xcb_clear_area(c, 1, g.root, int16_t(b[0]), int16_t(b[1]), uint16_t(b[2]), uint16_t(b[3]));
}

void requestWidth(xcb_connection_t *c, xcb_window_t window, uint32_t width)
{
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH, &width);
}

// One window kept free of shadows, with the frame it was last put into and
// where its widening and narrowing again stands.
struct Watched {
    enum class Step { Idle, Widening, Narrowing };

    QPointer<QWindow> window;
    xcb_window_t id = XCB_WINDOW_NONE;
    xcb_window_t frame = XCB_WINDOW_NONE;
    Step step = Step::Idle;
    uint16_t width = 0;
    QList<quint32> hints; // as the window had them, while they are widened
    bool hintsWidened = false;
    quint64 round = 0;
};

// Marks the frame of each window kept here as the window manager puts the
// window into it, and widens and narrows the window each time the frame is
// mapped (see keepShadowsOff).
class FrameWatch final : public QAbstractNativeEventFilter {
public:
    explicit FrameWatch(xcb_connection_t *c) : connection_(c) {}

    // Keeps the window from now on; the frame it may have already is
    // marked at once.
    void add(QWindow *window)
    {
        windows_.removeIf([](const Watched &w) { return !w.window; });
        const auto id = xcb_window_t(window->winId());
        if (find(id))
            return;
        Watched w;
        w.window = window;
        w.id = id;
        windows_.append(w);
        watchFrame(windows_.last());
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (Watched *w = find(reparent->window))
                watchFrame(*w);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            for (Watched &w : windows_) {
                if (w.window && w.frame != XCB_WINDOW_NONE && w.frame == map->window)
                    widen(w);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (Watched *w = find(configure->window))
                widthChanged(*w, configure->width);
            break;
        }
        default:
            break;
        }
        return false; // Qt goes on with the event as ever
    }

private:
    Watched *find(xcb_window_t id)
    {
        for (Watched &w : windows_) {
            if (w.window && w.id == id)
                return &w;
        }
        return nullptr;
    }

    // Marks the window's frames and learns of the outermost frame's mapping.
    // The frame may be mapped before this is seen, so its state is asked
    // once the mapping can no longer go unnoticed.
    void watchFrame(Watched &w)
    {
        w.frame = markFrames(connection_, w.id);
        if (w.frame == XCB_WINDOW_NONE)
            return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, w.frame, XCB_CW_EVENT_MASK, &mask);
        if (isMapped(connection_, w.frame))
            widen(w);
    }

    // Only a translucent window in a translucent frame: a compositor draws
    // the shadow of an opaque one whatever its size.
    void widen(Watched &w)
    {
        if (w.step != Watched::Step::Idle)
            return;
        const Geometry window = geometryOf(connection_, w.id);
        if (window.depth != 32 || window.width == 0 || window.width == UINT16_MAX ||
            geometryOf(connection_, w.frame).depth != 32)
            return;
        w.width = window.width;
        w.hints = sizeHintsOf(connection_, w.id);
        const QList<quint32> widened = sizeHintsAllowingWidth(w.hints, w.width + 1u);
        w.hintsWidened = widened != w.hints;
        if (w.hintsWidened)
            setSizeHints(connection_, w.id, widened);
        requestWidth(connection_, w.id, w.width + 1u);
        xcb_flush(connection_);
        w.step = Watched::Step::Widening;

        const quint64 round = ++w.round;
        const xcb_window_t id = w.id;
        QTimer::singleShot(kNudgeLimitMs, qGuiApp, [this, id, round] {
            Watched *late = find(id);
            if (!late || late->round != round || late->step == Watched::Step::Idle)
                return;
            requestWidth(connection_, id, late->width);
            finish(*late);
        });
    }

    void widthChanged(Watched &w, uint16_t width)
    {
        if (w.step == Watched::Step::Widening && width == w.width + 1) {
            requestWidth(connection_, w.id, w.width);
            xcb_flush(connection_);
            w.step = Watched::Step::Narrowing;
        } else if (w.step == Watched::Step::Narrowing && width == w.width) {
            finish(w);
        }
    }

    // The size hints go back only now: a window manager reads them when it
    // handles their change, which may come after the request to narrow.
    void finish(Watched &w)
    {
        if (w.hintsWidened)
            setSizeHints(connection_, w.id, w.hints);
        exposeRound(connection_, w.frame);
        xcb_flush(connection_);
        w.hints.clear();
        w.hintsWidened = false;
        w.step = Watched::Step::Idle;
    }

    xcb_connection_t *connection_;
    QList<Watched> windows_;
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
    setNoShadow(connection, xcb_window_t(window->winId()));
    watch->add(window);
}

#else

void keepShadowsOff(QWindow *) {}

#endif

} // namespace tarsiko
