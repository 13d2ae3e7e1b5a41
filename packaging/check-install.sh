#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Checks one part of the desktop integration or of the Debian package:
#   check-install.sh CHECK BUILD_DIR WORK_DIR
# These install the build into a private temporary root and look there:
# desktop_entry  the launcher, the Dolphin service menu and the Nemo action pass
#                desktop-file-validate (the menu and the action where it
#                applies), their Exec program is installed, the launcher's
#                Icon has theme files
# metainfo       the metainfo passes appstreamcli validate and validate-tree
#                (which also finds the launcher it names), offline, names the
#                project's licence and no placeholder address
# icons          the scalable icon and the PNGs at 16, 32, 48 and 256 pixels
#                are installed with the sizes their folders promise
# papers         the machine-readable copyright, the changelog and the manual
#                pages are installed, compressed the way Debian wants, and name
#                the version the program reports
# These look at the package (BUILD_DIR is unused; WORK_DIR is that of deb):
# deb            builds the package twice with "./dev package" (dpkg-buildpackage
#                from debian/), from two copies of the source at paths of
#                different lengths, with different file times and umasks
#                (WORK_DIR/one, WORK_DIR/two/...)
# reproducible   the two packages (and their debugging symbols) are the same
#                byte for byte
# hardening      the packaged program is a PIE with full RELRO (BIND_NOW), the
#                stack protector and fortified calls, and names no build path
# lintian        the upload (.changes: the source package, the .deb, its
#                debugging symbols and the .buildinfo) passes lintian --pedantic
#                with no tag down to info, the package holds the desktop files
#                and the manual pages, and depends on Qt's translations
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
share=$prefix/share
case $check in
deb | reproducible | hardening | lintian) ;;
*)
    if ! "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1; then
        cat "$root/install.log"
        echo "FAIL: cmake --install $build"
        exit 1
    fi
    ;;
esac

# The two trees of the deb check; the second lies deeper.
tree_of() {
    case $1 in one) echo "$work/one" ;; two) echo "$work/two/a/much/longer/path" ;; esac
}
# The package the deb check built in the tree NAME (one or two), or with a
# second argument the one of that name (tarsiko-dbgsym).
package_of() {
    local found
    found=$(ls "$(tree_of "$1")/build/${2:-tarsiko}"_*.deb 2>/dev/null | head -n 1)
    [ -n "$found" ] || { echo "FAIL: no package in $(tree_of "$1") (the deb check builds it)" >&2; exit 1; }
    echo "$found"
}

