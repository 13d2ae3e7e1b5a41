#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Asks the real program to stop (SIGTERM, as the system does at a logout or a
# shutdown) in the middle of a rename job on 100,000 files: the job ends
# first, every file renamed, then the window closes and the program ends.
#
# The job is started the way a user starts it: the program runs on a virtual
# X display (Xvfb), opens the folder remembered in its settings, and xdotool
# clicks into the template box and presses Enter there. Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1
count=${TARSIKO_STOP_FILES:-100000}

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "$tool is needed (apt-get install xvfb xdotool)"; echo "0 passed, 1 failed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
    signal_children KILL "$app_pid"
    signal_children TERM "$xvfb_pid"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The files: f000000.dat ... each holding its own number, so that every file
# can be told apart by its content whatever its name.
folder=$work/files
mkdir -p "$folder"
(
    cd "$folder"
    for ((i = 0; i < count; i++)); do
        printf -v name 'f%06d.dat' "$i"
        printf '%d\n' "$i" >"$name"
    done
)

# The settings of a user who remembers that folder and lists every file.
mkdir -p "$work/config/Tarsiko"
cat >"$work/config/Tarsiko/Tarsiko.conf" <<CONF
[position]
left=0
top=0
[directory]
check=1
value=$folder
[type]
value=*
CONF

start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

start_app() {
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state HOME=$work \
        "$exe" >>"$work/app.log" 2>&1 &
    app_pid=$!
}
start_app

# The window is shown once it has loaded the folder.
find_window() { wid=$(xdotool search --onlyvisible --name '^Tarsiko$' 2>/dev/null | head -1); [ -n "$wid" ]; }
wait_for 120 find_window || fail "the window did not appear: $(cat "$work/app.log")"

# Click into the template box (design place 6960,840 twips, 1935x285: its
# middle is 528,65 pixels) and press Enter: the template "FileNameX" stands
# there, so file i becomes FileNameXi.dat.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" 528 65 click 1
xdotool key --clearmodifiers Return

started() { [ -e "$folder/FileNameX1000.dat" ]; }
if ! wait_for 120 started; then
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
    fail "the job did not start"
fi
kill -TERM "$app_pid"
stopped_at=$(cd "$folder" && find . -maxdepth 1 -name 'FileNameX*' | wc -l)
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 300 ended || fail "the program did not end after SIGTERM"
wait "$app_pid" 2>/dev/null || true
app_pid=
[ "$stopped_at" -lt "$count" ] || fail "the job had ended before the signal; nothing was stopped"

# Every file renamed, exactly once, its bytes intact.
bad=$(cd "$folder" && find . -maxdepth 1 -type f -print0 | xargs -0 awk 'FNR == 1 {
        name = FILENAME; sub(/^\.\//, "", name)
        if (name != "FileNameX" $0 ".dat") print name }' | head -5)
result=$(cd "$folder" && find . -maxdepth 1 -mindepth 1 -printf '%f\n' | wc -l)
[ "$result" -eq "$count" ] || fail "$result entries in the folder, $count expected"
[ -z "$bad" ] || fail "not renamed as the job says: $bad"
echo "stopped at $stopped_at of $count renames: the job ended first, every file renamed"
echo "1 passed, 0 failed"
