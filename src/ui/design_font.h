// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QFont>

namespace tarsiko {

// The layout was drawn for a small dialog font. This picks the desktop's
// sans-serif family at the largest size at which every design text of the main
// window fits its control: one-line captions within their width, check-box
// captions within two lines, a text line within the status line's height.
QFont fitDesignFont(const QFont &base);

namespace design {
struct Control;
}
// The width a control's caption may take: its own, or for a caption sized to
// its text, the room beside it.
int captionRoom(const design::Control &c);

// True when every design text fits with this font.
bool designTextsFit(const QFont &font);

} // namespace tarsiko
