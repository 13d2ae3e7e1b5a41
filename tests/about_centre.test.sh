#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The About box on an X server (Xvfb, 1024x768): opened with a click on
# «About и Help», it stands centred on the screen by its outer size, under
# the openbox and xfwm4 window managers and where none runs. It asks for no
# frame and gets none, and draws its own title strip: on the screen the strip
# shows the caption at its left and one close box at its right, and nothing
# between them where other title bars put their minimise and maximise
# buttons. A drag on the strip moves the box; its close box closes it.
#   about_centre.test.sh PROGRAM
# The program runs with its own HOME and settings naming a temporary folder;
# the clicks go to the About button and to the box's own title strip.
set -uo pipefail
exe=$1
source "$(dirname "$0")/screen_outline.sh"
source "$(dirname "$0")/support/about_strip.sh"

for tool in Xvfb xdpyinfo xwininfo xdotool xprop import openbox; do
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

# The hints of a window that wants no frame: a fixed size, Motif decorations
# none, a dialog of the program (WM_TRANSIENT_FOR set); and the window manager put
# none round it (no frame extents, or all 0), nor offers to maximise it.
check_no_frame() {
    local name=$1 about=$2
    local hints min max
    hints=$(xprop -id "$about" WM_NORMAL_HINTS)
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [ -n "$min" ] && [ "$min" = "$max" ] || fail "$name: the box's size is not fixed ($min, $max)"
    local motif
    motif=$(xprop -id "$about" _MOTIF_WM_HINTS)
    [[ $motif =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]] || fail "$name: no Motif hints ($motif)"
    ((BASH_REMATCH[1] & 2)) && ((BASH_REMATCH[3] == 0)) ||
        fail "$name: the box asks for decorations ($motif)"
    [[ $(xprop -id "$about" _NET_WM_WINDOW_TYPE) == *_NET_WM_WINDOW_TYPE_DIALOG* ]] ||
        fail "$name: the box is no dialog ($(xprop -id "$about" _NET_WM_WINDOW_TYPE))"
    [[ $(xprop -id "$about" WM_TRANSIENT_FOR) == *"window id"* ]] ||
        fail "$name: the box is transient for no window"
    local extents
    extents=$(xprop -id "$about" _NET_FRAME_EXTENTS)
    if [[ $extents == *=* ]]; then
        [[ ${extents#*= } == "0, 0, 0, 0" ]] || fail "$name: the window manager framed the box ($extents)"
    fi
    local actions
    actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
    if [[ $actions == *=* ]]; then
        [[ $actions != *_NET_WM_ACTION_MAXIMIZE* ]] || fail "$name: the box may be maximised ($actions)"
    fi
    echo "$name: no frame asked, none given (${extents:-no extents})"
}

# The box's title strip on the screen, the box's top-left at x, y and its
# width w: the caption at the left, one cross in the close box at the right,
# and the strip's plain face between them. Looked at until the slide-in has
# surely ended (at most 5 s).
check_strip() {
    local name=$1 x=$2 y=$3 w=$4
    local shot=$work/strip.png report=
    for _ in $(seq 20); do
        import -window root "$shot" 2>/dev/null || fail "$name: no screenshot"
        report=$(strip_report "$shot" "$x" "$y" "$w") && break
        sleep 0.25
    done
    [[ $report == ok* ]] || fail "$name: the title strip is not as drawn: $report"
    cp "$shot" "$work/strip-$name.png"
    echo "$name: strip $report"
}

# Opens the About box in a run of the program and checks where it stands,
# its hints, its strip on the screen, a drag on the strip and its close box.
check_about() {
    local name=$1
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
    # No frame: the outer window is the box itself, title strip included.
    [ "$(placed "$about")" = "$now" ] || fail "$name: the box ($(placed "$about")) stands in a frame ($now)"
    ((w == 497 && h == 367 + strip_h)) || fail "$name: the box is ${w}x$h, not 497x$((367 + strip_h))"
    local want_x=$((512 - w / 2)) want_y=$((384 - h / 2))
    local dx=$((x - want_x)) dy=$((y - want_y))
    ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) ||
        fail "$name: the box's outer ${w}x$h stands at ($x, $y), not centred at ($want_x, $want_y)"
    echo "$name: outer ${w}x$h at ($x, $y), centred within a pixel"
    check_no_frame "$name" "$about"
    check_strip "$name" "$x" "$y" "$w"

    # A click on the strip leaves the box open; a drag on it moves the box
    # with the pointer (the window manager's move lags by the few pixels the
    # pointer goes before a drag starts).
    xdotool mousemove --sync $((x + 200)) $((y + 12)) click 1
    sleep 0.3
    [ -n "$(window_titled "About MyApp")" ] || fail "$name: a click on the strip closed the box"
    xdotool mousedown 1
    local step
    for step in 5 10 20 30 40 50 60; do
        xdotool mousemove --sync $((x + 200 + step)) $((y + 12 + step / 2))
        sleep 0.05
    done
    xdotool mouseup 1
    local nx ny moved=
    for _ in $(seq 20); do
        read -r nx ny _ _ <<<"$(placed "$(outermost "$about")")"
        ((nx - x >= 45 && nx - x <= 60 && ny - y >= 20 && ny - y <= 30)) && { moved=1; break; }
        sleep 0.1
    done
    [ -n "$moved" ] || fail "$name: a drag of (60, 30) on the strip moved the box from ($x, $y) to ($nx, $ny)"
    echo "$name: dragged by the strip from ($x, $y) to ($nx, $ny)"

    # The close box closes it, after the slide-out.
    xdotool mousemove --sync $((nx + w - close_w / 2)) $((ny + strip_h / 2)) click 1
    local gone=
    for _ in $(seq 50); do
        [ -z "$(window_titled "About MyApp")" ] && { gone=1; break; }
        sleep 0.1
    done
    [ -n "$gone" ] || fail "$name: the close box did not close the box"
    echo "$name: closed by its close box"
    stop_program
}

start_display || skip "Xvfb could not start"
check_about "no window manager"
stop_display

start_display || skip "Xvfb could not start"
openbox >/dev/null 2>&1 &
pids+=($!)
wait_for_wm || skip "openbox could not start"
check_about openbox
stop_display

if command -v xfwm4 >/dev/null; then
    # xfwm4 reads its settings through a session bus: one of its own here,
    # and its own settings folder, so that nothing of the user's is read or
    # written.
    command -v dbus-daemon >/dev/null || fail "xfwm4 is installed, but dbus-daemon is missing (Debian: dbus)"
    start_display || skip "Xvfb could not start"
    bus=$work/bus
    rm -f "$bus"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" >"$work/dbus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -S "$bus" ] && break
        sleep 0.1
    done
    [ -S "$bus" ] || fail "the session bus for xfwm4 did not start: $(tail -n 1 "$work/dbus.log")"
    mkdir -p "$work/xfwm4-home"
    env HOME="$work/xfwm4-home" XDG_CONFIG_HOME="$work/xfwm4-home/.config" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$bus" NO_AT_BRIDGE=1 \
        xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
    pids+=($!)
    wait_for_wm || fail "xfwm4 did not start: $(tail -n 1 "$work/xfwm4.log")"
    check_about xfwm4
    stop_display
else
    echo "xfwm4: not checked, it is not installed (Debian: xfwm4)"
fi
echo "passed"
