#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Every C++ file of the tree is laid out as .clang-format says.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is missing (apt-get install clang-format)"; echo "0 passed, 1 failed"; exit 1; }
# The list goes through a file: a chroot may have no /dev/fd for a pipe of
# the shell's own.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
git ls-files -- '*.cpp' '*.h' >"$list" 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h' >"$list"
mapfile -t files <"$list"
if clang-format --dry-run -Werror "${files[@]}"; then
    echo "${#files[@]} files laid out as .clang-format says"
    echo "1 passed, 0 failed"
else
    echo "run: clang-format -i \$(git ls-files '*.cpp' '*.h')"
    echo "0 passed, 1 failed"
    exit 1
fi
