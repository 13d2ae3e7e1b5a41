#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Starts the real program, stops it each way the system does (SIGTERM, SIGINT,
# SIGHUP), and checks that it closed cleanly and saved its settings every time.
set -euo pipefail
exe=$1
passed=0 failed=0

# Stops one run of the program with the signal and checks what it left.
run_with() {
    local sig=$1 bit=$2
    local home
    home=$(mktemp -d)
    export XDG_CONFIG_HOME=$home/config HOME=$home QT_QPA_PLATFORM=offscreen

    "$exe" & local pid=$!
    # Wait until the program catches the signal (its bit in the caught-signal
    # mask), so the signal does not meet the default action.
    for _ in $(seq 200); do
        local mask
        mask=$(awk '/^SigCgt/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0)
        (( (16#${mask:-0} >> (bit - 1)) & 1 )) && break
        sleep 0.05
    done
    kill -"$sig" $pid
    local status=0
    wait $pid || status=$?
    local conf=$XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf
    local why=
    if [ $status -ne 0 ]; then
        why="exit status $status"
    elif ! { grep -q '^\[type\]' "$conf" && grep -q '^value=\*' "$conf"; } 2>/dev/null; then
        why="settings not saved"
    elif ! grep -q '^\[position\]' "$conf"; then
        why="position not saved"
    fi
    if [ -n "$why" ]; then
        echo "SIG$sig: $why"
        [ -f "$conf" ] && cat "$conf"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    rm -rf "$home"
}

run_with TERM 15
run_with INT 2
run_with HUP 1

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
