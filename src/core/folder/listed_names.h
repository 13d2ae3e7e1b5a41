// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace tarsiko {

// The names a list shows, in its order, as the work over that list reads
// them: the exact bytes the folder gave and the text shown for each.
class ListedNames {
public:
    virtual ~ListedNames() = default;
    virtual qsizetype count() const = 0;
    virtual QByteArrayView bytes(qsizetype index) const = 0;
    virtual QString text(qsizetype index) const = 0;
    // The entry's inode as the listing gave it; 0 when not known.
    virtual std::uint64_t inode(qsizetype index) const = 0;
    // True when, as far as the file system can tell, every name still leads
    // to the inode listed: nothing in the folder was added, removed or
    // renamed since it was read. False when that is not known.
    virtual bool namesUnchanged() const { return false; }
};

} // namespace tarsiko
