# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the scripts that start processes in the background.
#
# The id of a process that has ended is soon given to another one (tests side
# by side start thousands of processes), so a script signals only its own
# children still running, never an id it merely remembers.

# Process $1 is a child of this script (where /proc tells; everywhere else it
# is taken to be).
is_child() {
    [ -n "$1" ] || return 1
    [ -d /proc/self ] || return 0
    local parent
    parent=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f2)
    [ "$parent" = "$$" ]
}

# Sends signal $1 to each process id given that is still a child of this
# script.
signal_children() {
    local sig=$1 p
    shift
    for p in "$@"; do
        if is_child "$p"; then kill -"$sig" "$p" 2>/dev/null || true; fi
    done
    return 0
}
