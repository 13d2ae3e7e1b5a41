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

source "$(dirname "$0")/support/job_window.sh"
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
