#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
#
# Checks how ./dev installs what is missing: as root with apt-get itself, as
# another user through sudo, and without sudo by printing the one apt-get
# command to run and stopping. Every run has a PATH of its own in which
# dpkg-query, apt-get and sudo are stand-ins that only record their calls, so
# nothing is ever installed. The other-user runs are made as "nobody" when this
# runs as root, and as the caller otherwise; the root run needs root.
set -uo pipefail
dev=$(cd "$(dirname "$0")/.." && pwd)/dev
passed=0 failed=0 skipped=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Two PATHs: the real tools ./dev needs, plus the stand-ins; one has sudo.
for dir in nosudo sudo; do
    mkdir -p "$work/$dir"
    for tool in bash dirname id grep cat; do
        ln -s "$(command -v $tool)" "$work/$dir/$tool"
    done
    # cmake and xvfb count as installed, everything else as missing.
    cat >"$work/$dir/dpkg-query" <<'STUB'
#!/bin/bash
case "${!#}" in cmake|xvfb) printf 'install ok installed' ;; *) exit 1 ;; esac
STUB
    cat >"$work/$dir/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
STUB
done
cat >"$work/sudo/sudo" <<'STUB'
#!/bin/bash
echo "sudo $1" >>"$CALLS"
exec "$@"
STUB
chmod 755 "$work"/*/*

# as_root|as_user PATH-DIR COMMAND: runs ./dev COMMAND; leaves the output in
# $work/out, the error output in $work/err, the stand-ins' calls in $work/calls.
as_root() {
    : >"$work/calls"
    env -i PATH="$work/$1" HOME="$work" CALLS="$work/calls" \
        "$work/$1/bash" "$dev" "$2" >"$work/out" 2>"$work/err"
}
as_user() {
    : >"$work/calls"
    chmod 666 "$work/calls"
    local run=()
    if [ "$(id -u)" = 0 ]; then
        run=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
    fi
    "${run[@]}" env -i PATH="$work/$1" HOME="$work" CALLS="$work/calls" \
        "$work/$1/bash" "$dev" "$2" >"$work/out" 2>"$work/err"
}

# As root the other user is nobody, who must be able to read the checkout.
can_switch=yes
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1 ||
        ! setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups -- \
            test -r "$dev"; then
        can_switch=
    fi
fi

if [ -n "$can_switch" ]; then
    # No sudo: one apt-get command on standard output, nothing run, a failure status.
    for what in run test; do
        before=$failed
        if as_user nosudo $what; then
            fail "$what without sudo: ./dev went on"
            continue
        fi
        [ -s "$work/calls" ] && fail "$what without sudo: ran $(cat "$work/calls")"
        line=$(cat "$work/out")
        case $line in
        "apt-get install --no-install-recommends "*) ;;
        *) fail "$what without sudo: printed '$line' instead of one apt-get command"; continue ;;
        esac
        [ "$(wc -l <"$work/out")" = 1 ] || fail "$what without sudo: more than one line on standard output"
        case " $line " in *" cmake "* | *" xvfb "*) fail "$what without sudo: asks for installed packages: $line" ;; esac
        case " $line " in *" qt6-base-dev "*) ;; *) fail "$what without sudo: lacks qt6-base-dev: $line" ;; esac
        case "$what: $line " in
        "run: "*" xdotool "* | "run: "*" lintian "*) fail "run asks for test tools: $line" ;;
        "test: "*" xdotool "*" lintian "*) ;;
        "test: "*) fail "test lacks the test tools: $line" ;;
        esac
        [ $failed -eq $before ] && passed=$((passed + 1))
    done

    # With sudo: apt-get through sudo.
    if as_user sudo setup && grep -q '^sudo apt-get$' "$work/calls" 2>/dev/null \
        && grep -q '^apt-get install .* qt6-base-dev' "$work/calls"; then
        passed=$((passed + 1))
    else
        fail "user with sudo: $(cat "$work/err" "$work/calls" 2>/dev/null)"
    fi
else
    echo "SKIP: cannot run as another user here (no setpriv, no user nobody, or the checkout is closed to nobody)"
    skipped=$((skipped + 1))
fi

if [ "$(id -u)" = 0 ]; then
    # As root: apt-get itself, never sudo, even where there is one.
    if as_root sudo setup && ! grep -q '^sudo' "$work/calls" \
        && grep -q '^apt-get install .* qt6-base-dev' "$work/calls"; then
        passed=$((passed + 1))
    else
        fail "root: $(cat "$work/err" "$work/calls" 2>/dev/null)"
    fi
else
    echo "SKIP: the root run needs root"
    skipped=$((skipped + 1))
fi

# ./dev run as root: through sudo the window is the invoking user's, and so is
# the build in their checkout, leftovers of an earlier run as root included;
# as root alone a warning comes first. The build is a stand-in that records
# who runs it and leaves a file as cmake would, and so is the program, which
# records who it runs as.
if [ "$(id -u)" = 0 ] && [ -n "$can_switch" ] && command -v getent >/dev/null; then
    mkdir -p "$work/run" "$work/checkout/build/old" "$work/roots/build"
    for tool in bash dirname id grep cat env setpriv getent cut nproc test stat find chown mkdir \
        touch; do
        ln -sf "$(type -P $tool)" "$work/run/$tool"
    done
    cp "$work/sudo/dpkg-query" "$work/sudo/apt-get" "$work/run/"
    cat >"$work/run/cmake" <<'STUB'
#!/bin/bash
echo "cmake by $(id -u)" >>"$CALLS"
if [ "$1" = -S ]; then mkdir -p "$4" && touch "$4/CMakeCache.txt"; fi
STUB
    for build in "$work/checkout/build" "$work/roots/build"; do
        cat >"$build/tarsiko" <<STUB
#!/bin/bash
echo "uid=\$(id -u) home=\$HOME display=\${DISPLAY:-} sudo_user=\${SUDO_USER:-}" >"$work/ran"
STUB
        chmod 755 "$build" "$build/tarsiko"
    done
    touch "$work/checkout/build/old/left.o" # as an earlier run as root left it
    chmod 755 "$work/run" "$work/run"/* "$work/checkout" "$work/roots"
    chown nobody "$work/checkout"
    run_as_root() { # build folder, SUDO_USER or nothing
        : >"$work/ran"
        chmod 666 "$work/ran"
        : >"$work/calls"
        chmod 666 "$work/calls"
        env -i PATH="$work/run" HOME=/root CALLS="$work/calls" BUILD_DIR="$1" \
            DISPLAY=:99 ${2:+SUDO_USER=$2} "$work/run/bash" "$dev" run >"$work/out" 2>"$work/err"
    }
    nobody_home=$(getent passwd nobody | cut -d: -f6)
    nobody_uid=$(id -u nobody)
    builders() { sort -u "$work/calls" | grep '^cmake' | tr '\n' ' '; }

    run_as_root "$work/checkout/build" nobody
    ran=$(cat "$work/ran" 2>/dev/null)
    if [ "$ran" = "uid=$nobody_uid home=$nobody_home display=:99 sudo_user=" ]; then
        passed=$((passed + 1))
    else
        fail "run through sudo: the program ran as '$ran' ($(cat "$work/err"))"
    fi
    not_theirs=$(find "$work/checkout/build" ! -user nobody)
    if [ "$(builders)" = "cmake by $nobody_uid " ] && [ -e "$work/checkout/build/CMakeCache.txt" ] &&
        [ -z "$not_theirs" ]; then
        passed=$((passed + 1))
    else
        fail "run through sudo: built by '$(builders)', not the user's: ${not_theirs:-none} ($(cat "$work/err"))"
    fi

    # A checkout of root's is built as root, and stays root's.
    run_as_root "$work/roots/build" nobody
    if [ "$(builders)" = "cmake by 0 " ] && [ -z "$(find "$work/roots" ! -user 0)" ]; then
        passed=$((passed + 1))
    else
        fail "run through sudo in root's checkout: built by '$(builders)' ($(cat "$work/err"))"
    fi

    run_as_root "$work/roots/build"
    ran=$(cat "$work/ran" 2>/dev/null)
    if [ "$ran" = "uid=0 home=/root display=:99 sudo_user=" ] && grep -q '^Warning: .*root' "$work/err" &&
        [ "$(builders)" = "cmake by 0 " ]; then
        passed=$((passed + 1))
    else
        fail "run as root: ran as '$ran', built by '$(builders)', said '$(cat "$work/err")'"
    fi
else
    echo "SKIP: the runs of ./dev run as root need root, setpriv, getent and the user nobody"
    skipped=$((skipped + 1))
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
