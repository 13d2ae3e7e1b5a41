#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The layers are folders: nothing under src/core includes a header of
# src/ui or src/cli, src/cli includes nothing of src/ui, no widget and no
# display, and main.cpp alone stands outside them. (A widget header in core
# already fails to build, since tarsiko_core does not link Qt Widgets.)
set -euo pipefail
src=$1
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ui/' "$src/core" || true)
if [ -n "$bad" ]; then
    echo "core includes ui:"
    echo "$bad"
    echo "0 passed, 1 failed"
    exit 1
fi
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"cli/' "$src/core" || true)
if [ -n "$bad" ]; then
    echo "core includes cli:"
    echo "$bad"
    echo "0 passed, 1 failed"
    exit 1
fi
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("ui/|<Qt(Widgets|Gui)|<Q(Gui)?Application|<QWidget)' "$src/cli" || true)
if [ -n "$bad" ]; then
    echo "cli includes the window or the display:"
    echo "$bad"
    echo "0 passed, 1 failed"
    exit 1
fi
bad=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("ui/|<QApplication|<QGuiApplication|<QWidget)' "$src/main.cpp" || true)
if [ -n "$bad" ]; then
    echo "main.cpp, which runs the terminal commands, includes the window:"
    echo "$bad"
    echo "0 passed, 1 failed"
    exit 1
fi
stray=$(cd "$src" && find . -maxdepth 1 -type f ! -name main.cpp ! -name CMakeLists.txt -printf '%f\n')
if [ -n "$stray" ]; then
    echo "sources outside core/, ui/ and cli/: $stray"
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