# Value of KEY in the group GROUP of FILE.
group_value() {
    awk -v group="[$1]" -v key="$2" '
        /^\[/ { inside = ($0 == group); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$3"
}
# Value of KEY in the [Desktop Entry] group of FILE (KEY may be Name\[ru\]).
entry() {
    group_value "Desktop Entry" "${1//\\/}" "$2"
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
    # Claiming the folder type would make Tarsiko the default folder handler.
    ! entry MimeType "$desktop" | grep -q 'inode/directory' || fail "the launcher claims inode/directory"

    # Dolphin's service menu: a KDE service, which the validator reads as a
    # desktop entry all the same. Its only complaints may be the two keys its
    # rules allow for applications alone.
    menu=$share/kio/servicemenus/$id.desktop
    if [ -f "$menu" ]; then
        out=$(desktop-file-validate "$menu" 2>&1 |
            grep -v -e 'key "MimeType" is present in group "Desktop Entry", but the type is "Service"' \
                    -e 'key "Actions" is present in group "Desktop Entry", but the type is "Service"')
        [ -z "$out" ] || fail "desktop-file-validate on the service menu: $out"
        [ "$(entry Type "$menu")" = Service ] || fail "the service menu is not of type Service"
        [[ ";$(entry MimeType "$menu")" == *";inode/directory;"* ]] || fail "the service menu is not offered on folders"
        actions=$(entry Actions "$menu")
        [ -n "$actions" ] || fail "the service menu has no action"
        for action in ${actions//;/ }; do
            [ "$(group_value "Desktop Action $action" Name "$menu")" = "Переименовать все файлы в Tarsiko" ] ||
                fail "the service menu's action '$action' has another name"
            [ "$(group_value "Desktop Action $action" Exec "$menu")" = "tarsiko %f" ] ||
                fail "the service menu's action '$action' does not pass the folder"
        done
    else
        fail "$menu not installed"
    fi

    # Nemo's action: its own format, checked here key by key.
    nemo=$share/nemo/actions/tarsiko.nemo_action
    if [ -f "$nemo" ]; then
        [ "$(head -n 1 "$nemo")" = "[Nemo Action]" ] || fail "the Nemo action does not start with its group"
        for key in Name Exec Selection Extensions; do
            [ -n "$(group_value "Nemo Action" $key "$nemo")" ] || fail "no $key in the Nemo action"
        done
        [ "$(group_value "Nemo Action" Exec "$nemo")" = "tarsiko %F" ] || fail "the Nemo action does not pass the folder"
        [ "$(group_value "Nemo Action" Extensions "$nemo")" = "dir;" ] || fail "the Nemo action is not for folders"
        [ "$(group_value "Nemo Action" Selection "$nemo")" = s ] || fail "the Nemo action is not for one folder"
        [ "$(group_value "Nemo Action" Quote "$nemo")" = double ] || fail "the Nemo action does not quote the path"
    else
        fail "$nemo not installed"
    fi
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
deb)
    need dpkg-buildpackage dpkg-dev
    need dh debhelper
    source=${TARSIKO_SOURCE_DIR:?TARSIKO_SOURCE_DIR: the source tree}
    rm -rf "$work/one" "$work/two"
    # The second tree lies deeper, its files are older and its umask tighter;
    # none of that may show in the package.
    trees=("$(tree_of one)" "$(tree_of two)")
    masks=(022 027)
    pids=()
    for i in 0 1; do
        tree=${trees[$i]}
        mkdir -p "$tree/src"
        (
            umask "${masks[$i]}"
            tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./.cache -cf - . |
                tar -C "$tree/src" -xmf - &&
                if [ "$i" = 1 ]; then find "$tree/src" -exec touch -h -d 2001-02-03T04:05:06 {} +; fi &&
                PACKAGE_DIR="$tree/build" bash "$tree/src/dev" package
        ) >"$tree.log" 2>&1 &
        pids+=($!)
    done
    for i in 0 1; do
        wait "${pids[$i]}" || { tail -n 30 "${trees[$i]}.log"; fail "package build in ${trees[$i]}"; }
    done
    ;;
reproducible)
    one=$(package_of one) two=$(package_of two) || exit 1
    dpkg-deb -c "$one" | awk '{print $6}' | LC_ALL=C sort -c || fail "the package's file list is not sorted"
    cmp -s "$(package_of one tarsiko-dbgsym)" "$(package_of two tarsiko-dbgsym)" ||
        fail "the two builds' debugging symbols differ"
    if ! cmp -s "$one" "$two"; then
        fail "the two package builds differ"
        # Say where: the archive members, the file lists, the control files
        # and the files themselves.
        for name in one two; do
            deb=$(package_of $name)
            mkdir -p "$root/$name/files"
            ar tv "$deb" >"$root/$name/members"
            dpkg-deb -c "$deb" >"$root/$name/list"
            dpkg-deb -e "$deb" "$root/$name/control"
            dpkg-deb -x "$deb" "$root/$name/files"
        done
        cd "$root" && diff -r one two
    fi
    ;;
hardening)
    one=$(package_of one) || exit 1
    dpkg-deb -x "$one" "$root"
    program=$root/usr/bin/tarsiko
    [ -f "$program" ] || { echo "FAIL: no usr/bin/tarsiko in the package"; exit 1; }
    header=$(readelf -hW "$program")
    grep -q 'Type:.*DYN' <<<"$header" || fail "the program is not position-independent: $(grep Type: <<<"$header")"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "no RELRO segment"
    dynamic=$(readelf -dW "$program")
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "not linked with -z now"
    grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || fail "the dynamic section does not mark a PIE"
    symbols=$(readelf -sW --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector (__stack_chk_fail)"
    grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || fail "no fortified call (__*_chk)"
    # Neither tree's path is in the program.
    for tree in "$(tree_of one)" "$(tree_of two)"; do
        ! grep -qaF "$tree" "$program" || fail "the program names its build path $tree"
    done
    ! readelf -SW "$program" | grep -q '\.comment' || fail "the program keeps its .comment section"
    ;;
lintian)
    need lintian lintian
    one=$(package_of one) || exit 1
    changes=$(ls "$(tree_of one)"/build/tarsiko_*.changes 2>/dev/null | head -n 1)
    [ -n "$changes" ] || { echo "FAIL: no .changes beside $one"; exit 1; }
    # Every tag is shown, and any of them fails the check.
    out=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" 2>&1)
    status=$?
    grep -v 'running with root privileges' <<<"$out"
    [ $status -eq 0 ] || fail "lintian tagged the upload"
    ! grep -q 'hardening-' <<<"$out" || fail "lintian found the program not hardened"
    contents=$(dpkg-deb -c "$one" | awk '{print $6}')
    for file in ./usr/bin/tarsiko ./usr/share/applications/$id.desktop \
        ./usr/share/kio/servicemenus/$id.desktop ./usr/share/nemo/actions/tarsiko.nemo_action \
        ./usr/share/man/man1/tarsiko.1.gz ./usr/share/man/ru/man1/tarsiko.1.gz \
        ./usr/share/metainfo/$id.metainfo.xml; do
        grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
    done
    depends=", $(dpkg-deb -f "$one" Depends),"
    [[ $depends == *", qt6-translations-l10n,"* ]] || fail "the package does not depend on qt6-translations-l10n"
    ;;
*)
    echo "unknown check '$check'"
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "PASS: $check"
exit $((failures > 0))
