#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The window on an X server (Xvfb): its outline with the blue frame and
# nothing painted outside it, clicks outside the outline reaching what lies
# behind and clicks inside taking the window.
#   outline_x11.test.sh PROGRAM [--xcompmgr | --xcompmgr-shadow | --picom-shadow]
# Without an option no window manager and no compositor run, so the X Shape
# mask cuts the window; --xcompmgr adds the openbox window manager and the
# xcompmgr compositor, under which the window paints only its outline on a
# translucent background. --xcompmgr-shadow runs xcompmgr with its own
# shadows (-c) and --picom-shadow the picom compositor with its shadows on
# instead: no shadow may show outside the outline.
set -uo pipefail
exe=$1
mode=${2:-}
source "$(dirname "$0")/screen_outline.sh"

need=(Xvfb xdpyinfo xwininfo xdotool import)
case $mode in
--xcompmgr | --xcompmgr-shadow) need+=(openbox xcompmgr xprop) ;;
--picom-shadow) need+=(openbox picom xprop) ;;
esac
for tool in "${need[@]}"; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done

# A display of its own, so scripts running side by side never share one.
start_xvfb "$work" || skip "Xvfb could not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
pids+=($xvfb_pid)

# The compositing manager is ready once it owns the compositing selection.
probe=${TARSIKO_COMPOSITOR_PROBE:-${TARSIKO_BUILD_DIR:-build}/tests/compositor_probe}
wait_for_compositor() {
    [ -x "$probe" ] || fail "no compositor probe at $probe"
    for _ in $(seq 100); do
        "$probe" >/dev/null 2>&1 && return 0
        kill -0 "${pids[-1]}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

expected_depth=24
compositor=()
case $mode in
--xcompmgr) compositor=(xcompmgr) ;;
--xcompmgr-shadow) compositor=(xcompmgr -c) ;;
# Without a configuration file of its own, and drawing with the X Render
# extension, the one Xvfb has.
--picom-shadow) compositor=(picom --config /dev/null --backend xrender --shadow) ;;
esac
if [ ${#compositor[@]} -gt 0 ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    wait_for_wm || skip "openbox could not start"
    "${compositor[@]}" >"$work/compositor.log" 2>&1 &
    pids+=($!)
    wait_for_compositor ||
        skip "${compositor[0]} could not start: $(tail -n 2 "$work/compositor.log" | tr '\n' ' ')"
    expected_depth=32
fi

screenshot() { import -window root "png:$1" 2>/dev/null; }

# The program's top-level window, once it is mapped.
program_window() {
    xwininfo -root -tree 2>/dev/null | awk '/"Tarsiko": \("tarsiko"/ {print $1; exit}'
}

start_program QT_QPA_PLATFORM=xcb
window=
for _ in $(seq 100); do
    window=$(program_window)
    [ -n "$window" ] && [[ $(xwininfo -id "$window" 2>/dev/null) == *IsViewable* ]] && break
    window=
    sleep 0.1
done
[ -n "$window" ] || fail "no Tarsiko window was mapped"
depth=$(xwininfo -id "$window" | awk '/Depth:/ {print $2}')
[ "$depth" = "$expected_depth" ] ||
    fail "the window has depth $depth, not $expected_depth (translucent only under a compositor)"

wait_for_outline
desktop=$(pixel 1000 740)
check_outline "$desktop"
[[ $mode == *-shadow ]] && check_no_shadow "$desktop"

# Which window the pointer is over, as the server routes a click.
window_under() {
    xdotool mousemove --sync "$1" "$2" >/dev/null 2>&1
    xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p'
}
# The window and the frames a window manager put round it.
mine=" $((window)) "
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
w=$window
for _ in $(seq 10); do
    w=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ {print $4}')
    [ -z "$w" ] || [ "$((w))" = "$((root))" ] && break
    mine+="$((w)) "
done
for p in "${outside_points[@]}"; do
    read -r x y <<<"$p"
    under=$(window_under $((ox + x)) $((oy + y)))
    [[ $mine != *" $under "* ]] || fail "a click outside the outline at ($x, $y) would reach the window"
done
for p in "${inside_points[@]}" "${frame_points[@]}"; do
    read -r x y <<<"$p"
    under=$(window_under $((ox + x)) $((oy + y)))
    [[ $mine == *" $under "* ]] || fail "a click inside the outline at ($x, $y) would pass the window (it is over $under)"
done
echo "input: clicks outside pass, clicks inside are the window's"

stop_program
[ -n "$(stored_position)" ] || fail "no position stored"
echo "passed"
