// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

namespace tarsiko {

// The window's front end: the arguments read (Qt's own among them), the
// folder handed over found, the main window loaded and shown, and its event
// loop run; returns the exit status.
int runWindow(int argc, char *argv[]);

} // namespace tarsiko
