// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

class Form1;

namespace tarsiko {

// Gives every control of the main window a Russian name for screen readers.
void setAccessibleNames(Form1 &w);

// Has a screen reader speak the status and summary lines as they now stand:
// called when a piece of work has ended and the lines show its result.
void announceResult(Form1 &w);

} // namespace tarsiko
