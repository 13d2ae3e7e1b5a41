// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/process/memory.h"

#include <cstdlib> // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarsiko {

void returnLargeBlocksToSystem()
{
#if defined(__GLIBC__)
    // A fixed threshold also turns off the library's own growing one.
    (void)::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace tarsiko
