// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The window's own program, which `tarsiko` becomes (same process, same
// arguments) whenever no terminal command is asked for.
#include "ui/window_main.h"

int main(int argc, char *argv[])
{
    return tarsiko::runWindow(argc, argv);
}
