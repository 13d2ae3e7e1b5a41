# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Shared by the outline_*.test.sh scripts: runs the real program on a display
# the script has started, takes screenshots and checks the window's outline
# pixel by pixel. Sourced, not run; the caller sets `exe` and defines
# `screenshot FILE` for its display.
#
# The program runs with its own HOME and settings naming a temporary folder,
# and is sent no key and no click.

source "$(dirname "${BASH_SOURCE[0]}")/support/xvfb.sh"

SKIP=77
work=$(mktemp -d "${TMPDIR:-/tmp}/tarsiko-outline.XXXXXX")
pids=()
program_pid=
cleanup() {
    signal_children TERM "$program_pid"
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do signal_children TERM "${pids[i]}"; done
    for p in "$program_pid" "${pids[@]}"; do [ -n "$p" ] && wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    local p gone=()
    for p in "${pids[@]}"; do is_child "$p" || gone+=("$p"); done
    [ ${#gone[@]} -eq 0 ] || echo "  ended meanwhile: ${gone[*]} of the display's processes ${pids[*]}"
    [ -f "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" | tail -n 20
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit $SKIP
}

# The window manager started last (the last of pids) is up once it names
# itself on the root window; false when it ended or took 10 s.
wait_for_wm() {
    for _ in $(seq 100); do
        [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]] && return 0
        kill -0 "${pids[-1]}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

for tool in convert od; do
    command -v "$tool" >/dev/null || skip "$tool is missing (Debian: imagemagick coreutils)"
done

# A folder of two files, and settings that open it with the window 40 pixels
# (600 twips) from the screen's corner.
folder=$work/folder
mkdir -p "$folder" "$work/home" "$work/config/Tarsiko"
touch "$folder/one.txt" "$folder/two.txt"
conf=$work/config/Tarsiko/Tarsiko.conf
cat >"$conf" <<INI
[position]
left=600
top=600

[directory]
value=$folder
check=1
INI

# Starts the program on the display the caller has set up.
start_program() {
    [ -d "$folder" ] || fail "no temporary folder"
    (cd "$folder" && exec env HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        "$@" "$exe" >"$work/program.log" 2>&1) &
    program_pid=$!
}

# Stops the program as the system does and waits until it has saved.
stop_program() {
    kill -TERM "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ $status -eq 0 ] || fail "the program ended with status $status"
    grep -q '^\[type\]' "$conf" || fail "settings were not saved at exit"
}

# The stored position as one line, to compare before and after a run.
stored_position() {
    awk '/^\[/ {in_pos = ($0 == "[position]")} in_pos && /^(left|top)=/' "$conf" | sort | tr '\n' ' '
}

# --- Pixels

shot_w=0
shot_rgb=
# Reads a screenshot into raw RGB bytes for pixel look-ups.
load_shot() {
    local png=$1
    shot_w=$(convert "$png" -format '%w' info:) || return 1
    shot_rgb=$work/shot.rgb
    convert "$png" -alpha off -depth 8 "rgb:$shot_rgb"
}

# "r g b" of the pixel at screen x, y.
pixel() {
    od -An -tu1 -j $((($2 * shot_w + $1) * 3)) -N3 "$shot_rgb" | awk '{print $1, $2, $3}'
}

distance() { # two "r g b" colours: the largest difference of a channel
    awk -v a="$1" -v b="$2" 'BEGIN {
        split(a, p, " "); split(b, q, " "); d = 0
        for (i = 1; i <= 3; i++) { x = p[i] - q[i]; if (x < 0) x = -x; if (x > d) d = x }
        print d }'
}

# The window's top-left corner on the screen, from where its pure blue frame
# lies: the outline reaches the window's top edge (the dome over the file
# list) and comes within 5 pixels of its left edge (the folder list). Empty
# while no frame of the whole outline's size shows.
window_origin() {
    local box
    box=$(convert "$1" -alpha off -fill white +opaque '#0000ff' -format '%@' info: 2>/dev/null) || return 0
    # WxH+X+Y
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
    local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    ((w > 585 && w < 600 && h > 335 && h < 345)) || return 0
    echo "$((x - 5)) $y"
}

# Takes screenshots until the whole frame shows; sets `origin` and leaves the
# last screenshot in $work/shot.png.
wait_for_outline() {
    origin=
    for _ in $(seq 60); do
        if screenshot "$work/shot.png" 2>/dev/null; then
            origin=$(window_origin "$work/shot.png")
            [ -n "$origin" ] && break
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window showed"
        sleep 0.25
    done
    [ -n "$origin" ] || fail "no window with the blue frame of the outline showed"
    load_shot "$work/shot.png" || fail "could not read the screenshot"
    read -r ox oy <<<"$origin"
}

# Places in window coordinates. Outside the outline: the strip between the
# folder and file lists, the four corners, the gap right of the dome.
outside_points=("222 150" "2 2" "600 2" "2 339" "600 339" "452 20")
# Inside: the window's own surface beside the folder list, and the middle of
# the file list.
background_point="7 150"
inside_points=("7 150" "337 200")
# The frame, two pixels wide along the folder list's left edge.
frame_points=("5 150" "6 150")

# Checks the screenshot against the outline. `desktop` is the colour the
# display shows where no window is; with `near` the cut-away parts need only be
# closer to it than to the window (a compositor that shades round every
# window), otherwise they must be exactly it.
check_outline() {
    local desktop=$1 near=${2:-}
    local window_colour
    window_colour=$(pixel $((ox + 7)) $((oy + 150)))
    for p in "${frame_points[@]}"; do
        read -r x y <<<"$p"
        local c
        c=$(pixel $((ox + x)) $((oy + y)))
        [ "$c" = "0 0 255" ] || fail "frame at ($x, $y) is ($c), not blue"
    done
    for p in "${inside_points[@]}"; do
        read -r x y <<<"$p"
        local c
        c=$(pixel $((ox + x)) $((oy + y)))
        (($(distance "$c" "$desktop") > 40)) || fail "inside the outline at ($x, $y) shows the desktop ($c)"
    done
    for p in "${outside_points[@]}"; do
        read -r x y <<<"$p"
        local c
        c=$(pixel $((ox + x)) $((oy + y)))
        if [ -n "$near" ]; then
            (($(distance "$c" "$desktop") < $(distance "$c" "$window_colour"))) ||
                fail "outside the outline at ($x, $y) shows ($c), not the desktop ($desktop)"
        else
            [ "$c" = "$desktop" ] || fail "outside the outline at ($x, $y) shows ($c), not the desktop ($desktop)"
        fi
    done
    echo "outline: frame, inside and outside as expected (window at $ox, $oy)"
}

# A compositor's shadow of the whole rectangle falls in a band round the
# window, as it does through the parts the outline cuts away. shadow_band
# names the first band of the screenshot (within `margin` pixels, 40 unless
# given) where anything but the desktop's colour is drawn, with the number of
# colours there; nothing when the bands are the desktop's alone.
shadow_band() {
    local desktop=$1 margin=${2:-40} w=602 h=341
    local x0=$((ox - margin)) y0=$((oy - margin)) x1=$((ox + w + margin)) y1=$((oy + h + margin))
    ((x0 < 0)) && x0=0
    ((y0 < 0)) && y0=0
    local strips=("$((x1 - x0))x$((oy - y0))+$x0+$y0" "$((x1 - x0))x$((y1 - oy - h))+$x0+$((oy + h))"
        "$((ox - x0))x${h}+$x0+$oy" "$((x1 - ox - w))x${h}+$((ox + w))+$oy")
    local strip colours
    for strip in "${strips[@]}"; do
        [[ $strip == 0x* || $strip == *x0+* ]] && continue
        colours=$(convert "$work/shot.png" -alpha off -crop "$strip" +repage -depth 8 -unique-colors \
            -format '%[fx:w]' info:) || fail "could not read the band $strip"
        if [ "$colours" != 1 ] || [ "$(convert "$work/shot.png" -alpha off -crop "$strip" +repage \
            -depth 8 -format '%[pixel:p{0,0}]' info:)" != "$(rgb_name "$desktop")" ]; then
            echo "$strip ($colours colours there)"
            return
        fi
    done
}

# Nothing is drawn round the window. A compositor may draw a window's first
# frames before it has taken in all of its hints, and more slowly on a busy
# machine: the screen is looked at again until the bands are clear, for at
# most 5 s, and only a shadow that stays fails.
check_no_shadow() {
    local desktop=$1 margin=${2:-40} band
    for _ in $(seq 20); do
        band=$(shadow_band "$desktop" "$margin")
        [ -z "$band" ] && break
        sleep 0.25
        screenshot "$work/shot.png" || fail "could not take a screenshot"
    done
    [ -z "$band" ] || fail "something is drawn round the window in $band"
    echo "shadow: nothing drawn within $margin pixels round the window"
}

# ImageMagick's name of an "r g b" colour.
rgb_name() {
    local r g b
    read -r r g b <<<"$1"
    echo "srgb($r,$g,$b)"
}
