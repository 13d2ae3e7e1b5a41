#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The window as an X11 client inside a Wayland session (weston's XWayland):
# still its outline, not a rectangle.
exec bash "$(dirname "$0")/outline_wayland.test.sh" "$1" --xwayland
