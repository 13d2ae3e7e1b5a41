#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Runs CI (.ci/run) inside a Debian 12 chroot, where Debian's own builders run
# a package's tests: no display, no FUSE, no loop devices, and nothing mounted
# in it, /proc included, beyond what debootstrap left there.
#   tools/chroot-test.sh [CHROOT]
# CHROOT defaults to /work/chroot/bookworm and is made with debootstrap
# (minbase) from the first Debian mirror apt is configured with when it is not
# there yet. A clean clone of the checkout's current commit (committed work
# only) is copied into CHROOT/root/tarsiko and .ci/run runs there as root; its
# exit status is this script's. Needs root, debootstrap and git.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
chroot_dir=${1:-/work/chroot/bookworm}
[ "$(id -u)" = 0 ] || { echo "chroot-test: needs root" >&2; exit 2; }

if [ ! -x "$chroot_dir/bin/bash" ]; then
    command -v debootstrap >/dev/null || { echo "chroot-test: debootstrap is missing" >&2; exit 2; }
    mirror=$("$root/tools/debian-mirror.sh")
    echo "chroot-test: debootstrap bookworm into $chroot_dir from $mirror"
    debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror"
fi

# The name server, so that apt-get inside reaches the mirror.
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"

commit=$(git -C "$root" rev-parse HEAD)
rm -rf "$chroot_dir/root/tarsiko"
git clone --quiet --no-hardlinks "$root" "$chroot_dir/root/tarsiko"
git -C "$chroot_dir/root/tarsiko" checkout --quiet --detach "$commit"
echo "chroot-test: running .ci/run at $(git -C "$root" log -1 --format='%h %s' "$commit")"

# A clean environment: what a build daemon would give.
exec chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 /bin/bash -c 'cd /root/tarsiko && bash .ci/run'
