// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tarsiko {

// A running window's place among the windows that share one settings file,
// and so one stored position: the lowest numbered slot file it could lock.
// The lock lasts as long as the descriptor, which the process holds until it
// ends, whatever way it ends: a window that crashed frees its slot as well.
class WindowSlot {
public:
    // Takes the lowest free slot of `key` in `folder`, made for this user
    // alone when it is missing. A folder that is not this user's own, and a
    // slot file that is not a regular file, are never used.
    static WindowSlot take(const QByteArray &folder, QByteArrayView key, int slots = 32,
                           FileSystem &fs = FileSystem::real());
    // The same in $XDG_RUNTIME_DIR/Tarsiko, or in the state folder
    // ($XDG_STATE_HOME/Tarsiko) where the runtime folder is missing or
    // cannot be used.
    static WindowSlot take(QByteArrayView key);
    // The slots' key for a settings file: windows that read the same file
    // start on the same position.
    static QByteArray keyFor(const QString &settingsFile);

    // 0 for the first window, 1 for a second beside it, ...; -1 when no slot
    // could be taken.
    int index() const { return index_; }

private:
    OpenFile file_; // holds the lock
    int index_ = -1;
};

} // namespace tarsiko
