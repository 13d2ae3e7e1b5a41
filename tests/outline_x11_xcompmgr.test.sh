#!/usr/bin/env bash
# The window on an X server with the xcompmgr compositor.
exec bash "$(dirname "$0")/outline_x11.test.sh" "$1" --xcompmgr
