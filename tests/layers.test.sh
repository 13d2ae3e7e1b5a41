#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The layers are folders: nothing under src/core includes a header of
# src/ui or src/cli, src/cli includes nothing of src/ui, no widget and no
# display, and main.cpp alone stands outside them. (A widget header in core
# already fails to build, since tarsiko_core does not link Qt Widgets.)
set -euo pipefail
src=$1
# Fails the check when `found` (what a search printed) is not empty.
refuse() {
    local what=$1 found=$2
    [ -z "$found" ] && return 0
    echo "$what"
    echo "$found"
    echo "0 passed, 1 failed"
    exit 1
}
refuse "core includes ui:" "$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ui/' "$src/core" || true)"
refuse "core includes cli:" "$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"cli/' "$src/core" || true)"
refuse "cli includes the window or the display:" "$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("ui/|<Qt(Widgets|Gui)|<Q(Gui)?Application|<QWidget)' "$src/cli" || true)"
refuse "main.cpp, which runs the terminal commands, includes the window:" "$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("ui/|<QApplication|<QGuiApplication|<QWidget)' "$src/main.cpp" || true)"
refuse "sources outside core/, ui/ and cli/:" \
    "$(cd "$src" && find . -maxdepth 1 -type f ! -name main.cpp ! -name CMakeLists.txt -printf '%f\n')"
echo "1 passed, 0 failed"
