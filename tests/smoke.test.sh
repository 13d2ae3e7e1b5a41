#!/usr/bin/env bash
# Starts the real program, stops it the way the system does (SIGTERM), and
# checks that it closed cleanly and saved its settings.
set -euo pipefail
exe=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config HOME=$home QT_QPA_PLATFORM=offscreen

"$exe" & pid=$!
# Wait until the program catches SIGTERM (bit 15 of its caught-signal mask).
for _ in $(seq 200); do
    mask=$(awk '/^SigCgt/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0)
    (( (16#${mask:-0} >> 14) & 1 )) && break
    sleep 0.05
done
kill -TERM $pid
status=0
wait $pid || status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
conf=$XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf
grep -q '^\[type\]' "$conf" && grep -q '^value=\*' "$conf" || { echo "settings not saved"; cat "$conf"; exit 1; }
grep -q '^\[position\]' "$conf" || { echo "position not saved"; exit 1; }
echo "1 passed, 0 failed"
