// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

namespace tarsiko {

// Qt looks into the user's runtime folder while it starts, and where
// XDG_RUNTIME_DIR is not set (su, sudo, a bare ssh session) it says so on
// standard error and takes the folder it makes in the temporary folder
// ("runtime-" and the user's name). Called before the application object,
// this makes that same folder (mode 0700) and names it in XDG_RUNTIME_DIR,
// so Qt starts quietly; a folder already there is taken only when it is a
// real folder of this user's that no one else may enter. Nothing changes
// where XDG_RUNTIME_DIR is set, or where no such folder can be had: Qt then
// says what it says.
void providePrivateRuntimeFolder();

} // namespace tarsiko
