// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarsiko {

// The two quick-jump folders. When the "windir" environment variable is set,
// they follow from it as the program has always done: the Desktop is windir's
// "рабочий стол" subfolder, My Documents is "Мои документы" on windir's drive
// root. A Windows-style value (C:\WINDOWS) gives C:\WINDOWS\рабочий стол and
// C:\Мои документы; a POSIX value is joined with "/" and its drive root is the
// mount folder of the volume that holds it. Without "windir" the desktop's
// own Desktop and Documents folders are used (the XDG user folders).
//
// `windir` is the variable's value, empty optional when it is not set.
// `driveRootOf` gives the mount folder of the volume that holds a path; by
// default the machine's own volumes are asked.
using DriveRootOf = std::function<QString(const QString &path)>;
QString desktopFolder(const std::optional<QString> &windir);
QString documentsFolder(const std::optional<QString> &windir, const DriveRootOf &driveRootOf = {});

// The value of "windir" in this process's environment.
std::optional<QString> windirValue();

} // namespace tarsiko
