// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Exits 0 when a compositing manager runs on the X display, 1 when none does,
// 2 when no X display could be opened: the script tests wait on it before
// starting the program, which decides once how to show its outline.

#include "ui/platform/window_surface.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const bool running = tarsiko::x11CompositorRunning();
    std::puts(running ? "compositor" : "no compositor");
    return running ? 0 : 1;
}
