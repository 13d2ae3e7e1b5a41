#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Prints the Debian mirror this machine's apt is configured with (the first
# one that is not the security archive), or deb.debian.org where there is none:
# the mirror a chroot of this machine's is made from.
#   tools/debian-mirror.sh
set -euo pipefail
mirror=$(grep -rhoE '^(deb|URIs:) +https?://[^ ]*debian/?' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
    awk '{print $2}' | grep -v security | head -n 1 || true)
echo "${mirror:-http://deb.debian.org/debian}"
