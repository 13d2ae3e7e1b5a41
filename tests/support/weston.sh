# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the scripts that run a Wayland compositor of their own (weston,
# headless, 1024x768, with a magenta background so that anything painted
# where no window is shows). The caller has sourced screen_outline.sh, which
# gives `work` and `pids`.

# Starts weston with the socket named $1 and any further arguments
# (--xwayland); exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY. Returns 1 when it
# did not come up within 10 s (its log is "$work/weston.log").
start_weston() {
    local socket=$1
    shift
    export XDG_RUNTIME_DIR=$work/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xffff00ff
panel-position=none
locking=false
animation=none
startup-animation=none
INI
    # --debug lets weston-screenshooter take the picture.
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
        --socket="$socket" --debug -c "$work/weston.ini" --log="$work/weston.log" \
        "$@" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
    export WAYLAND_DISPLAY=$socket
}

# Saves the whole output to $1.
screenshot() {
    local dir=$work/shots
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
    local shot
    shot=$(ls "$dir"/*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] && mv "$shot" "$1"
}
