// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

namespace tarsiko {

// Large blocks of memory (a mebibyte and more: the lists of a folder of a
// million names, a job's plan) are taken from the system each on its own and
// given back as soon as they are freed. The C library's own choice grows
// with the largest block freed, and then keeps the memory of every block
// below that after it is freed: after one job over a million files, the
// reading of the folder that follows kept some sixty megabytes no longer
// used, and the program's peak grew by as much. Called once, at the start.
void returnLargeBlocksToSystem();

} // namespace tarsiko
