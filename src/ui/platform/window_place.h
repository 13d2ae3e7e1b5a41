// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/chrome/screen_place.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringView>

namespace tarsiko {

// Whether windows on the platform plugin ("xcb", "wayland", ...) have global
// positions that the program can read and set. A Wayland compositor places
// its windows itself and tells no client where they stand.
bool platformHasGlobalPositions(QStringView platform);
// The same for the running application.
bool platformHasGlobalPositions();

} // namespace tarsiko
