#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Installs the build into a private temporary root and checks one part of the
# desktop integration or of the package there:
#   check-install.sh desktop_entry|metainfo|icons|papers|lintian BUILD_DIR WORK_DIR
# desktop_entry  the launcher passes desktop-file-validate, its Exec program is
#                installed and its Icon has theme files
# metainfo       the metainfo passes appstreamcli validate and validate-tree
#                (which also finds the launcher it names), offline, names the
#                project's licence and no placeholder address
# icons          the scalable icon and the PNGs at 16, 32, 48 and 256 pixels
#                are installed with the sizes their folders promise
# papers         the machine-readable copyright, the changelog and the manual
#                pages are installed, compressed the way Debian wants, and name
#                the version the program reports
# lintian        the Debian package built from the build passes lintian with
#                no error and no warning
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
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metainfo does not give the project's licence"
    # Addresses stay out until the project has real ones.
    ! grep -n 'example\.\(org\|com\|net\)' "$metainfo" || fail "a placeholder address in the metainfo"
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
papers)
    need dpkg-parsechangelog dpkg-dev
    need man man-db
    doc=$share/doc/tarsiko
    version=$("$prefix/bin/tarsiko" --version | sed -n 's/^tarsiko //p')
    [ -n "$version" ] || fail "the installed program reports no version"

    copyright=$doc/copyright
    if [ -f "$copyright" ]; then
        [ "$(head -n 1 "$copyright")" = \
          "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
            fail "copyright is not in the machine-readable format"
        # The stanza for all files names the licence, and the licence has its text.
        sed -n '/^Files: \*$/,/^$/p' "$copyright" | grep -q '^License: GPL-3+$' ||
            fail "copyright does not put the files under GPL-3+"
        sed -n '/^License: GPL-3+$/,/^$/p' "$copyright" | grep -q '/usr/share/common-licenses/GPL-3' ||
            fail "the GPL-3+ licence in copyright has no text"
    else
        fail "no $copyright"
    fi

    # gzip -9n: maximum compression (XFL 2), no file name, no time stamp.
    gzip_ok() {
        gzip -t "$1" 2>/dev/null || { fail "$1 is not gzip"; return; }
        local flags xfl mtime
        read -r flags mtime <<<"$(od -An -tu1 -j3 -N1 "$1") $(od -An -tu4 -j4 -N4 "$1")"
        xfl=$(od -An -tu1 -j8 -N1 "$1" | tr -d ' ')
        [ $((flags & 8)) -eq 0 ] || fail "$1 keeps a file name (gzip without -n)"
        [ "$mtime" -eq 0 ] || fail "$1 keeps a time stamp (gzip without -n)"
        [ "$xfl" = 2 ] || fail "$1 is not compressed with -9"
    }

    changelog=$doc/changelog.gz
    if [ -f "$changelog" ]; then
        gzip_ok "$changelog"
        zcat "$changelog" >"$root/changelog"
        top=$(dpkg-parsechangelog -l "$root/changelog" -S Version 2>&1) ||
            fail "the changelog does not parse: $top"
        [ "$top" = "$version" ] || fail "the changelog's newest entry is $top, the program is $version"
    else
        fail "no $changelog"
    fi

    for page in man/man1/tarsiko.1.gz man/ru/man1/tarsiko.1.gz; do
        page=$share/$page
        [ -f "$page" ] || { fail "no $page"; continue; }
        gzip_ok "$page"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
        th=$(zcat "$page" | sed -n 's/^\.TH .*"tarsiko \([^"]*\)".*/\1/p')
        [ "$th" = "$version" ] || fail "$page is for version '$th', the program is $version"
    done
    ;;
lintian)
    need lintian lintian
    "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$root/package" \
        >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; echo "FAIL: cpack"; exit 1; }
    deb=$(ls "$root"/package/*.deb)
    # Every tag is shown; errors and warnings fail the check.
    out=$(lintian --display-info --fail-on error,warning "$deb" 2>&1)
    status=$?
    grep -v 'running with root privileges' <<<"$out"
    [ $status -eq 0 ] || fail "lintian found errors or warnings"
    ;;
*)
    echo "unknown check '$check'"
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "PASS: $check"
exit $((failures > 0))
