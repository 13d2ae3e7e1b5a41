#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Starts the real program with a FIFO, links (to a FIFO, to /dev/zero) and a
# 100 GB sparse file in the settings' place: each time the window must come
# up and close on SIGTERM within the usual time, and nothing may be written
# there or through the link. A sound settings file is run beside them.
set -euo pipefail
exe=$(realpath "$1")
passed=0 failed=0
limit=10 # seconds from the start to the end after SIGTERM
if [ ! -r /proc/self/status ]; then
    echo "no /proc here to tell when the program is up: skipped"
    exit 77
fi

run_with() {
    local kind=$1
    local home
    home=$(mktemp -d)
    export XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data
    export HOME=$home QT_QPA_PLATFORM=offscreen
    local dir=$XDG_CONFIG_HOME/Tarsiko conf=$XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf
    mkdir -p "$dir" "$home/work"
    case $kind in
    fifo) mkfifo "$conf" ;;
    link-to-fifo) mkfifo "$dir/pipe" && ln -s pipe "$conf" ;;
    link-to-zero) ln -s /dev/zero "$conf" ;;
    sparse)
        printf '[type]\nvalue=jpg\n' >"$conf"
        if ! truncate -s 100G "$conf" 2>/dev/null; then
            echo "$kind: this file system holds no sparse file of 100 GB: not tried"
            rm -rf "$home"
            return
        fi
        ;;
    sound) printf '; mine\n[type]\nvalue=jpg\n' >"$conf" ;;
    esac
    local before
    before=$(cd "$dir" && ls -la --time-style=+ | sed 1d)

    local start=$SECONDS status=0 why=
    # A folder of its own to start in: nothing here presses a key anyway.
    (cd "$home/work" && exec "$exe") & local pid=$!
    # SIGTERM is caught from before the settings are read, and acted on only
    # once the window is up: an exit in time means start-up did not hang.
    for _ in $(seq 200); do
        local mask
        mask=$(awk '/^SigCgt/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0)
        (( (16#${mask:-0} >> 14) & 1 )) && break
        sleep 0.05
    done
    kill -TERM $pid
    for _ in $(seq $((limit * 20))); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 $pid 2>/dev/null; then
        why="still running after ${limit} s"
        kill -KILL $pid
        # Let a blocked open of the FIFO through so the process can go.
        [ -p "$dir/pipe" ] && { : >"$dir/pipe" & } 2>/dev/null || true
        [ -p "$conf" ] && { : >"$conf" & } 2>/dev/null || true
    fi
    wait $pid || status=$?
    local after
    after=$(cd "$dir" && ls -la --time-style=+ | sed 1d)
    if [ -z "$why" ] && [ $status -ne 0 ]; then
        why="exit status $status"
    elif [ -z "$why" ] && [ "$kind" != sound ] && [ "$before" != "$after" ]; then
        why="the settings folder changed: $after"
    elif [ -z "$why" ] && [ "$kind" = sparse ] &&
        [ "$(stat -c %s "$conf")" != $((100 << 30)) ]; then
        why="the sparse file was changed"
    elif [ -z "$why" ] && [ "$kind" = sound ] &&
        ! { head -1 "$conf" | grep -qx '; mine' && grep -q '^\[position\]' "$conf"; }; then
        why="a sound file was not saved with its comment: $(cat "$conf")"
    fi
    if [ -n "$why" ]; then
        echo "$kind: $why"
        failed=$((failed + 1))
    else
        echo "$kind: up and closed in $((SECONDS - start)) s or less"
        passed=$((passed + 1))
    fi
    rm -rf "$home"
}

for kind in sound fifo link-to-fifo link-to-zero sparse; do
    run_with $kind
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
