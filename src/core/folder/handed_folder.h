// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tarsiko {

// The path a "file:" URL names, as file managers hand them over on a command
// line or in a drop: "file:///a/b", "file://localhost/a/b" or "file:/a/b",
// with "%XX" escapes turned back into their bytes. Nothing for anything else
// (another scheme, another host, no absolute path, or an escape that makes a
// NUL byte, which no path can hold).
std::optional<QByteArray> localPathOfUrl(QByteArrayView url);

// The path of the first "file:" URL of a "text/uri-list" (one URL a line,
// lines of "#" being comments), as a drop carries it.
std::optional<QByteArray> firstLocalPathOfUriList(QByteArrayView list);

// Finds and opens the folder that `given` names, handed over from outside
// the window (the path or "file:" URL given on the command line, or a URL
// dropped on the window): a folder itself, or the folder that holds a file
// (or anything else that is not a folder). A relative path is taken from
// `workingFolder`; "." and ".." steps are taken as the path shows them, links
// are not resolved. The handle's path is the folder in the folder list's
// form; nothing is listed. A folder on a mount that does not answer within a
// second fails with ETIMEDOUT, not waited for.
Result<FolderHandle> findHandedFolder(FileSystem &fs, QByteArrayView given,
                                      const QByteArray &workingFolder);

// The line printed when the folder cannot be opened: the argument as given,
// with control characters shown as "?", so that it stays one line.
QString handedFolderErrorText(QByteArrayView given, const FsError &error);

} // namespace tarsiko
