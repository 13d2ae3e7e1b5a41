// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The program: picks the front end. A terminal command (its exact word
// first: "rename", "undo", "redo", "history") runs here over the core alone,
// with no window, no display and none of the window's settings. Anything
// else (help and the version included) is the window's: this
// process becomes the window's program, with the same arguments, so that a
// terminal command never loads the window's libraries ("./undo" is a folder
// for the window).
#include "cli/terminal.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Where this program was started from: what the kernel says, else (where
// there is no /proc, as in a build chroot) what argv[0] names, found on PATH
// as the shell found it when it has no slash.
QByteArray selfPath(const char *argv0)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0)
        return QByteArray(self, n);
    QByteArray found(argv0 ? argv0 : "");
    if (!found.isEmpty() && !found.contains('/')) {
        const char *path = std::getenv("PATH");
        const QByteArray name = found;
        found.clear();
        for (const QByteArray &dir : QByteArray(path ? path : "").split(':')) {
            const QByteArray candidate = (dir.isEmpty() ? QByteArray(".") : dir) + '/' + name;
            if (::access(candidate.constData(), X_OK) == 0) {
                found = candidate;
                break;
            }
        }
    }
    // A link to the program (in ~/bin, say) leads to where it really is.
    char real[PATH_MAX];
    if (!found.isEmpty() && ::realpath(found.constData(), real))
        return QByteArray(real);
    return found;
}

// The window's program: beside this one in the build, else in its private
// folder of the installed tree.
QByteArray windowProgram(const char *argv0)
{
    const QByteArray exe = selfPath(argv0);
    if (!exe.contains('/'))
        return TARSIKO_WINDOW_INSTALLED;
    const QByteArray dir = exe.left(exe.lastIndexOf('/'));
    const QByteArray beside = dir + "/tarsiko-window";
    if (::access(beside.constData(), X_OK) == 0)
        return beside;
    const QByteArray installed = dir + "/" TARSIKO_WINDOW_FROM_BIN "/tarsiko-window";
    if (::access(installed.constData(), X_OK) == 0)
        return installed;
    return TARSIKO_WINDOW_INSTALLED;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && tarsiko::isTerminalCommand(argv[1]))
        return tarsiko::runTerminal(argc, argv);

    const QByteArray window = windowProgram(argv[0]);
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "tarsiko: %s: %s\n", window.constData(), std::strerror(errno));
    return 127;
}
