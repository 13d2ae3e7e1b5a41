#pragma once

#include <QString>

#include <optional>

namespace tarsiko {

// The two quick-jump folders. When the "windir" environment variable is set,
// they follow from it as the program has always done: the Desktop is windir's
// "рабочий стол" subfolder, My Documents is "Мои документы" on windir's drive
// root. A Windows-style value (C:\WINDOWS) gives C:\WINDOWS\рабочий стол and
// C:\Мои документы; a POSIX value is joined with "/" and its drive root is "/".
// Without "windir" the desktop's own Desktop and Documents folders are used
// (the XDG user folders).
//
// `windir` is the variable's value, empty optional when it is not set.
QString desktopFolder(const std::optional<QString> &windir);
QString documentsFolder(const std::optional<QString> &windir);

// The value of "windir" in this process's environment.
std::optional<QString> windirValue();

} // namespace tarsiko
