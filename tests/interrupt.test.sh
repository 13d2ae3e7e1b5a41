#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Kills the real program with SIGKILL in the middle of a rename job on 100,000
# files and checks that every file is still there exactly once, under its old
# name or its new one; then starts it again and undoes the interrupted job
# with Ctrl+Z on the file list: every file back under its old name, exactly once.
#
# The job is started the way a user starts it: the program runs on a virtual
# X display (Xvfb), opens the folder remembered in its settings, and xdotool
# clicks into the template box and presses Enter there. Needs Xvfb and xdotool.
set -euo pipefail
source "$(dirname "$0")/support/script.sh"
exe=$1
count=${TARSIKO_INTERRUPT_FILES:-100000}

source "$(dirname "$0")/support/job_window.sh"
signal_children KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

[ -e "$folder/FileNameX$((count - 1)).dat" ] && fail "the job had ended before the kill; nothing was interrupted"

# Every file exactly once, under its old or its new name, its bytes intact.
result=$(cd "$folder" && find . -maxdepth 1 -mindepth 1 -printf '%f\n' | wc -l)
# Name and first line of every file (xargs may run several awk), then one
# awk over them all.
summary=$(cd "$folder" && find . -maxdepth 1 -type f -print0 |
    xargs -0 awk 'FNR == 1 { name = FILENAME; sub(/^\.\//, "", name); print name "\t" $0 }' |
    awk -F '\t' -v n="$count" '
    {
        name = $1; c = $2
        if (c !~ /^[0-9]+$/ || c >= n) { print "bad content in " name; bad++; next }
        if (seen[c]++) { print "content " c " twice"; bad++ }
        if (name == sprintf("f%06d.dat", c)) old++
        else if (name == "FileNameX" c ".dat") renamed++
        else { print "unexpected name " name " for file " c; bad++ }
    }
    END {
        for (i = 0; i < n; i++) if (!(i in seen)) { missing++; if (missing <= 5) print "file " i " lost" }
        printf "renamed=%d old=%d missing=%d bad=%d\n", renamed, old, missing, bad
    }')
echo "$summary" | tail -6
last=$(echo "$summary" | tail -1)
[ "$result" -eq "$count" ] || fail "$result entries in the folder, $count expected"
[[ $last == *" missing=0 bad=0" ]] || fail "files lost or changed"
renamed=${last#renamed=}; renamed=${renamed%% *}
[ "$renamed" -gt 0 ] && [ "$renamed" -lt "$count" ] || fail "not interrupted mid-job ($renamed renamed)"
echo "killed after $renamed of $count renames: every file present exactly once"

# The next start offers the interrupted job for undo; Ctrl+Z takes it. The
# undo works from the journal in the temporary state folder, which must name
# the temporary folder before any key is sent.
journal=$(find "$work/state/Tarsiko/jobs" -name '*.journal' 2>/dev/null | head -1)
[ -n "$journal" ] && [ -s "$journal" ] || fail "no journal was written"
grep -qF "$folder" "$journal" || fail "the journal names another folder"
start_app
wait_for 120 find_window || fail "the window did not appear again: $(cat "$work/app.log")"
# Ctrl+Z undoes a job from the file list (in a text box it undoes the typing):
# a click into the list (design place 3425,645 twips, 3255x3990: its middle
# is 336,176 pixels) gives it the focus.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" 336 176 click 1
xdotool key --clearmodifiers ctrl+z
all_back() { [ "$(cd "$folder" && find . -maxdepth 1 -name 'f*.dat' | wc -l)" -eq "$count" ]; }
wait_for 300 all_back || fail "not every file came back: $(cd "$folder" && find . -maxdepth 1 -name 'FileNameX*' | wc -l) still renamed"
kill -KILL "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
result=$(cd "$folder" && find . -maxdepth 1 -mindepth 1 -printf '%f\n' | wc -l)
[ "$result" -eq "$count" ] || fail "$result entries after the undo, $count expected"
bad=$(cd "$folder" && find . -maxdepth 1 -type f -print0 | xargs -0 awk 'FNR == 1 {
        name = FILENAME; sub(/^\.\//, "", name)
        if (name != sprintf("f%06d.dat", $0)) print name }' | head -5)
[ -z "$bad" ] || fail "after the undo, under names not their own: $bad"
echo "undone after the restart: all $count files under their old names, each once"
echo "1 passed, 0 failed"
