// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/chrome/window_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarsiko {

namespace {

using R = OutlineRule;

constexpr OutlinePiece kPieces[] = {
    {"ProgressBar1", "ProgressBar1", R::Margins, 3, 4, 10, 5},
    {"Dir1", "Dir1", R::Margins, 3, 4, 10, 5},
    {"File1", "File1", R::Margins, 3, 4, 10, 5},
    {"Check1", "Check1", R::Margins, 3, 4, 10, 10},
    {"Check2", "Check2", R::Margins, 3, 4, 10, 10},
    {"Check4", "Check4", R::Margins, 3, 4, 10, 10},
    {"Drive1", "Drive1", R::Margins, 3, 4, 10, 10},
    {"Command5", "Command5", R::Margins, 0, 1, 1, 1},
    {"Command1", "Command1", R::Margins, 0, 1, 1, 1},
    {"cap", "File1", R::CapAbove, 0, 0, 150, 100},
    {"Label1", "Label1", R::Margins, 4, 5, 20, 10},
    {"Text1", "Text1", R::Margins, 4, 5, 20, 10},
    {"Label2", "Label2", R::ScaledBottom, 4, 5, 20, 10},
    {"Text2", "Text2", R::Margins, 4, 5, 20, 10},
    {"Command2", "Command2", R::Margins, 0, 1, 1, 1},
    {"Command4", "Command4", R::Margins, 0, 1, 1, 1},
    {"Command3", "Command3", R::Margins, 0, 1, 1, 1},
};

// The dome over the file list reaches this far below the list's top...
constexpr double kCapDrop = 25;
// ...stretched by this factor.
constexpr double kCapStretch = 3.2;
// The extension label's piece reaches this much further down.
constexpr double kLabelStretch = 1.2;

int toPixel(double value)
{
    return int(std::nearbyint(value));
}

int pieceIndex(const char *name)
{
    for (size_t i = 0; i < std::size(kPieces); ++i) {
        if (std::strcmp(kPieces[i].name, name) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

std::span<const OutlinePiece> outlinePieces()
{
    return kPieces;
}

RoundRect outlineRect(const OutlinePiece &piece, const TwipsRect &c, PixelDensity density)
{
    const double tx = density.twipsPerPixelX, ty = density.twipsPerPixelY;
    RoundRect r;
    r.ellipseWidth = piece.ellipseWidth;
    r.ellipseHeight = piece.ellipseHeight;
    if (piece.rule == R::CapAbove) {
        r.left = toPixel(c.left / tx);
        r.top = toPixel(1 / ty); // one twip below the window's top edge
        r.right = toPixel((c.left + c.width) / tx);
        r.bottom = toPixel((c.top / ty - kCapDrop) * kCapStretch);
        return r;
    }
    r.left = toPixel(c.left / tx - piece.inner);
    r.top = toPixel(c.top / ty - piece.inner);
    r.right = toPixel((c.left + c.width) / tx + piece.outer);
    const double bottom = (c.top + c.height) / ty + piece.outer;
    r.bottom = toPixel(piece.rule == R::ScaledBottom ? bottom * kLabelStretch : bottom);
    return r;
}

QRegion roundRectRegion(const RoundRect &r)
{
    const int left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    // The right and bottom edge lines are not part of the shape.
    const int right = std::max(r.left, r.right) - 1, bottom = std::max(r.top, r.bottom) - 1;
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return {};
    const int ew = std::min(width, std::abs(r.ellipseWidth));
    const int eh = std::min(height, std::abs(r.ellipseHeight));
    if (ew < 2 || eh < 2)
        return QRegion(left, top, width, height);

    const double a = ew / 2.0, b = eh / 2.0;
    const int cornerRows = (eh + 1) / 2;
    QRegion region;
    if (height > 2 * cornerRows)
        region = QRegion(left, top + cornerRows, width, height - 2 * cornerRows);
    for (int i = 0; i < cornerRows; ++i) {
        // Row i from the top (and from the bottom): its pixels whose centres
        // lie inside the ellipse.
        const double dy = (b - (i + 0.5)) / b;
        const double halfWidth = a * std::sqrt(std::max(0.0, 1 - dy * dy));
        const int inset = std::max(0, int(std::ceil(a - halfWidth - 0.5)));
        const int rowWidth = width - 2 * inset;
        if (rowWidth <= 0)
            continue;
        region += QRect(left + inset, top + i, rowWidth, 1);
        region += QRect(left + inset, bottom - 1 - i, rowWidth, 1);
    }
    return region;
}

QRegion windowOutline(const ControlGeometry &geometry, PixelDensity density)
{
    std::optional<QRegion> pieces[std::size(kPieces)];
    for (size_t i = 0; i < std::size(kPieces); ++i) {
        if (const auto control = geometry(kPieces[i].control))
            pieces[i] = roundRectRegion(outlineRect(kPieces[i], *control, density));
    }
    const auto piece = [&](const char *name) -> std::optional<QRegion> & {
        return pieces[pieceIndex(name)];
    };
    // A join needs both regions; a missing one leaves the destination as it was.
    const auto join = [](std::optional<QRegion> &into, const std::optional<QRegion> &from) {
        if (into && from)
            *into += *from;
    };

    join(piece("Label1"), piece("Text1"));
    join(piece("Label2"), piece("Text2"));
    std::optional<QRegion> &outline = piece("Dir1");
    for (const char *name :
         {"ProgressBar1", "File1", "Check1", "Check2", "Check4", "Drive1", "Command5", "Command1",
          "cap", "Label1", "Label2", "Command2", "Command4", "Command3"})
        join(outline, piece(name));
    return outline.value_or(QRegion());
}

QRegion frameRegion(const QRegion &outline, int width, int height)
{
    QRegion inside = outline;
    for (int d = 1; d <= width; ++d)
        inside &= outline.translated(d, 0) & outline.translated(-d, 0);
    for (int d = 1; d <= height; ++d)
        inside &= outline.translated(0, d) & outline.translated(0, -d);
    return outline - inside;
}

} // namespace tarsiko
