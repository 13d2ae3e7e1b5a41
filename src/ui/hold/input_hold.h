// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace tarsiko {

// Holds the user's input until an operation the user waits for has ended:
// the rename job and the undo, and the About box's slides. While a hold
// stands, the window's thread paints, takes the window system's exposures
// and answers its pings (those never reach the program as events), and runs
// the hold's own clock; every other event that comes meanwhile (keys, the
// mouse, a close, an activation, timers, notices from sockets and watches) is
// kept, and when the last hold ends they are delivered in the order they came.
// A drag that comes over a held window is refused.
//
// Holds nest; only the outermost end has what was kept delivered. What a kept
// event sets off may make a hold of its own: the events after it then wait
// for that one to end, in their order still.
class InputHold final {
public:
    InputHold();
    // The end: when it is the last, what was kept is delivered now.
    ~InputHold();
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    // Runs the window's thread, as above, until `tick` says the operation
    // has ended. `tick` is called at once, then every `interval`, and at
    // once whenever wake() is called.
    void waitUntil(std::chrono::milliseconds interval, const std::function<bool()> &tick);
    // From any thread: have the waiting tick look again now.
    void wake();

    // Whether a hold stands now.
    static bool active();
    // `work` at once when no hold stands; else after the last hold ends, in
    // its place among the events kept.
    static void runOrLater(QObject *context, std::function<void()> work);

private:
    QObject *waker_; // owned; receives wake()'s events
};

} // namespace tarsiko
