#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The window on a Wayland compositor (weston, headless): only its outline is
# painted, with the blue frame, and the compositor's background shows in the
# cut-away parts. A Wayland window cannot learn where it stands, so the
# position stored by an earlier session survives the run unchanged.
#   outline_wayland.test.sh PROGRAM [--xwayland]
# With --xwayland the program runs as an X11 client of weston's XWayland.
set -uo pipefail
exe=$1
xwayland=
[ "${2:-}" = --xwayland ] && xwayland=1
source "$(dirname "$0")/screen_outline.sh"
source "$(dirname "$0")/support/weston.sh"

command -v weston >/dev/null || skip "weston is missing (Debian: weston)"
command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is missing (Debian: weston)"
if [ -n "$xwayland" ]; then
    command -v Xwayland >/dev/null || skip "Xwayland is missing (Debian: xwayland)"
fi

extra=()
[ -n "$xwayland" ] && extra+=(--xwayland)
start_weston tarsiko-test "${extra[@]}" ||
    skip "weston could not start: $(tail -n 3 "$work/weston.log" 2>/dev/null | tr '\n' ' ')"

before=$(stored_position)
if [ -n "$xwayland" ]; then
    display=
    for _ in $(seq 100); do
        display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | tail -n 1)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || skip "weston's XWayland did not start"
    start_program DISPLAY="$display" QT_QPA_PLATFORM=xcb
else
    start_program QT_QPA_PLATFORM=wayland
fi
wait_for_outline
if [ -n "$xwayland" ]; then
    # weston shades every X11 window's whole rectangle: the cut-away parts
    # show the background darkened, not the window.
    check_outline "255 0 255" near
else
    check_outline "255 0 255"
fi
stop_program

after=$(stored_position)
if [ -z "$xwayland" ]; then
    [ "$after" = "$before" ] || fail "the stored position changed from '$before' to '$after'"
    echo "position: kept as stored ($after)"
else
    [ -n "$after" ] || fail "no position stored"
fi
echo "passed"
