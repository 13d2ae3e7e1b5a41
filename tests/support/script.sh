# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the script tests that drive the real program on a display of
# their own.

fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

# Waits for a condition (a command), at most $1 seconds.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.02
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
