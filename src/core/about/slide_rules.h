// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The rules behind the About box's slide: the table of directions, the random
// draw of an entry, where the content stands at each moment of a slide, and
// where the dialog and its text picture are placed.
namespace tarsiko::about {

// Direction flags of one slide; they combine (5 = right and down).
enum SlideFlag : int {
    SlideRight = 1,   // left to right
    SlideLeft = 2,    // right to left
    SlideDown = 4,    // top to bottom
    SlideUp = 8,      // bottom to top
    SlideCentre = 16, // grows from the centre, shrinks back into it
};

inline constexpr int kAnimationEntries = 10;

// The ten directions a slide is drawn from. Down-right and the centre effect
// appear twice each; up-left (10) is not among them.
std::array<int, kAnimationEntries> animationTable();

// The table index for one uniform value: the whole part of value × 10, or
// nothing when that lies outside 0..9 and the draw must be repeated.
std::optional<int> indexFromUniform(double value);

// Draws uniform values until one gives an index of the table.
int drawIndex(const std::function<double()> &uniform);

// A pseudo-random source of values in [0, 1).
class UniformSource {
public:
    virtual ~UniformSource() = default;
    virtual void seedFromClock() = 0;
    virtual double next() = 0;
};

// The program's own source: a Mersenne Twister seeded from the system clock.
std::shared_ptr<UniformSource> makeClockSeededSource();

enum class SlideWay { In, Out };

// What a slide shows at progress t (0 = start, 1 = end) in a client area of
// the given size: the content painted at offset, seen only within visible.
// Sliding in, the content enters from the edge it moves away from and ends in
// place; sliding out, it leaves moving the same way. The centre effect keeps
// the content in place and reveals (or hides) it from the middle outwards.
struct SlideFrame {
    QRect visible;
    QPoint offset;
    friend bool operator==(const SlideFrame &, const SlideFrame &) = default;
};
SlideFrame slideFrame(int flags, SlideWay way, double t, QSize size);

// Top-left corner that centres a window of the outer size on the screen:
// half the screen minus half the window, along each axis.
QPoint centredTopLeft(const QRect &screen, QSize outer);

// The text picture's place: its size centred in the free space around it,
// kept inside that space on the left and top when it is larger.
QRect placeInFreeSpace(QSize size, const QRect &freeSpace);

} // namespace tarsiko::about
