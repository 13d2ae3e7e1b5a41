// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <memory>

namespace tarsiko {

// Hears of every entry made, removed or renamed in one folder from the moment
// it is set up, so that a listing read after that moment can tell later
// whether its names still lead to the inodes it read.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // True while nothing in the folder has been added, removed or renamed
    // since the watch began, and the watch stands.
    virtual bool quiet() const = 0;
};

// A watch on the open folder `folderFd`, or none where this system cannot
// vouch for it: only on local file systems whose entries' numbers are their
// inodes (ext2/3/4, tmpfs, xfs, btrfs), where every change passes through this
// kernel, and only while the watches can be had (inotify, through /proc).
std::shared_ptr<FolderWatch> watchFolder(int folderFd);

} // namespace tarsiko
