// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/wildcard.h"
#include "core/fs/file_system.h"
#include "core/fs/name_list.h"

#include <QHash>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarsiko {

// Sort keys made ahead of a reading of a folder, for names it will likely
// hold: after a job, the names it has just given. The reading takes such a
// name's key from here instead of making it again, which is most of its work
// on the names of a small folder.
class KnownSortKeys {
public:
    // Makes the keys of `names`, first to last, until `until` has come (it
    // looks at the clock every few names) or `atMost` are made; returns how
    // many it has made. Each costs about a hundred bytes while it is kept:
    // they pay where the list read again is short.
    qsizetype make(const NameList &names, std::chrono::steady_clock::time_point until,
                   qsizetype atMost);
    // The key listedOrder would make for the name, if it is known.
    std::optional<std::string_view> find(QByteArrayView name) const;
    qsizetype size() const { return keys_.size(); }

private:
    QHash<QByteArray, std::string> keys_;
};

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
// result is the same whatever the number. The keys of names in `known` are
// taken from there.
std::vector<std::uint32_t> listedOrder(const FolderListing &listing, const WildcardPattern &pattern,
                                       bool includeHidden,
                                       const std::function<bool(qsizetype)> &isFolder,
                                       unsigned threads = 0, const KnownSortKeys *known = nullptr);

} // namespace tarsiko
