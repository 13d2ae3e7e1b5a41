#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Builds the Debian package the way Debian's own builders do ("./dev deb"):
# the source package (.dsc and .tar.xz) from the checkout's current commit
# (committed work only), then "dpkg-buildpackage -us -uc" on that source
# package, as an unprivileged user, in a fresh Debian 12 chroot that holds
# nothing beyond debootstrap's minimal system, build-essential and the
# Build-Depends; then installs the .deb there and starts its program with
# --version, and runs lintian --pedantic on what it built. The chroot is made
# from the first Debian mirror apt is configured with (and through apt's proxy,
# if it has one), and removed at the end.
#   tools/chroot-deb.sh [OUT_DIR]
# OUT_DIR (build-deb/ in the checkout by default) gets the source package, the
# .deb, its debugging symbols, the .buildinfo, the .changes and build.log, and
# is given to the checkout's owner. DEB_BUILD_OPTIONS (nocheck, ...) is passed
# on; the chroot is made under CHROOT_PARENT (/var/tmp by default). Needs root,
# debootstrap, dpkg-dev, git and lintian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-deb}")
say() { echo "chroot-deb: $*" >&2; }
[ "$(id -u)" = 0 ] || { say "needs root (debootstrap, chroot)"; exit 2; }
for tool in debootstrap dpkg-source git lintian; do
    command -v "$tool" >/dev/null || { say "$tool is missing"; exit 2; }
done

started=$(date +%s)
lap=$started
# Seconds since the last call, for the timings printed at the end.
laps=()
lap() {
    local now
    now=$(date +%s)
    laps+=("$1: $((now - lap)) s")
    lap=$now
}

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${CHROOT_PARENT:-/var/tmp}/tarsiko-deb.XXXXXX")
# Nothing is mounted in the chroot, so removing it stays on its file system.
trap 'rm -rf --one-file-system "$work"' EXIT
chmod 755 "$work"

# The source package, from the commit alone.
commit=$(git -C "$root" rev-parse HEAD)
say "source package $version at $(git -C "$root" log -1 --format='%h %s' "$commit")"
mkdir "$work/source"
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="tarsiko-$version/" "$commit" | tar -C "$work/source" -xf -
(cd "$work/source" && dpkg-source --build "tarsiko-$version" >/dev/null)
lap "source package"

# A fresh chroot.
mirror=$("$root/tools/debian-mirror.sh")
proxy=
eval "$(apt-config shell proxy Acquire::http::Proxy)"
chroot_dir=$work/chroot
say "debootstrap bookworm from $mirror${proxy:+ through $proxy}"
http_proxy=${proxy:-${http_proxy:-}} \
    debootstrap --variant=minbase --include=build-essential bookworm "$chroot_dir" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log"; exit 1; }
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
if [ -n "$proxy" ]; then
    echo "Acquire::http::Proxy \"$proxy\";" >"$chroot_dir/etc/apt/apt.conf.d/01proxy"
fi
lap "debootstrap"

# The build folder's name is the work folder's, so no two builds share one.
build=/build/${work##*/}
mkdir -p "$chroot_dir$build/in"
cp "$work/source/tarsiko_$version.dsc" "$work/source/tarsiko_$version.tar.xz" "$chroot_dir$build/in/"
in_chroot() {
    chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
say "installing the Build-Depends"
in_chroot bash -ec "apt-get update -q
    apt-get build-dep -y -q --no-install-recommends $build/in/tarsiko_$version.dsc
    useradd --create-home builder
    chown -R builder: /build" >"$work/build-deps.log" 2>&1 || { tail -n 20 "$work/build-deps.log"; exit 1; }
lap "Build-Depends"

say "dpkg-buildpackage -us -uc in $build as builder"
status=0
in_chroot runuser -u builder -- /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/builder LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" bash -ec "cd $build
    dpkg-source --extract in/tarsiko_$version.dsc tarsiko-$version
    cd tarsiko-$version
    dpkg-buildpackage -us -uc" >"$work/build.log" 2>&1 || status=$?
lap "dpkg-buildpackage"

mkdir -p "$out"
rm -f "$out"/tarsiko_* "$out"/tarsiko-dbgsym_* "$out/build.log"
cp "$work/build.log" "$out/"
[ "$status" = 0 ] || { tail -n 40 "$work/build.log"; say "the build failed (see $out/build.log)"; exit 1; }
cp "$chroot_dir$build"/tarsiko_* "$chroot_dir$build"/tarsiko-dbgsym_* "$out/"
# The package installs there with what it depends on, and its program starts.
say "installing the package in the chroot"
installed=$(in_chroot bash -ec "apt-get install -y -q --no-install-recommends $build/tarsiko_${version}_$arch.deb >&2
    XDG_RUNTIME_DIR=/tmp QT_QPA_PLATFORM=offscreen tarsiko --version" 2>>"$out/build.log") || true
[ "$installed" = "tarsiko $version" ] ||
    { say "the installed package's tarsiko --version said '$installed' (see $out/build.log)"; exit 1; }
lap "install"
# The source package built in the chroot is the one made here.
cmp -s "$work/source/tarsiko_$version.dsc" "$out/tarsiko_$version.dsc" ||
    say "note: the chroot's source package differs from the one made from the commit"

say "lintian --pedantic"
lint=0
tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
    "$out/tarsiko_${version}_$arch.changes" 2>&1) || lint=$?
grep -v 'running with root privileges' <<<"$tags" || true
lap "lintian"
chown -R "$(stat -c %u:%g "$root")" "$out"

ls -l "$out"
printf 'chroot-deb: %s\n' "${laps[@]}" >&2
say "total: $(($(date +%s) - started)) s"
[ "$lint" = 0 ] || { say "lintian tagged the upload"; exit 1; }
say "built $out/tarsiko_${version}_$arch.deb"
