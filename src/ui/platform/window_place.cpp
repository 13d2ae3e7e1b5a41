// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/platform/window_place.h"

#include <QGuiApplication>

namespace tarsiko {

bool platformHasGlobalPositions(QStringView platform)
{
    return !platform.startsWith(u"wayland");
}

bool platformHasGlobalPositions()
{
    return platformHasGlobalPositions(QGuiApplication::platformName());
}

} // namespace tarsiko
