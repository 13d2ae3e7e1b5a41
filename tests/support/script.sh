# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the script tests that drive the real program on a display of
# their own.

fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

# Waits for a condition (a command), at most $1 seconds.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.02
    done
}

# Starts Xvfb with its files in folder $1 and a screen of $2 (1024x768x24
# unless given); it names its display on fd 3 once it accepts clients. Sets
# xvfb_pid and exports DISPLAY; fails when no display came up in 30 s (the
# log is "$1/xvfb.log").
start_xvfb() {
    local dir=$1 screen=${2:-1024x768x24}
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 30 test -s "$dir/display" || return 1
    export DISPLAY=:$(cat "$dir/display")
}
