# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarsiko developers
# Sourced by the scripts that look at the About box on a screen: its own
# title strip as it must show there.

# The strip's height and colours, as the box draws them.
strip_h=24
strip_face="44 72 117"
close_w=36

# "ok ..." when the strip in screenshot $1 is as drawn; otherwise what is not.
strip_report() {
    local shot=$1 x=$2 y=$3 w=$4
    local rgb=$work/strip.rgb
    convert "$shot" -alpha off -crop "${w}x${strip_h}+$x+$y" +repage -depth 8 "rgb:$rgb" || return 1
    od -An -v -tu1 -w3 "$rgb" | awk -v w="$w" -v h="$strip_h" -v cw="$close_w" -v face="$strip_face" '
        BEGIN { split(face, f, " ") }
        { i = NR - 1; px = i % w; py = int(i / w)
          if ($1 != f[1] || $2 != f[2] || $3 != f[3]) { ink[px] = 1; inked++ } }
        END {
            if (NR != w * h) { print "cropped " NR " pixels"; exit 1 }
            if (inked > w * h / 3) { print "mostly not the strip'"'"'s face (" inked " pixels)"; exit 1 }
            # The caption: inked columns from the left, ended by a gap of 12.
            last = -1
            for (c = 0; c < w - cw; c++) if (ink[c]) { if (last >= 0 && c - last > 12) break; if (first == "") first = c; last = c }
            if (first == "" || first > 12 || last < 40) { print "no caption at the left (" first ".." last ")"; exit 1 }
            for (c = last + 13; c < w - cw; c++) if (ink[c]) { print "something drawn at column " c ", between the caption and the close box"; exit 1 }
            runs = 0; prev = 0; cf = ""
            for (c = w - cw; c < w; c++) { if (ink[c] && !prev) runs++; if (ink[c]) { if (cf == "") cf = c; cl = c }; prev = ink[c] }
            if (runs != 1) { print runs " glyphs in the close box"; exit 1 }
            mid = (cf + cl) / 2 - (w - cw / 2)
            if (cl - cf < 7 || mid > 2 || mid < -2) { print "the cross stands at " cf ".." cl; exit 1 }
            print "ok: caption in columns " first ".." last ", one cross in " cf ".." cl ", plain between" }'
}

