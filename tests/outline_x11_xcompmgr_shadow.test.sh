#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# The window on an X server with the xcompmgr compositor drawing its own
# shadows (-c) under openbox.
exec bash "$(dirname "$0")/outline_x11.test.sh" "$1" --xcompmgr-shadow
