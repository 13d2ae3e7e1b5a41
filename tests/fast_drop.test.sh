#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# A folder dragged by a real X drag (XDND) from another program, along a fast
# path: it enters the window over the «Выход» button, which takes no drop,
# and jumps straight onto the file list, where it is dropped. The drop is
# taken and the folder opens (the window, closed by its «Выход» button,
# remembers it). A slower path, in at the window's edge, is taken too. Needs
# Xvfb and xdotool; the drag source is built with the tests.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1
drag=${TARSIKO_XDND_SOURCE:-}

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is needed (apt-get install xvfb xdotool)"; exit 77; }
done
[ -x "$drag" ] || { echo "SKIP: the drag source was not built (libxcb is needed)"; exit 77; }

work=$(mktemp -d)
xvfb_pid= pid=
cleanup() {
    [ -n "$pid" ] && signal_children KILL "$pid"
    signal_children TERM "$xvfb_pid"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mkdir -p "$work/start" "$work/dropped here" "$work/config/Tarsiko"
touch "$work/start/a.txt" "$work/dropped here/b.txt"

# The place of a control, in pixels of the window (15 twips to a pixel).
exit_button="528,180" file_list="336,176" edge="599,180"

passed=0
run() { # name, points...
    local name=$1; shift
    cat >"$work/config/Tarsiko/Tarsiko.conf" <<CONF
[position]
left=0
top=0
[directory]
check=1
value=$work/start
CONF
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state \
        XDG_RUNTIME_DIR=$work/runtime HOME=$work "$exe" >"$work/app.log" 2>&1 &
    pid=$!
    find_window() { wid=$(xdotool search --onlyvisible --name '^Tarsiko$' 2>/dev/null | head -1); [ -n "$wid" ]; }
    wait_for 60 find_window || fail "$name: no window appeared: $(cat "$work/app.log")"
    local uri="file://$work/dropped%20here"
    "$drag" "$wid" "$uri" "$@" >"$work/drag.log" 2>&1 ||
        fail "$name: the drop was not taken: $(tr '\n' ';' <"$work/drag.log")"
    # The folder opens once the drop has ended; the window then closes by
    # its «Выход» button and keeps the folder it shows.
    opened() { grep -qxF "value=$work/dropped here" "$work/config/Tarsiko/Tarsiko.conf"; }
    xdotool mousemove --window "$wid" ${exit_button/,/ } click 1
    wait_for 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "$name: the window did not close"
    wait "$pid" 2>/dev/null || true
    pid=
    opened || fail "$name: the dropped folder did not open: $(grep '^value' "$work/config/Tarsiko/Tarsiko.conf") ($(tr '\n' ';' <"$work/drag.log"))"
    echo "ok: $name ($(tail -2 "$work/drag.log" | head -1))"
    passed=$((passed + 1))
}

run "fast: in over «Выход», then straight onto the file list" "$exit_button" "$file_list"
run "slow: in at the edge, over «Выход», then across to the file list" \
    "$edge" "$exit_button" 460,180 400,176 "$file_list"
echo "$passed passed, 0 failed"
