#!/usr/bin/env bash
# Installs the build into a private temporary root and checks one part of the
# desktop integration there:
#   check-install.sh desktop_entry|metainfo|icons BUILD_DIR WORK_DIR
# desktop_entry  the launcher passes desktop-file-validate, its Exec program is
#                installed and its Icon has theme files
# metainfo       the metainfo passes appstreamcli validate and validate-tree
#                (which also finds the launcher it names), offline
# icons          the scalable icon and the PNGs at 16, 32, 48 and 256 pixels
#                are installed with the sizes their folders promise
# Every run gets its own root under WORK_DIR, so checks may run side by side.
set -uo pipefail
check=${1:?check name}
build=${2:?build dir}
work=${3:?work dir}
id=org.tarsiko.Tarsiko

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (Debian package $2)"; exit 1; }; }

mkdir -p "$work"
root=$(mktemp -d "$work/root.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
if ! "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1; then
    cat "$root/install.log"
    echo "FAIL: cmake --install $build"
    exit 1
fi
share=$prefix/share

# Value of KEY in the [Desktop Entry] group of FILE.
entry() {
    sed -n '/^\[Desktop Entry\]/,/^\[/p' "$2" | sed -n "s/^$1=//p" | head -n 1
}

# Width and height of a PNG, read from its header.
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

case $check in
desktop_entry)
    need desktop-file-validate desktop-file-utils
    desktop=$share/applications/$id.desktop
    [ -f "$desktop" ] || { echo "FAIL: $desktop not installed"; exit 1; }
    # Warnings count too: the validator only prints what is wrong.
    out=$(desktop-file-validate "$desktop" 2>&1)
    [ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
    for key in Name 'Name\[ru\]' Comment 'Comment\[ru\]' Icon Exec; do
        [ -n "$(entry "$key" "$desktop")" ] || fail "no $key in the launcher"
    done
    program=$(entry Exec "$desktop" | awk '{print $1}')
    [ -x "$prefix/bin/$program" ] || fail "Exec program '$program' is not installed in bin/"
    categories=";$(entry Categories "$desktop")"
    for category in Utility FileTools; do
        case $categories in
        *";$category;"*) ;;
        *) fail "Categories lack $category" ;;
        esac
    done
    icon=$(entry Icon "$desktop")
    found=$(find "$share/icons/hicolor" -path "*/apps/$icon.*" | wc -l)
    [ "$found" -gt 0 ] || fail "Icon '$icon' has no file in the hicolor theme"
    ;;
metainfo)
    need appstreamcli appstream
    metainfo=$share/metainfo/$id.metainfo.xml
    [ -f "$metainfo" ] || { echo "FAIL: $metainfo not installed"; exit 1; }
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    grep -q '<screenshot' "$metainfo" || fail "no screenshot in the metainfo"
    grep -q "<binary>tarsiko</binary>" "$metainfo" || fail "the metainfo does not name the program"
    ;;
icons)
    theme=$share/icons/hicolor
    svg=$theme/scalable/apps/$id.svg
    if [ -f "$svg" ]; then
        grep -q '<svg' "$svg" || fail "$svg is not an SVG drawing"
    else
        fail "scalable icon not installed"
    fi
    for size in 16 32 48 256; do
        png=$theme/${size}x${size}/apps/$id.png
        if [ ! -f "$png" ]; then
            fail "no ${size}x${size} icon"
            continue
        fi
        [ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" = PNG ] || { fail "$png is not a PNG"; continue; }
        got=$(png_size "$png")
        [ "$got" = "${size}x${size}" ] || fail "$png is $got"
    done
    ;;
*)
    echo "unknown check '$check'"
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "PASS: $check"
exit $((failures > 0))
