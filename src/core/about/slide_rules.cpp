// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/about/slide_rules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace tarsiko::about {

std::array<int, kAnimationEntries> animationTable()
{
    return {SlideRight,
            SlideLeft,
            SlideDown,
            SlideRight | SlideDown,
            SlideLeft | SlideDown,
            SlideUp,
            SlideRight | SlideUp,
            SlideCentre,
            SlideRight | SlideDown,
            SlideCentre};
}

std::optional<int> indexFromUniform(double value)
{
    const double whole = std::floor(value * kAnimationEntries);
    // NaN fails both comparisons and is drawn again as well.
    if (!(whole >= 0 && whole <= kAnimationEntries - 1))
        return std::nullopt;
    return int(whole);
}

int drawIndex(const std::function<double()> &uniform)
{
    for (;;) {
        if (const std::optional<int> index = indexFromUniform(uniform()))
            return *index;
    }
}

namespace {

class ClockSeededSource final : public UniformSource {
public:
    void seedFromClock() override
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        engine_.seed(
            std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    // 53 random bits scaled into [0, 1): never 1 itself.
    double next() override { return double(engine_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine_;
};

int scaled(double t, int length)
{
    return int(std::lround(t * length));
}

} // namespace

std::shared_ptr<UniformSource> makeClockSeededSource()
{
    return std::make_shared<ClockSeededSource>();
}

SlideFrame slideFrame(int flags, SlideWay way, double t, QSize size)
{
    t = std::clamp(t, 0.0, 1.0);
    const QRect client(QPoint(0, 0), size);
    if (flags & SlideCentre) {
        const double shown = way == SlideWay::In ? t : 1.0 - t;
        const int w = scaled(shown, size.width());
        const int h = scaled(shown, size.height());
        if (w == 0 || h == 0)
            return {QRect(), QPoint(0, 0)};
        return {QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h), QPoint(0, 0)};
    }
    // Along an axis the content moves the whole length during the slide:
    // sliding in it travels from one length away to its place, sliding out
    // from its place to one length away, always in the flag's direction.
    const auto shift = [&](int positive, int negative, int length) {
        const int sign = (flags & positive) ? 1 : (flags & negative) ? -1 : 0;
        const int travelled = scaled(t, length);
        return way == SlideWay::In ? sign * (travelled - length) : sign * travelled;
    };
    const QPoint offset(shift(SlideRight, SlideLeft, size.width()),
                        shift(SlideDown, SlideUp, size.height()));
    return {client.translated(offset).intersected(client), offset};
}

QPoint centredTopLeft(const QRect &screen, QSize outer)
{
    return {screen.left() + screen.width() / 2 - outer.width() / 2,
            screen.top() + screen.height() / 2 - outer.height() / 2};
}

QRect placeInFreeSpace(QSize size, const QRect &freeSpace)
{
    const int left = freeSpace.left() + std::max(0, (freeSpace.width() - size.width()) / 2);
    const int top = freeSpace.top() + std::max(0, (freeSpace.height() - size.height()) / 2);
    return {QPoint(left, top), size};
}

} // namespace tarsiko::about
