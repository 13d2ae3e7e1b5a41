// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

// The programs a user would pick instead, run on the same folders for
// reference: perl rename and mmv.

#include <string>
#include <vector>

namespace bench {

struct Peer {
    std::string name;    // row name in the report
    std::string program; // full path; empty when it is not installed
    std::string package; // the Debian package that brings it
};

// perl rename (file-rename, or a rename that is the same program) and mmv.
std::vector<Peer> findPeers();

// Renames folder/f<i>.dat to folder/Photo<i>.dat for i = 0..n-1 with the
// peer, as a user would at the shell; `scratch` is a folder outside `folder`
// for the peer's input. Returns the wall-clock seconds from start to exit,
// or a negative number when the peer failed.
double runPeer(const Peer &peer, const std::string &folder, const std::string &scratch, long n);

} // namespace bench
