# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the scripts that start an X server of their own (Xvfb).

source "$(dirname "${BASH_SOURCE[0]}")/children.sh"

# Starts Xvfb with its log in folder $1 and a screen of $2 (1024x768x24
# unless given). Sets xvfb_pid and exports DISPLAY; returns 1 when no display
# of its own came up (the last log is "$1/xvfb.log").
#
# Other servers start and end beside it: other tests' Xvfb, a Wayland
# compositor's XWayland. A server that picks its own number (-displayfd)
# takes no lock file, so the script picks one, far above the numbers
# compositors begin with, and the display counts as this script's only once
# this Xvfb answers on it and holds its lock file; otherwise another number
# is tried. The server is never reset: by default it resets each time its
# last client leaves (the probe here, a short xdotool), and a client that
# comes meanwhile, the program or a window manager, is turned away.
start_xvfb() {
    local dir=$1 screen=${2:-1024x768x24} attempt number
    for attempt in $(seq 10); do
        number=$((100 + RANDOM % 900))
        # A number some server holds, or held and left its socket behind.
        if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
        Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
        xvfb_pid=$!
        if DISPLAY=:$number xvfb_answers && xvfb_holds "$number"; then
            export DISPLAY=:$number
            return 0
        fi
        signal_children TERM "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    return 1
}

# This Xvfb still runs and display $1's lock file names it.
xvfb_holds() {
    kill -0 "$xvfb_pid" 2>/dev/null &&
        [ "$(tr -dc 0-9 <"/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb_pid" ]
}

# The server on $DISPLAY takes a client within 30 s, while this Xvfb runs.
xvfb_answers() {
    local probe=(xdpyinfo)
    command -v xdpyinfo >/dev/null || probe=(xdotool getdisplaygeometry)
    for _ in $(seq 300); do
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        "${probe[@]}" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
