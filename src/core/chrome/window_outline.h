// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QRegion>

#include <functional>
#include <optional>
#include <span>

namespace tarsiko {

// A control's rectangle in twips, as the control holds it.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// The screen's twips per pixel: 15 at 96 dpi, 12 at 120 dpi.
struct PixelDensity {
    double twipsPerPixelX = 15, twipsPerPixelY = 15;
};

// A rounded rectangle in pixels: its four edges, the right and bottom ones
// lying outside the shape, and the width and height of the ellipse that
// rounds each corner.
struct RoundRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int ellipseWidth = 0, ellipseHeight = 0;
    bool operator==(const RoundRect &) const = default;
};

// How a piece of the outline follows from its control.
enum class OutlineRule {
    Margins,      // the control's edges pushed out by the margins
    CapAbove,     // the dome from the window's top edge down over the file list
    ScaledBottom, // margins, with the bottom edge stretched by 1.2
};

// One of the seventeen pieces of the window's outline.
struct OutlinePiece {
    const char *name;    // the control's name; "cap" for the dome over the file list
    const char *control; // the control it is drawn round
    OutlineRule rule;
    int inner; // pixels added outwards on the left and top
    int outer; // pixels added outwards on the right and bottom
    int ellipseWidth, ellipseHeight;
};

// The pieces in the order they are built.
std::span<const OutlinePiece> outlinePieces();

// A piece's rectangle: every edge is worked out in double precision and only
// the result is rounded, to the nearest pixel with halves to the even one.
RoundRect outlineRect(const OutlinePiece &piece, const TwipsRect &control, PixelDensity density);

// The run-time rectangle of the named control; empty when there is none.
using ControlGeometry = std::function<std::optional<TwipsRect>(const char *name)>;

// The region of a rounded rectangle, made as the platform makes it: the shape
// covers the pixels from left to right - 2 and from top to bottom - 2 (a
// filled rounded rectangle without its right and bottom edge line), and each
// corner follows a quarter of the ellipse, keeping the pixels whose centres
// lie inside it. The ellipse is shrunk to the rectangle where it is larger;
// one narrower than 2 pixels leaves the corners square.
QRegion roundRectRegion(const RoundRect &r);

// The window's outline: the union of the pieces, joined in the order the
// window has always used (the labels take their text boxes in first, then
// everything is added to the folder list's piece). A piece whose control is
// missing adds nothing; without the folder list there is no outline at all and
// the result is empty.
QRegion windowOutline(const ControlGeometry &geometry, PixelDensity density);

// The frame painted along the inside of an outline: its pixels that lie within
// `width` pixels horizontally or `height` pixels vertically of its outside.
QRegion frameRegion(const QRegion &outline, int width, int height);

} // namespace tarsiko
