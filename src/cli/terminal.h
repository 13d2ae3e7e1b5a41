// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "cli/arguments.h"

namespace tarsiko {

class FileSystem;

// The terminal front end: runs one command (`tarsiko rename ...`, undo,
// redo, history) over the core alone, without a window or a display, and
// returns the exit status: 0 done, 1 some files kept their names or nothing
// to undo, 2 a wrong call or a folder that cannot be opened, 130 stopped by
// Ctrl+C after the rename under way. It never reads or writes the window's
// settings; the journals are the window's own.
int runTerminal(int argc, char *argv[]);
int runTerminal(FileSystem &fs, const QByteArrayList &arguments);

} // namespace tarsiko
