#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The About box on an X server (Xvfb, 1024x768): opened with a click on
# «About и Help», it stands centred on the screen by its outer size, frame and
# title bar included, under the openbox and xfwm4 window managers, and by its
# own size where no window manager gives it a frame. It asks for a close box
# only, and the window managers offer no maximising (xfwm4 no minimising
# either; openbox lets every dialog be minimised).
#   about_centre.test.sh PROGRAM
# The program runs with its own HOME and settings naming a temporary folder;
# the one click goes to the About button.
set -uo pipefail
exe=$1
source "$(dirname "$0")/screen_outline.sh"

for tool in Xvfb xdpyinfo xwininfo xdotool xprop openbox; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done

start_display() {
    start_xvfb "$work" || return 1
    pids+=($xvfb_pid)
}
stop_display() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do signal_children TERM "${pids[i]}"; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    pids=()
}

# The first mapped top-level window whose title is given.
window_titled() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\": (" 'index($0, t) {print $1}'); do
        [[ $(xwininfo -id "$id" 2>/dev/null) == *IsViewable* ]] && { echo "$id"; return; }
    done
}
# The window that holds it among the root's children: its frame, or itself.
outermost() {
    local w=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    for _ in $(seq 10); do
        parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ {print $4}')
        [ -z "$parent" ] || [ "$((parent))" = "$((root))" ] && break
        w=$parent
    done
    echo "$w"
}
# "x y width height" of a window on the screen.
placed() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The hints by which the box asks for a close box only: a fixed size, and
# Motif functions without minimising or maximising (nor "all"). `refused`
# names the actions the window manager must not offer it.
check_close_only() {
    local name=$1 about=$2 refused=$3
    local hints min max
    hints=$(xprop -id "$about" WM_NORMAL_HINTS)
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [ -n "$min" ] && [ "$min" = "$max" ] || fail "$name: the box's size is not fixed ($min, $max)"
    local motif functions
    motif=$(xprop -id "$about" _MOTIF_WM_HINTS)
    [[ $motif =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]] || fail "$name: no Motif hints ($motif)"
    functions=${BASH_REMATCH[2]}
    ((BASH_REMATCH[1] & 1)) || fail "$name: the Motif hints leave the functions open ($motif)"
    ((functions & (0x01 | 0x08 | 0x10))) && fail "$name: the box asks to be minimised or maximised ($motif)"
    [ -z "$refused" ] && return
    local actions
    actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "$name: the box cannot be closed ($actions)"
    local a
    for a in $refused; do
        [[ $actions != *"_NET_WM_ACTION_$a"* ]] || fail "$name: the box may be ${a,,}d ($actions)"
    done
    echo "$name: close only asked; $refused not offered"
}

# Opens the About box in a run of the program and checks where it stands.
check_about() {
    local name=$1 refused=${2:-}
    start_program QT_QPA_PLATFORM=xcb
    local main=
    for _ in $(seq 100); do
        main=$(window_titled Tarsiko)
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || fail "$name: no Tarsiko window was mapped"
    read -r mx my _ _ <<<"$(placed "$main")"
    # The middle of «About и Help» (Command4: 6960, 1920, 1935 x 375 twips).
    xdotool mousemove --sync $((mx + 529)) $((my + 141)) click 1
    local about=
    for _ in $(seq 100); do
        about=$(window_titled "About MyApp")
        [ -n "$about" ] && break
        sleep 0.1
    done
    [ -n "$about" ] || fail "$name: the About box did not open"
    local outer x y w h
    outer=$(outermost "$about")
    # Placed once, before it shows: the same from the first look on, looked
    # at all through the slide-in (a second) and a little after it.
    local first now
    first=$(placed "$outer")
    for _ in $(seq 15); do
        sleep 0.1
        now=$(placed "$outer")
        [ "$first" = "$now" ] || fail "$name: the box moved from ($first) to ($now)"
    done
    read -r x y w h <<<"$now"
    local want_x=$((512 - w / 2)) want_y=$((384 - h / 2))
    local dx=$((x - want_x)) dy=$((y - want_y))
    ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) ||
        fail "$name: the box's outer ${w}x$h stands at ($x, $y), not centred at ($want_x, $want_y)"
    echo "$name: outer ${w}x$h at ($x, $y), centred within a pixel"
    check_close_only "$name" "$about" "$refused"
    stop_program
}

start_display || skip "Xvfb could not start"
check_about "no window manager"
stop_display

start_display || skip "Xvfb could not start"
openbox >/dev/null 2>&1 &
pids+=($!)
wait_for_wm || skip "openbox could not start"
check_about openbox "MAXIMIZE_HORZ MAXIMIZE_VERT"
stop_display

if command -v xfwm4 >/dev/null; then
    start_display || skip "Xvfb could not start"
    xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
    pids+=($!)
    if wait_for_wm; then
        check_about xfwm4 "MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT"
    else
        echo "xfwm4: not checked, it did not start here: $(tail -n 1 "$work/xfwm4.log")"
    fi
    stop_display
else
    echo "xfwm4: not checked, it is not installed (Debian: xfwm4)"
fi
echo "passed"
