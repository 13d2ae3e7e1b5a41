#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Makes docs/screenshot.png, the picture in README and in the AppStream
# metainfo: Tarsiko on a private X display, showing a demonstration folder of
# holiday photos that this script creates, a template typed, and the preview
# tooltip of one photo with its new name. Nothing is renamed: no key but the
# template's letters is pressed, and only in that temporary folder. Run it
# again after any visible change.
#   tools/screenshot.sh [--wm] [PROGRAM [OUTPUT]]
# PROGRAM defaults to build/tarsiko, OUTPUT to docs/screenshot.png; --wm runs
# the openbox window manager as well. Needs Xvfb, ImageMagick's import and
# convert, xdpyinfo, xwininfo and xdotool (Debian: xvfb imagemagick x11-utils
# xdotool).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wm=
if [ "${1:-}" = --wm ]; then wm=1; shift; fi
program=${1:-$root/build/tarsiko}
out=${2:-$root/docs/screenshot.png}
[ -x "$program" ] || { echo "screenshot: no program at $program (build it first)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
for tool in Xvfb import convert xdpyinfo xwininfo xdotool ${wm:+openbox}; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tarsiko-shot.XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The demonstration folder: camera pictures with their usual names, two notes
# and one subfolder, so every list shows something.
demo=$work/Отпуск
mkdir -p "$demo/Лучшие"
i=0
for name in IMG_2041 IMG_2042 IMG_2045 IMG_2051 DSC00317 DSC00318 "Пляж утром" "Закат над морем"; do
    # Photo-sized files of a few hundred kilobytes each; only size and name matter.
    head -c $((180000 + i * 47000)) /dev/urandom >"$demo/$name.jpg"
    i=$((i + 1))
done
printf 'Список покупок\n' >"$demo/заметки.txt"
printf 'Маршрут: Сочи, Адлер\n' >"$demo/маршрут.txt"

# Settings that open the demonstration folder with the photos listed and
# the size measured; the window stands 40 pixels (600 twips) from the corner.
mkdir -p "$work/config/Tarsiko" "$work/home"
cat >"$work/config/Tarsiko/Tarsiko.conf" <<INI
[position]
left=600
top=600

[directory]
value=$demo
check=1

[fail]
value=1

[type]
value=jpg
INI

display=
for d in $(seq 150 199); do
    [ -e /tmp/.X$d-lock ] || { display=$d; break; }
done
[ -n "$display" ] || { echo "screenshot: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 800x480x24 -wr -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
if [ -n "$wm" ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    # The window manager is ready once it announces itself on the root window.
    for _ in $(seq 100); do
        [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]] && break
        sleep 0.1
    done
fi

(cd "$demo" && env XDG_CONFIG_HOME="$work/config" HOME="$work/home" LANG=ru_RU.UTF-8 \
     QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1) &
pids+=($!)

# Wait for the main window to be mapped, then give it a moment to paint.
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tarsiko": \("tarsiko"/ && !found {print $1; found = 1}')
    # (Captured first: with pipefail, grep -q closing the pipe early would
    # count as a failure.)
    [ -n "$window" ] && [[ $(xwininfo -id "$window" 2>/dev/null) == *IsViewable* ]] && break
    window=
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/program.log" >&2; echo "screenshot: no Tarsiko window" >&2; exit 1; }
sleep 1

# The template box (its place in the window's fixed layout) gets the template,
# typed over its text; then the pointer rests on IMG_2041.jpg, the fifth
# photo of the list, until its preview tooltip shows.
xdotool mousemove --window "$window" 560 64 click --repeat 3 1
sleep 0.3
xdotool type --delay 40 "Sochi_"
pointer_x=262 pointer_y=97
xdotool mousemove --window "$window" $pointer_x $pointer_y
sleep 1.5

# Crop the whole screen to the window with a small white margin round it.
info=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
w=$(awk '/Width:/ {print $2}' <<<"$info")
h=$(awk '/Height:/ {print $2}' <<<"$info")
margin=8
import -window root "$work/screen.png"
mkdir -p "$(dirname "$out")"
# The screen grab has no pointer: an arrow is drawn where it rests.
px=$((x + pointer_x)) py=$((y + pointer_y))
arrow="$px,$py $px,$((py + 16)) $((px + 4)),$((py + 12)) $((px + 7)),$((py + 19)) $((px + 9)),$((py + 18)) $((px + 6)),$((py + 11)) $((px + 11)),$((py + 11))"
convert "$work/screen.png" -fill black -stroke white -strokewidth 1 -draw "polygon $arrow" -crop "$((w + 2 * margin))x$((h + 2 * margin))+$((x - margin))+$((y - margin))" \
    +repage -strip "$out"
echo "screenshot: wrote $out (${w}x${h} window)"
