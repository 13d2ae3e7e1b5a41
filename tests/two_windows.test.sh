#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Two real program instances side by side, each with its own folder: a job
# in each, Ctrl+Z in each (only the folder on show comes back), one of them
# killed after a job (its job is left in the folder's history, for any window
# that shows the folder). Then two instances on one folder, a job in each and
# Ctrl+Z in each, the earlier job's window first: both jobs undone, the
# newest first, whichever window asks. Every folder's names and contents
# are checked after every step. Only temporary folders are ever shown: home,
# settings and state folders are temporary too. Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is needed (apt-get install xvfb xdotool)"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid= pids=()
cleanup() {
    signal_children KILL "${pids[@]}"
    signal_children TERM "$xvfb_pid"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Names and contents of a folder, in one line.
inventory() {
    local f out=
    for f in "$1"/*; do out+="$(basename "$f")=$(cat "$f") "; done
    echo "${out% }"
}
original() { echo "a.txt=$1a b.txt=$1b c.txt=$1c"; }
renamed() { echo "FileNameX0.txt=$1a FileNameX1.txt=$1b FileNameX2.txt=$1c"; }
as_expected() { [ "$(inventory "$work/A")" = "$want_a" ] && [ "$(inventory "$work/B")" = "$want_b" ]; }
expect() { # folder A, folder B
    want_a=$1 want_b=$2
    wait_for 30 as_expected ||
        fail "$step: A is «$(inventory "$work/A")», B is «$(inventory "$work/B")»; expected «$1» and «$2»"
    echo "ok: $step"
}

for d in A B C; do
    mkdir -p "$work/$d"
    for f in a b c; do printf '%s%s' "$d" "$f" >"$work/$d/$f.txt"; done
done

# The settings the next instance starts with: its folder, and its place on
# the screen in twips (15 to a pixel), side by side.
settings() {
    mkdir -p "$work/config/Tarsiko"
    cat >"$work/config/Tarsiko/Tarsiko.conf" <<CONF
[position]
left=$2
top=0
[directory]
check=1
value=$1
[type]
value=txt
CONF
}

start_xvfb "$work" 1280x800x24 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

windows() { xdotool search --onlyvisible --name '^Tarsiko$' 2>/dev/null | sort || true; }
# Starts an instance on folder $1 at left $2 twips; its window id in $wid.
start() {
    local before
    before=$(windows)
    settings "$1" "$2"
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state \
        XDG_DATA_HOME=$work/data HOME=$work "$exe" >>"$work/app.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # A window not there before (files, not /dev/fd: a chroot may have none).
    echo "$before" >"$work/before"
    new_window() { windows >"$work/now"; wid=$(comm -13 "$work/before" "$work/now" | head -1); [ -n "$wid" ]; }
    wait_for 60 new_window || fail "no window appeared: $(cat "$work/app.log") (Xvfb $(is_child "$xvfb_pid" && echo running || echo ended))"
}
# A click at a place of the window, then keys, with the window focused.
# The template box's middle is at 528,65 pixels, the file list's at 336,176.
press() {
    local w=$1 x=$2 y=$3; shift 3
    xdotool windowfocus "$w" 2>/dev/null || true
    xdotool mousemove --window "$w" "$x" "$y" click 1
    xdotool key --clearmodifiers "$@"
}

start "$work/A" 0; w1=$wid; p1=$pid
step="start on A"; expect "$(original A)" "$(original B)"
press "$w1" 528 65 Return
step="job in window 1"; expect "$(renamed A)" "$(original B)"

start "$work/B" 9600; w2=$wid
press "$w2" 528 65 Return
step="job in window 2"; expect "$(renamed A)" "$(renamed B)"

press "$w1" 336 176 ctrl+z
step="Ctrl+Z in window 1: its own job"; expect "$(original A)" "$(renamed B)"

press "$w2" 336 176 ctrl+z
step="Ctrl+Z in window 2: its own job"; expect "$(original A)" "$(original B)"

press "$w1" 528 65 Return
step="another job in window 1"; expect "$(renamed A)" "$(original B)"
kill -KILL "$p1"
wait "$p1" 2>/dev/null || true

# Window 2 still runs: Ctrl+Z there walks back B's history, never A's. Its
# Ctrl+Z is followed by a job there, which shows the key has been handled.
press "$w2" 336 176 ctrl+z
press "$w2" 528 65 Return
step="window 1 killed; Ctrl+Z in window 2 leaves A"; expect "$(renamed A)" "$(renamed B)"

# A window started later on A takes the job no one holds.
start "$work/A" 0; w3=$wid
press "$w3" 336 176 ctrl+z
step="a later window on A undoes the killed window's job"; expect "$(original A)" "$(renamed B)"

press "$w2" 336 176 ctrl+z
step="Ctrl+Z in window 2: its second job"; expect "$(original A)" "$(original B)"
# Two windows on one folder, one chain.
in_c() { [ "$(inventory "$work/C")" = "$want_c" ]; }
expect_c() {
    want_c=$1
    wait_for 30 in_c || fail "$step: C is «$(inventory "$work/C")», expected «$1»"
    echo "ok: $step"
}
start "$work/C" 0; w4=$wid
start "$work/C" 9600; w5=$wid
press "$w4" 528 65 Return
step="job in window 4 on C"; expect_c "$(renamed C)"
# Brought to the front, window 5 lists the new names; its job renames them.
press "$w5" 528 65 ctrl+a Y Return
step="job in window 5 on C"; expect_c "Y0.txt=Ca Y1.txt=Cb Y2.txt=Cc"
press "$w4" 336 176 ctrl+z
step="Ctrl+Z in window 4: the newest job of C, window 5's"; expect_c "$(renamed C)"
press "$w5" 336 176 ctrl+z
step="Ctrl+Z in window 5: window 4's job"; expect_c "$(original C)"
press "$w5" 336 176 ctrl+shift+z
step="Ctrl+Shift+Z in window 5: window 4's job again"; expect_c "$(renamed C)"
echo "1 passed, 0 failed"
