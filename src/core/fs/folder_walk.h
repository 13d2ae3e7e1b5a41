// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <cerrno>
#include <type_traits>

#include <dirent.h>

namespace tarsiko {

// The one walk over a folder's entries: calls visit(name, d_type), or
// visit(name, d_type, d_ino) where the visitor takes the inode too, for every
// entry but "." and "..", in the kernel's order. Returns 0, or the errno that
// stopped the reading. The folder stream is the caller's to close.
template <typename Visit> int walkEntries(DIR *dir, Visit &&visit)
{
    for (;;) {
        errno = 0; // visit may have set it; readdir only sets it on an error
        const dirent *e = ::readdir(dir);
        if (!e)
            return errno;
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if constexpr (std::is_invocable_v<Visit, const char *, unsigned char, ino_t>)
            visit(n, e->d_type, e->d_ino);
        else
            visit(n, e->d_type);
    }
}

// The same walk over the folder a path names; the errno when it cannot be
// opened.
template <typename Visit> int walkFolder(const char *folder, Visit &&visit)
{
    DIR *dir = ::opendir(folder);
    if (!dir)
        return errno;
    const int error = walkEntries(dir, visit);
    ::closedir(dir);
    return error;
}

} // namespace tarsiko
