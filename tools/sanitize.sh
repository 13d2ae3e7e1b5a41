#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (the TARSIKO_SANITIZE option) and runs the whole test suite under them.
#
#   tools/sanitize.sh [ctest arguments...]
#
# The build goes to $SANITIZE_BUILD_DIR (build-sanitize/ by default). Leaks
# inside the system's own libraries (fontconfig, the Qt platform plugins) are
# suppressed by tools/lsan.supp; any other report fails the test that made it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=${JOBS:-8}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSIKO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@"
