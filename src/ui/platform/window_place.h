// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/chrome/screen_place.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QStringView>

#include <optional>

class QWindow;

namespace tarsiko {

// Whether windows on the platform plugin ("xcb", "wayland", ...) have global
// positions that the program can read and set. A Wayland compositor places
// its windows itself and tells no client where they stand.
bool platformHasGlobalPositions(QStringView platform);
// The same for the running application.
bool platformHasGlobalPositions();

// The frame an X11 window manager will put round the window, asked for before
// the window is first mapped (_NET_REQUEST_FRAME_EXTENTS), so that the window
// can be placed by its outer size without moving once it shows. Empty where
// no window manager offers that (bare X, or off X11), or none answers within
// `timeoutMs`; the window is then shown without a frame of its own knowing.
std::optional<QMargins> frameBeforeMapping(QWindow *window, int timeoutMs = 500);

} // namespace tarsiko
