# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the scripts that start a rename job in the real program as a
# user does, after support/script.sh, with $exe the program and $count the
# number of files: makes the files f000000.dat ... (each holding its own
# number) in $work/files, settings that remember that folder, a virtual X
# display and the program on it ($app_pid), then clicks into the template box
# and presses Enter there, and returns once the job has renamed a thousand
# files. Needs Xvfb and xdotool.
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
