// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// A drag source that speaks the X drag-and-drop protocol (XDND 5) itself,
// as a file manager does: it offers one text/uri-list, moves the pointer
// along the given points and tells the target each position, skipping those
// inside the rectangle the target said would get the same answer, and drops
// at the last point when the target accepts there.
//
//   xdnd_source WINDOW URI X,Y [X,Y ...]
//
// WINDOW is the target's window id, the points are in its coordinates. Exits
// 0 when the drop was taken, 1 when it was refused, 2 on any other failure.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t source = 0;
std::string offered;

xcb_atom_t atom(const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

xcb_atom_t aSelection, aEnter, aPosition, aStatus, aLeave, aDrop, aFinished, aCopy, aUriList;

void send(xcb_window_t target, xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = target;
    e.type = type;
    e.data.data32[0] = source;
    e.data.data32[1] = l1;
    e.data.data32[2] = l2;
    e.data.data32[3] = l3;
    e.data.data32[4] = l4;
    xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
    xcb_flush(c);
}

// Hands the offered list to whoever asks for the drag's data.
void answerRequest(const xcb_selection_request_event_t &r)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = XCB_ATOM_NONE;
    if (r.selection == aSelection && r.target == aUriList) {
        const xcb_atom_t property = r.property != XCB_ATOM_NONE ? r.property : r.target;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, aUriList, 8,
                            uint32_t(offered.size()), offered.data());
        n.property = property;
    }
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&n));
    xcb_flush(c);
}

// Serves data requests until a message of `type` comes, for at most 10 s.
std::optional<xcb_client_message_event_t> await(xcb_atom_t type)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_poll_for_event(c),
                                                                     &std::free);
        if (!e) {
            if (xcb_connection_has_error(c))
                return std::nullopt;
            struct timespec pause {
                0, 2'000'000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        switch (e->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            answerRequest(*reinterpret_cast<xcb_selection_request_event_t *>(e.get()));
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto &m = *reinterpret_cast<xcb_client_message_event_t *>(e.get());
            if (m.type == type)
                return m;
            break;
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: xdnd_source WINDOW URI X,Y [X,Y ...]\n");
        return 2;
    }
    const auto target = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    offered = std::string(argv[2]) + "\r\n";
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xdnd_source: no display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    aSelection = atom("XdndSelection");
    aEnter = atom("XdndEnter");
    aPosition = atom("XdndPosition");
    aStatus = atom("XdndStatus");
    aLeave = atom("XdndLeave");
    aDrop = atom("XdndDrop");
    aFinished = atom("XdndFinished");
    aCopy = atom("XdndActionCopy");
    aUriList = atom("text/uri-list");

    source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, source, aSelection, XCB_CURRENT_TIME);

    // The points on the screen.
    std::vector<std::pair<int, int>> path;
    {
        const auto cookie = xcb_translate_coordinates(c, target, screen->root, 0, 0);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(c, cookie, nullptr), &std::free);
        if (!at) {
            std::fprintf(stderr, "xdnd_source: no window %s\n", argv[1]);
            return 2;
        }
        for (int i = 3; i < argc; ++i) {
            int x = 0, y = 0;
            if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2)
                return 2;
            path.emplace_back(at->dst_x + x, at->dst_y + y);
        }
    }

    send(target, aEnter, 5u << 24, aUriList, 0, 0);
    bool accepted = false;
    bool wantsAll = true;
    int rx = 0, ry = 0, rw = 0, rh = 0; // the same-answer rectangle
    int sent = 0;
    for (const auto &[x, y] : path) {
        xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
        const bool same = !wantsAll && x >= rx && x < rx + rw && y >= ry && y < ry + rh;
        if (same)
            continue; // the target said it would answer the same here
        send(target, aPosition, 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, aCopy);
        ++sent;
        const auto status = await(aStatus);
        if (!status) {
            std::fprintf(stderr, "xdnd_source: no status for %d,%d\n", x, y);
            return 2;
        }
        accepted = status->data.data32[1] & 1;
        wantsAll = status->data.data32[1] & 2;
        rx = int(status->data.data32[2] >> 16);
        ry = int(status->data.data32[2] & 0xffff);
        rw = int(status->data.data32[3] >> 16);
        rh = int(status->data.data32[3] & 0xffff);
        std::printf("position %d,%d: %s (same answer in %d,%d %dx%d)\n", x, y,
                    accepted ? "accepted" : "refused", rx, ry, rw, rh);
    }
    std::printf("%d of %zu positions sent\n", sent, path.size());
    if (!accepted) {
        send(target, aLeave, 0, 0, 0, 0);
        std::printf("refused\n");
        return 1;
    }
    send(target, aDrop, 0, XCB_CURRENT_TIME, 0, 0);
    const auto finished = await(aFinished);
    if (!finished) {
        std::fprintf(stderr, "xdnd_source: the drop was not finished\n");
        return 2;
    }
    const bool taken = finished->data.data32[1] & 1;
    std::printf("%s\n", taken ? "dropped" : "refused at the drop");
    xcb_disconnect(c);
    return taken ? 0 : 1;
}
