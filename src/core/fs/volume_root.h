// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace tarsiko {

// The mount folder of the volume that holds `path`: the mount point that is
// the longest leading part of it, whole steps only ("/media/usb" holds
// "/media/usb/photos" but not "/media/usbx"). "/" when none is longer. `path`
// is taken as it stands: no links are resolved.
QByteArray mountRootOf(const std::vector<QByteArray> &mountPoints, const QByteArray &path);

// One line of the mount table, its fields unescaped.
struct MountEntry {
    QByteArray point;  // the mount folder
    QByteArray type;   // the file system type ("ext4", "fuse.sshfs")
    QByteArray source; // what is mounted ("/dev/sda1", "host:/share")
};
// The lines of a mount table in the kernel's mountinfo form, in its order:
// "id parent major:minor root point options [optional...] - type source
// super-options". A line without its separator or fields is left out.
std::vector<MountEntry> parseMountTable(QByteArrayView text);
// This process's mount table as text (/proc/self/mountinfo), read without
// touching any of the mounts; empty where there is none (a chroot without
// /proc).
QByteArray readMountTable();

// The mount points of this process's mount table, in its order; empty when
// it cannot be read.
std::vector<QByteArray> mountPoints();
// One mount-table field with its octal escapes ("\040" for a space) undone.
QByteArray unescapeMountField(const QByteArray &field);

// The mount folder of the real volume that holds a path, links resolved. A
// path that does not exist is looked up through its nearest existing folder.
// Looking costs a few calls on the path's own folders; where they do not
// answer within a moment (a stalled mount on the way), the mount table alone
// decides, the path taken as it stands.
QByteArray volumeRootOf(const QByteArray &path);

} // namespace tarsiko
