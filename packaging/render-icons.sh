#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Renders Tarsiko's pictures from their SVG sources into the PNGs kept in the
# repository: the icon theme sizes, the window icon and the two jump-button
# pictures. Run it after changing any drawing and commit the PNGs it writes;
# the build itself never needs a renderer.
#   packaging/render-icons.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
command -v rsvg-convert >/dev/null || {
    echo "render-icons: rsvg-convert is missing (Debian: apt-get install librsvg2-bin)" >&2
    exit 2
}

icon=$here/icons/hicolor/scalable/apps/org.tarsiko.Tarsiko.svg
small=$here/art/org.tarsiko.Tarsiko-16.svg
images=$root/src/ui/images

render() { # source width height output
    mkdir -p "$(dirname "$4")"
    rsvg-convert --width "$2" --height "$3" --format png "$1" --output "$4"
    echo "wrote ${4#"$root"/}"
}

# The 16-pixel icon is drawn on its own grid; the larger ones scale the full art.
render "$small" 16 16 "$here/icons/hicolor/16x16/apps/org.tarsiko.Tarsiko.png"
for size in 32 48 256; do
    render "$icon" $size $size "$here/icons/hicolor/${size}x${size}/apps/org.tarsiko.Tarsiko.png"
done

# The window icon: the same art at the two sizes a window list shows.
render "$small" 16 16 "$images/tarsiko-16.png"
render "$icon" 32 32 "$images/tarsiko-32.png"

# The pictures on the Desktop and My Documents buttons, 20x19 pixels each.
render "$here/art/desktop.svg" 20 19 "$images/desktop.png"
render "$here/art/documents.svg" 20 19 "$images/documents.png"
