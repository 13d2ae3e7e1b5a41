// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>

#include <vector>

namespace tarsiko {

// The folder a path typed or stored for the folder list leads to, in the
// list's own form: "/" for the root, no other folder ending in "/", no "." or
// ".." steps, no doubled separators. "\" alone stands for the root; a
// relative path is taken from `current`. Works on bytes, so names that are not
// valid UTF-8 pass through unchanged; links are not resolved.
QByteArray resolveFolderPath(const QByteArray &current, const QByteArray &path);

// The folders from the root down to `folder` itself, each a full path
// ("/", "/home", "/home/user" for "/home/user").
std::vector<QByteArray> folderChain(const QByteArray &folder);

} // namespace tarsiko
