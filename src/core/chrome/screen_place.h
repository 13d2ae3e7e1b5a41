// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace tarsiko {

// Where a frameless window of the given rectangle may stand: unchanged when
// any part of it shows on one of the screens; otherwise moved onto the
// nearest screen, since a window without a title bar left outside every
// screen could never be reached again.
QPoint placeOnScreens(const QRect &window, const QList<QRect> &screens);

} // namespace tarsiko
