#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Draws the About box picture: a tarsier on a branch under the moon, the
# animal the program is named after. Needs ImageMagick's convert.
# Usage: draw_picture.sh [output.jpg]
set -eu
out=${1:-"$(dirname "$0")/images/tarsier.jpg"}
convert -size 183x237 gradient:'#0b1d3a-#2f6f73' \
    -fill '#f4efc8' -draw 'circle 150,34 150,54' \
    -fill '#0b1d3a' -draw 'circle 160,28 160,46' \
    -fill '#e8e2b0' -draw 'point 20,20 point 44,60 point 90,14 point 70,40 point 120,70 point 12,96' \
    -stroke '#4a2f1b' -strokewidth 9 -draw 'line -5,200 190,176' \
    -stroke '#4a2f1b' -strokewidth 4 -draw 'line 140,182 176,150' \
    -stroke none -fill '#3f7d3a' -draw 'ellipse 178,146 14,7 0,360' -draw 'ellipse 160,160 11,6 0,360' \
    -fill '#9a6a3f' -draw 'ellipse 92,158 30,38 0,360' \
    -stroke '#9a6a3f' -strokewidth 5 -fill none -draw 'bezier 118,176 150,205 160,222 176,236' \
    -stroke none -fill '#9a6a3f' -draw 'circle 92,104 92,140' \
    -fill '#b88457' -draw 'circle 60,72 60,86' -draw 'circle 124,72 124,86' \
    -fill '#e8b59a' -draw 'circle 60,72 60,80' -draw 'circle 124,72 124,80' \
    -fill '#f6f0e6' -draw 'ellipse 92,120 22,16 0,360' \
    -fill '#e7a21c' -draw 'circle 74,100 74,119' -draw 'circle 110,100 110,119' \
    -fill '#c76f10' -draw 'circle 74,100 74,113' -draw 'circle 110,100 110,113' \
    -fill '#111111' -draw 'circle 74,100 74,109' -draw 'circle 110,100 110,109' \
    -fill '#ffffff' -draw 'circle 70,95 70,98' -draw 'circle 106,95 106,98' \
    -fill '#3a2a20' -draw 'ellipse 92,121 3,2 0,360' \
    -stroke '#3a2a20' -strokewidth 1.5 -fill none -draw 'arc 84,120 100,132 20,160' \
    -stroke '#9a6a3f' -strokewidth 6 -draw 'line 70,186 62,198' -draw 'line 114,186 122,196' \
    -stroke none -fill '#c9976a' -draw 'circle 62,199 62,204' -draw 'circle 122,197 122,202' \
    -font DejaVu-Serif-Bold -pointsize 20 -fill '#f4efc8' -gravity south -annotate +0+6 'Tarsiko' \
    -quality 90 -strip "$out"
