// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Work over many items shared among a few threads, for the folders of a
// million names: the items are cut into contiguous parts, one per thread, and
// the calling thread takes the first part itself. Below a few thousand items
// a part is not worth a thread, and everything runs on the calling thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace tarsiko {

// The fewest items worth a thread of their own.
inline constexpr size_t itemsPerThread = 16384;

// How many parts `count` items are cut into with at most `threads` threads
// (0: as many as the machine has, at most eight), each of at least
// `perThread` items.
inline unsigned partCount(size_t count, unsigned threads, size_t perThread = itemsPerThread)
{
    if (count < 2 * perThread)
        return 1;
    // The system is asked once: the answer takes a read of a file in /sys.
    static const unsigned machine = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (threads == 0)
        threads = machine;
    return unsigned(std::clamp<size_t>(count / perThread, 1, threads));
}

// Where part p of `parts` begins, for `count` items: part p is
// [partBegin(p), partBegin(p + 1)).
inline size_t partBegin(size_t count, unsigned parts, unsigned p)
{
    return count / parts * p + std::min<size_t>(p, count % parts);
}

// Runs work(p, begin, end) for every part, part 0 on the calling thread, and
// returns when all have ended. A part whose thread cannot be started (the
// system's limit on threads) runs on the calling thread too. work must not
// throw.
inline void forEachPart(size_t count, unsigned parts,
                        const std::function<void(unsigned, size_t, size_t)> &work)
{
    std::vector<std::thread> others;
    others.reserve(parts > 0 ? parts - 1 : 0);
    unsigned started = 1;
    for (; started < parts; ++started) {
        try {
            others.emplace_back(work, started, partBegin(count, parts, started),
                                partBegin(count, parts, started + 1));
        } catch (const std::system_error &) {
            break;
        }
    }
    for (unsigned p = started; p < parts; ++p)
        work(p, partBegin(count, parts, p), partBegin(count, parts, p + 1));
    if (parts > 0)
        work(0, 0, partBegin(count, parts, 1));
    for (std::thread &t : others)
        t.join();
}

// std::sort over [first, last) on up to `threads` threads: the parts are
// sorted each on its own, then merged two by two. less must be a strict weak
// order; where it is total the result is the one std::sort gives.
template <typename It, typename Less>
void sortInParts(It first, It last, Less less, unsigned threads)
{
    const size_t count = size_t(std::distance(first, last));
    const unsigned parts = partCount(count, threads);
    forEachPart(count, parts, [&](unsigned, size_t begin, size_t end) {
        std::sort(first + begin, first + end, less);
    });
    for (unsigned width = 1; width < parts; width *= 2) {
        const unsigned merges = (parts + 2 * width - 1) / (2 * width);
        forEachPart(merges, merges, [&](unsigned m, size_t, size_t) {
            const unsigned a = m * 2 * width;
            const unsigned b = std::min(a + width, parts);
            const unsigned c = std::min(a + 2 * width, parts);
            if (b < c)
                std::inplace_merge(first + partBegin(count, parts, a),
                                   first + partBegin(count, parts, b),
                                   first + partBegin(count, parts, c), less);
        });
    }
}

} // namespace tarsiko
