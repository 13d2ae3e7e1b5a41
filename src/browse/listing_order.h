// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "browse/wildcard.h"
#include "fs/file_system.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tarsiko {

// Which entries of a folder's listing the file list shows, and in what order:
// every entry that is not a folder (hidden ones, the names that start with a
// dot, only when asked), whose name as text matches the pattern, in the
// natural order of that text (see appendSortKey), equal keys by their bytes.
// The result holds the entries' places in the listing, in the order shown.
//
// Only a link or an entry of unknown kind needs a look at what it is: a link
// to a folder is a folder, a dangling link is still a file. isFolder(i) is
// asked about those alone, always on the calling thread.
//
// A large listing is sorted out on up to `threads` threads (0: as many as
// the machine has, at most eight), each taking a part of the listing; the
// result is the same whatever the number.
std::vector<std::uint32_t> listedOrder(const FolderListing &listing,
                                       const WildcardPattern &pattern, bool includeHidden,
                                       const std::function<bool(qsizetype)> &isFolder,
                                       unsigned threads = 0);

} // namespace tarsiko
