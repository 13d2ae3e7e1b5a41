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
#include <cstring>
#include <unistd.h>

namespace {

// The window's program: beside this one in the build, else in its private
// folder of the installed tree.
QByteArray windowProgram()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return TARSIKO_WINDOW_INSTALLED;
    const QByteArray exe(self, n);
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

    const QByteArray window = windowProgram();
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "tarsiko: %s: %s\n", window.constData(), std::strerror(errno));
    return 127;
}
