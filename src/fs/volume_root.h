// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>

#include <vector>

namespace tarsiko {

// The mount folder of the volume that holds `path`: the mount point that is
// the longest leading part of it, whole steps only ("/media/usb" holds
// "/media/usb/photos" but not "/media/usbx"). "/" when none is longer. `path`
// is taken as it stands: no links are resolved.
QByteArray mountRootOf(const std::vector<QByteArray> &mountPoints, const QByteArray &path);

// The mount points of this process's mount table, in its order; empty when
// it cannot be read.
std::vector<QByteArray> mountPoints();
// One mount-table field with its octal escapes ("\040" for a space) undone.
QByteArray unescapeMountField(const QByteArray &field);

// The mount folder of the real volume that holds a path, links resolved. A
// path that does not exist is looked up through its nearest existing folder.
QByteArray volumeRootOf(const QByteArray &path);

} // namespace tarsiko
