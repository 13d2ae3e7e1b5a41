#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The About box on a Wayland compositor (weston, headless), which draws no
# title bars, so that the toolkit would draw its own with a minimise and a
# maximise button: the box asks for none and shows its own title strip, with
# the caption and one close box, and nothing is painted round it.
#   about_wayland.test.sh PROGRAM
# The box is opened alone by the tests' about_window (TARSIKO_ABOUT_WINDOW),
# since no click reaches the main window's About button here; it runs with
# its own HOME and settings folder, and is sent no key and no click.
set -uo pipefail
source "$(dirname "$0")/screen_outline.sh"
source "$(dirname "$0")/support/about_strip.sh"
source "$(dirname "$0")/support/weston.sh"

about=${TARSIKO_ABOUT_WINDOW:-}
[ -x "$about" ] || fail "no about_window to open the box with (TARSIKO_ABOUT_WINDOW=$about)"
command -v weston >/dev/null || skip "weston is missing (Debian: weston)"
command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is missing (Debian: weston)"

start_weston tarsiko-about ||
    fail "weston did not start: $(tail -n 3 "$work/weston.log" 2>/dev/null | tr '\n' ' ')"

env HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=wayland \
    "$about" >"$work/program.log" 2>&1 &
program_pid=$!

# Everything on the screen that is not the background: the box alone, of its
# own size with the strip, once the slide-in has ended (looked at for 15 s).
want="497x$((367 + strip_h))"
box= report=
for _ in $(seq 60); do
    kill -0 "$program_pid" 2>/dev/null || fail "the box's program ended before the box showed"
    if screenshot "$work/shot.png" 2>/dev/null; then
        box=$(convert "$work/shot.png" -alpha off -fill white +opaque '#ff00ff' -format '%@' info:)
        if [[ $box =~ ^${want}\+([0-9]+)\+([0-9]+)$ ]]; then
            report=$(strip_report "$work/shot.png" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 497) && break
        fi
    fi
    sleep 0.25
done
[[ $box =~ ^${want}\+ ]] || fail "painted on the screen: $box, not the box alone ($want)"
[[ $report == ok* ]] || fail "the title strip is not as drawn: $report"
echo "weston: the box alone is painted ($box), no title bar of the toolkit's"
echo "weston: strip $report"

signal_children TERM "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=
echo "passed"
