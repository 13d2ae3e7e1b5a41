#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Starts the real program while one mount does not answer: a bindfs view of a
# temporary folder whose daemon is stopped (SIGSTOP), so that every stat or
# statfs on it waits for as long as the daemon stays stopped, as on a hung
# network share. The window must appear within the time it takes with the
# daemon running, and the program must still end at once on SIGTERM. It must
# do so too when the folder remembered in the settings lies inside that
# mount: it then opens on its working folder, as for a remembered folder that
# is not there.
#
# Needs Xvfb, xdotool, bindfs and a usable /dev/fuse; skipped (77) where any
# is missing, as in a chroot.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1

skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvfb xdotool bindfs fusermount; do
    command -v $tool >/dev/null || skip "$tool is not installed"
done
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse is not there or not usable"

work=$(mktemp -d)
xvfb_pid= app_pid= fuse_pid=
cleanup() {
    signal_children KILL "$app_pid"
    if is_child "$fuse_pid"; then
        kill -CONT "$fuse_pid" 2>/dev/null || true
        fusermount -u "$work/view" 2>/dev/null || umount -l "$work/view" 2>/dev/null || true
        signal_children TERM "$fuse_pid"
    fi
    signal_children TERM "$xvfb_pid"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/inside/sub" "$work/view" "$work/folder" "$work/working" "$work/config/Tarsiko"
# The settings name a temporary folder, never the drive's root; the program
# runs in a temporary folder too.
remember() {
    printf '[directory]\ncheck=1\nvalue=%s\n[type]\nvalue=*\n' "$1" \
        >"$work/config/Tarsiko/Tarsiko.conf"
}
remember "$work/folder"

bindfs -f "$work/inside" "$work/view" >"$work/bindfs.log" 2>&1 &
fuse_pid=$!
mounted() { [ "$(stat -f -c %T "$work/view" 2>/dev/null)" = fuseblk ] || grep -qF " $work/view " /proc/self/mountinfo; }
if ! wait_for 10 mounted; then
    fuse_pid=
    skip "bindfs could not mount here: $(cat "$work/bindfs.log")"
fi

[ -d "$work/view/sub" ] || fail "the folder inside the bindfs view is not there"

start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

find_window() { xdotool search --onlyvisible --name '^Tarsiko$' >/dev/null 2>&1; }

# Starts the program and waits at most $1 seconds for its window; `took` is
# how many milliseconds that took.
took=
start_and_time() {
    local limit=$1 start
    start=$(date +%s%N)
    (cd "$work/working" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config \
        XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data HOME=$work \
        exec "$exe" >>"$work/app.log" 2>&1) &
    app_pid=$!
    wait_for "$limit" find_window || return 1
    took=$((($(date +%s%N) - start) / 1000000))
}

# Ends the program with SIGTERM; it must be gone within 10 s, exit status 0.
stop_app() {
    kill -TERM "$app_pid"
    gone() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_for 10 gone || fail "the program did not end on SIGTERM: $1"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ $status -eq 0 ] || fail "exit status $status $1"
}

start_and_time 60 || fail "the window did not appear: $(cat "$work/app.log")"
usual=$took
stop_app "with every mount answering"

kill -STOP "$fuse_pid"
# Every thread of the daemon must have stopped before the mount is touched: a
# thread still inside its read of /dev/fuse would take the next request with
# it, and the caller would then wait for an answer that no signal can end.
all_stopped() {
    local task state
    for task in /proc/"$fuse_pid"/task/*/stat; do
        state=$(sed 's/^.*) //' "$task" 2>/dev/null | cut -d' ' -f1)
        [ "$state" = T ] || return 1
    done
}
wait_for 10 all_stopped || fail "bindfs did not stop"
# The mount really does not answer now.
if timeout 2 stat -f "$work/view" >/dev/null 2>&1; then
    fail "the stopped bindfs still answers statfs"
fi

limit_ms=$((usual + 5000))
# A sanitizer build's leak check at exit first stops every thread, and the one
# still waiting in statfs on the stopped mount cannot be stopped: the check
# would wait for ever. This start goes without it (the first one had it).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
start_and_time $(((limit_ms + 999) / 1000)) ||
    fail "no window within $limit_ms ms with one mount stopped (the usual start: $usual ms)"
stalled=$took
[ "$stalled" -le "$limit_ms" ] || fail "the window took $stalled ms with one mount stopped, $usual ms as usual"
stop_app "with one mount stopped"

# The remembered folder lies inside the stopped mount.
remember "$work/view/sub"
start_and_time $(((limit_ms + 999) / 1000)) ||
    fail "no window within $limit_ms ms with the remembered folder on the stopped mount (the usual start: $usual ms)"
inside=$took
[ "$inside" -le "$limit_ms" ] ||
    fail "the window took $inside ms with the remembered folder on the stopped mount, $usual ms as usual"
stop_app "with the remembered folder on the stopped mount"
# The window stood on the working folder, and remembered it at exit.
grep -qxF "value=$work/working" "$work/config/Tarsiko/Tarsiko.conf" ||
    fail "the window did not open on its working folder: $(cat "$work/config/Tarsiko/Tarsiko.conf")"

# A folder on the stopped mount handed over to open: the program ends at once
# with its one line, as for a folder that cannot be opened.
start=$(date +%s%N)
status=0
(cd "$work/working" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config \
    XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data HOME=$work \
    exec timeout -s KILL $(((limit_ms + 999) / 1000)) "$exe" "$work/view/sub" >"$work/handed.log" 2>&1) ||
    status=$?
handed=$((($(date +%s%N) - start) / 1000000))
[ $status -eq 2 ] || fail "exit status $status for a folder on the stopped mount: $(cat "$work/handed.log")"
grep -qF "не открывается / cannot be opened" "$work/handed.log" ||
    fail "no line for the folder on the stopped mount: $(cat "$work/handed.log")"

echo "window after $usual ms as usual, after $stalled ms with one mount stopped," \
    "after $inside ms with the remembered folder on it; ended at once each time;" \
    "a folder on it handed over: refused after $handed ms"
echo "1 passed, 0 failed"
