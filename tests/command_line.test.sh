#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
#
# Runs the real program with the arguments people type and checks the exit
# status and what it prints: help and the version, an unknown option, Qt's own
# options, a start without any display, and a folder handed over (a path, a
# relative path, a file, a file:// URL, one that is not there); then, on an X
# server of its own, the window opened on a folder from the command line and
# from the desktop entry, and a second window beside the first.
set -uo pipefail
exe=$(realpath "$1")
passed=0 failed=0
source "$(dirname "$0")/support/xvfb.sh"

# A private home whose settings name a private folder, in case a run that
# should have ended opens the window after all.
home=$(mktemp -d)
pids=()
cleanup() {
    signal_children TERM "${pids[@]}"
    rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/config/Tarsiko" "$home/folder" "$home/runtime" "$home/my photos/inner"
chmod 700 "$home/runtime"
: >"$home/my photos/a.jpg"
conf=$home/config/Tarsiko/Tarsiko.conf
remembering() {
    printf '[directory]\nvalue=%s\ncheck=1\n' "$home/folder" >"$conf"
}
remembering
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
    XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${TARSIKO_BUILD_DIR:-.}/CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || version='[0-9]+\.[0-9]+\.[0-9]+'

# check NAME STATUS STDOUT-REGEX STDERR-REGEX -- COMMAND...
# An empty regex demands empty output.
check() {
    local name=$1 want=$2 out_re=$3 err_re=$4
    shift 5
    local out err status
    out=$(timeout 30 "$@" 2>"$home/stderr") && status=0 || status=$?
    err=$(cat "$home/stderr")
    local why=
    if [ "$status" != "$want" ]; then
        why="exit status $status, wanted $want"
    elif [ -z "$out_re" ] && [ -n "$out" ]; then
        why="unexpected output: $out"
    elif [ -n "$out_re" ] && ! grep -Eq -- "$out_re" <<<"$out"; then
        why="output lacks /$out_re/: $out"
    elif [ -z "$err_re" ] && [ -n "$err" ]; then
        why="unexpected error output: $err"
    elif [ -n "$err_re" ] && ! grep -Eq -- "$err_re" <<<"$err"; then
        why="error output lacks /$err_re/: $err"
    fi
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

usage='^Usage: tarsiko'
no_display='^tarsiko: no display found; set DISPLAY or WAYLAND_DISPLAY'
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM)
offscreen=(env QT_QPA_PLATFORM=offscreen)

check "--help" 0 "$usage" "" -- "${offscreen[@]}" "$exe" --help
check "--help in Russian too" 0 '^Использование: tarsiko' "" -- "${offscreen[@]}" "$exe" -h
check "--version" 0 "^tarsiko $version\$" "" -- "${offscreen[@]}" "$exe" --version
check "unknown option" 2 "" "unknown option '--bogus'" -- "${offscreen[@]}" "$exe" --bogus
check "unknown option shows the usage" 2 "" "$usage" -- "${offscreen[@]}" "$exe" --bogus
check "a second folder is refused" 2 "" "unexpected argument '/tmp'" \
    -- "${offscreen[@]}" "$exe" "$home/folder" /tmp
check "a missing folder" 2 "" "^tarsiko: '$home/gone' .* no such file or folder\$" \
    -- "${offscreen[@]}" "$exe" "$home/gone"
check "a missing file:// URL" 2 "" "^tarsiko: 'file://$home/my%20gone' .* no such file or folder\$" \
    -- "${offscreen[@]}" "$exe" "file://$home/my%20gone"
check "under a file" 2 "" "cannot be opened: Not a directory\$" \
    -- "${offscreen[@]}" "$exe" "$home/my photos/a.jpg/x"
check "a URL of another host" 2 "" "is not a local file URL\$" \
    -- "${offscreen[@]}" "$exe" "file://elsewhere$home/folder"
# Qt takes its own options out first, so the error names the unknown one.
check "Qt's options pass" 2 "" "unknown option '--bogus'" \
    -- "${offscreen[@]}" "$exe" -style Fusion -reverse -qwindowtitle T --bogus
check "no display at all" 1 "" "$no_display" -- "${bare[@]}" "$exe"
check "no display, X11 asked for" 1 "" "$no_display" -- "${bare[@]}" QT_QPA_PLATFORM=xcb "$exe"
check "no display, -platform wayland" 1 "" "$no_display" -- "${bare[@]}" "$exe" -platform wayland
check "no display, help still helps" 0 "$usage" "" -- "${bare[@]}" "$exe" --help
check "no display, version still answers" 0 "^tarsiko " "" -- "${bare[@]}" "$exe" --version
# Past the display check, so the unknown option is the one complaint.
check "no display, -platform offscreen needs none" 2 "" "unknown option '--bogus'" \
    -- "${bare[@]}" "$exe" -platform offscreen --bogus

# The no-display message is one line and nothing else; so is a missing folder's.
lines=$("${bare[@]}" "$exe" 2>&1 >/dev/null | wc -l)
if [ "$lines" = 1 ]; then passed=$((passed + 1)); else echo "FAIL: no-display message is $lines lines"; failed=$((failed + 1)); fi
lines=$("${offscreen[@]}" "$exe" "$home/gone" 2>&1 >/dev/null | wc -l)
if [ "$lines" = 1 ]; then passed=$((passed + 1)); else echo "FAIL: missing-folder message is $lines lines"; failed=$((failed + 1)); fi

# Without XDG_RUNTIME_DIR (su, sudo, ssh) Qt starts quietly: the program
# makes the private runtime folder Qt would make in the temporary folder,
# closed to others, and nothing is said. One that others may enter is left
# as it is and not used.
mkdir -p "$home/tmp"
runtime=$home/tmp/runtime-$(id -un)
err=$(env -u XDG_RUNTIME_DIR TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen "$exe" --version 2>&1 >/dev/null)
if [ -z "$err" ] && [ "$(stat -c %a "$runtime" 2>/dev/null)" = 700 ]; then
    passed=$((passed + 1))
else
    echo "FAIL: without XDG_RUNTIME_DIR: said '$err', runtime folder $(stat -c %a "$runtime" 2>&1)"
    failed=$((failed + 1))
fi
chmod 755 "$runtime"
out=$(env -u XDG_RUNTIME_DIR TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen "$exe" --version 2>/dev/null)
if [ -n "$out" ] && [ "$(stat -c %a "$runtime")" = 755 ]; then
    passed=$((passed + 1))
else
    echo "FAIL: an open runtime folder: printed '$out', left $(stat -c %a "$runtime")"
    failed=$((failed + 1))
fi

# --- Windows on an X server of its own.
x_ready=
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xdpyinfo >/dev/null; then
    if start_xvfb "$home"; then
        pids+=($xvfb_pid)
        unset QT_QPA_PLATFORM WAYLAND_DISPLAY
        x_ready=1
    fi
fi

# The folder the settings remember after the window closed: with remembering
# on, the folder it showed.
remembered() {
    sed -n '/^\[directory\]/,/^\[/ s/^value=//p' "$conf"
}

# Waits for a visible window of the process; prints its id.
window_of() {
    timeout 20 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1
}

# Closes the program as the system does and checks it ended cleanly.
stop() {
    local pid=$1 status=0
    kill -TERM "$pid"
    wait "$pid" || status=$?
    return $status
}

# opens NAME FOLDER -- COMMAND...: the window that the command starts shows
# FOLDER, and remembers it at exit.
opens() {
    local name=$1 want=$2
    shift 3
    remembering
    "$@" 2>"$home/stderr" &
    local pid=$! why=
    pids+=($pid)
    if [ -z "$(window_of $pid)" ]; then
        why="no window"
        signal_children TERM "$pid"
        wait "$pid" 2>/dev/null
    elif ! stop "$pid"; then
        why="did not end cleanly"
    elif [ "$(remembered)" != "$want" ]; then
        why="showed '$(remembered)', wanted '$want'"
    fi
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why"
        cat "$home/stderr"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

if [ -z "$x_ready" ]; then
    echo "SKIP: the window runs: no X server (Xvfb, xdotool and xdpyinfo are needed)"
else
    opens "tarsiko DIR" "$home/my photos" -- "$exe" "$home/my photos"
    opens "tarsiko FILE opens its folder" "$home/my photos" -- "$exe" "$home/my photos/a.jpg"
    opens "a relative path" "$home/my photos/inner" \
        -- bash -c 'cd "$1/my photos" && exec "$2" inner' - "$home" "$exe"
    opens "a file:// URL with %20" "$home/my photos" -- "$exe" "file://$home/my%20photos"
    opens "no folder: the remembered one" "$home/folder" -- "$exe"

    # The desktop entry, installed for this user alone, launched as a file
    # manager's "Open with" does.
    if command -v gio >/dev/null; then
        mkdir -p "$home/data/applications" "$home/bin"
        cp "$(dirname "$0")/../packaging/org.tarsiko.Tarsiko.desktop" "$home/data/applications/"
        ln -sf "$(realpath "$exe")" "$home/bin/tarsiko"
        remembering
        PATH=$home/bin:$PATH gio launch "$home/data/applications/org.tarsiko.Tarsiko.desktop" \
            "$home/my photos" 2>"$home/stderr"
        win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarsiko$' 2>/dev/null | head -1)
        pid=
        [ -n "$win" ] && pid=$(xdotool getwindowpid "$win" 2>/dev/null)
        if [ -z "$pid" ]; then
            echo "FAIL: gio launch: no window"
            cat "$home/stderr"
            failed=$((failed + 1))
        else
            kill -TERM "$pid"
            for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            if [ "$(remembered)" = "$home/my photos" ]; then
                passed=$((passed + 1))
            else
                echo "FAIL: gio launch: showed '$(remembered)'"
                failed=$((failed + 1))
            fi
        fi
    else
        echo "SKIP: gio launch: gio is missing (Debian package libglib2.0-bin)"
    fi

    # A second window stands aside from the first; once the first has gone,
    # the next window takes its place again.
    printf '[position]\nleft=1500\ntop=1500\n' >"$conf"
    position() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: \([0-9]*,[0-9]*\).*/\1/p'; }
    "$exe" "$home/folder" & first=$!
    pids+=($first)
    first_win=$(window_of $first)
    "$exe" "$home/folder" & second=$!
    pids+=($second)
    second_win=$(window_of $second)
    at1=$( [ -n "$first_win" ] && position "$first_win")
    at2=$( [ -n "$second_win" ] && position "$second_win")
    x1=${at1%,*} y1=${at1#*,} x2=${at2%,*} y2=${at2#*,}
    if [ -z "$at1" ] || [ -z "$at2" ]; then
        echo "FAIL: two windows: no window ($at1 / $at2)"
        failed=$((failed + 1))
    elif [ "$at1" != 100,100 ] || [ "$x2" -le "$x1" ] || [ $((x2 - x1)) != $((y2 - y1)) ]; then
        echo "FAIL: two windows stand at $at1 and $at2"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    stop "$first" || true
    "$exe" "$home/folder" & third=$!
    pids+=($third)
    third_win=$(window_of $third)
    at3=$( [ -n "$third_win" ] && position "$third_win")
    if [ "$at3" = 100,100 ]; then
        passed=$((passed + 1))
    else
        echo "FAIL: a window after the first closed stands at '$at3', wanted 100,100"
        failed=$((failed + 1))
    fi
    stop "$second" || true
    stop "$third" || true
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
