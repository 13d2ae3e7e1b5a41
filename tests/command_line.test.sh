#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
#
# Runs the real program with the arguments people type and checks the exit
# status and what it prints: help and the version, an unknown option, Qt's own
# options, and a start without any display.
set -uo pipefail
exe=$1
passed=0 failed=0

# A private home whose settings name a private folder, in case a run that
# should have ended opens the window after all.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/Tarsiko" "$home/folder"
printf '[directory]\nvalue=%s\ncheck=1\n' "$home/folder" >"$home/config/Tarsiko/Tarsiko.conf"
export HOME=$home XDG_CONFIG_HOME=$home/config

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${TARSIKO_BUILD_DIR:-.}/CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || version='[0-9]+\.[0-9]+\.[0-9]+'

# check NAME STATUS STDOUT-REGEX STDERR-REGEX -- COMMAND...
# An empty regex demands empty output (Qt's note about XDG_RUNTIME_DIR aside).
check() {
    local name=$1 want=$2 out_re=$3 err_re=$4
    shift 5
    local out err status
    out=$(timeout 30 "$@" 2>"$home/stderr") && status=0 || status=$?
    err=$(grep -v 'XDG_RUNTIME_DIR' "$home/stderr")
    local why=
    if [ "$status" != "$want" ]; then
        why="exit status $status, wanted $want"
    elif [ -z "$out_re" ] && [ -n "$out" ]; then
        why="unexpected output: $out"
    elif [ -n "$out_re" ] && ! grep -Eq -- "$out_re" <<<"$out"; then
        why="output lacks /$out_re/: $out"
    elif [ -z "$err_re" ] && [ -n "$err" ]; then
        why="unexpected error output: $err"
    elif [ -n "$err_re" ] && ! grep -Eq -- "$err_re" <<<"$err"; then
        why="error output lacks /$err_re/: $err"
    fi
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

usage='^Usage: tarsiko'
no_display='^tarsiko: no display found; set DISPLAY or WAYLAND_DISPLAY'
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM)
offscreen=(env QT_QPA_PLATFORM=offscreen)

check "--help" 0 "$usage" "" -- "${offscreen[@]}" "$exe" --help
check "--help in Russian too" 0 '^Использование: tarsiko' "" -- "${offscreen[@]}" "$exe" -h
check "--version" 0 "^tarsiko $version\$" "" -- "${offscreen[@]}" "$exe" --version
check "unknown option" 2 "" "unknown option '--bogus'" -- "${offscreen[@]}" "$exe" --bogus
check "unknown option shows the usage" 2 "" "$usage" -- "${offscreen[@]}" "$exe" --bogus
check "a folder argument is refused" 2 "" "unexpected argument '/tmp'" -- "${offscreen[@]}" "$exe" /tmp
# Qt takes its own options out first, so the error names the unknown one.
check "Qt's options pass" 2 "" "unknown option '--bogus'" \
    -- "${offscreen[@]}" "$exe" -style Fusion -reverse -qwindowtitle T --bogus
check "no display at all" 1 "" "$no_display" -- "${bare[@]}" "$exe"
check "no display, X11 asked for" 1 "" "$no_display" -- "${bare[@]}" QT_QPA_PLATFORM=xcb "$exe"
check "no display, -platform wayland" 1 "" "$no_display" -- "${bare[@]}" "$exe" -platform wayland
check "no display, help still helps" 0 "$usage" "" -- "${bare[@]}" "$exe" --help
check "no display, version still answers" 0 "^tarsiko " "" -- "${bare[@]}" "$exe" --version
# Past the display check, so the unknown option is the one complaint.
check "no display, -platform offscreen needs none" 2 "" "unknown option '--bogus'" \
    -- "${bare[@]}" "$exe" -platform offscreen --bogus

# The no-display message is one line and nothing else.
lines=$("${bare[@]}" "$exe" 2>&1 >/dev/null | wc -l)
if [ "$lines" = 1 ]; then passed=$((passed + 1)); else echo "FAIL: no-display message is $lines lines"; failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
