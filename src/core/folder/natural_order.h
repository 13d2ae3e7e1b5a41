// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/process/parts.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarsiko {

// The order names are listed in: the Russian rules of the language (ё beside
// е, an accented letter beside its base letter, ß beside ss, Cyrillic before
// Latin), letter case ignored, and every run of decimal digits compared by its
// value, so Photo2 comes before Photo10. The rules are named, never taken from
// the process locale, so the order is the same under every locale.
//
// The key is a byte string whose plain byte order (memcmp) is that order; it
// is computed once per name. Where the collation data cannot be loaded, the
// code-point key below stands in for it. Digit runs are compared by value up
// to 254 digits, longer than any run in a file name but a whole-digit one.
void appendSortKey(QStringView text, std::string &key);

// <0, 0 or >0 by the keys above. Names whose keys are equal (a.txt and A.txt,
// x7 and x007) are ordered by their UTF-16 code units, so two different names
// never tie.
int naturalCompare(QStringView a, QStringView b);

// The code-point natural key: letter case folded away, digit runs by value,
// every other character by its code point. Built from the text alone.
using NaturalKey = std::u32string;
// Appends the key of text to key.
void appendNaturalKey(QStringView text, NaturalKey &key);
// The key alone (for the tests, which hold the sort keys against it; the
// program appends keys).
inline NaturalKey naturalKey(QStringView text)
{
    NaturalKey key;
    key.reserve(size_t(text.size()) + 4);
    appendNaturalKey(text, key);
    return key;
}

// The code-point key written as bytes whose plain byte order (memcmp) is the
// order of the key above: code points in UTF-8 (whose byte order is their
// order; unpaired surrogates take the three bytes any other code point of
// their range would), the length of a digit run as 0xF8 and one byte, or 0xF9
// and four bytes for a run of 256 digits or more (no UTF-8 byte is that
// large). An ASCII name's key takes a byte a character instead of four.
void appendNaturalKeyBytes(QStringView text, std::string &key);

// The order of n items (fewer than 2^32) by their sort keys, keyOf(i) giving
// item i's key as a std::string_view: place i of the result holds the index
// of the item that goes there. Items with equal keys are ordered by
// tieLess(a, b), which must be a strict order, so the order is total. Many
// items are sorted on up to `threads` threads (see sortInParts); keyOf and
// tieLess must then be safe to call from several threads at once. Besides the
// keys it holds twelve bytes an item while it sorts.
template <typename KeyOf, typename TieLess>
std::vector<std::uint32_t> orderBySortKeys(size_t n, KeyOf keyOf, TieLess tieLess,
                                           unsigned threads = 1)
{
    std::vector<std::uint32_t> result;
    if (n == 0)
        return result;
    // The names of one folder often share a beginning ("IMG_", "Photo"). Past
    // the part every key shares, the next eight bytes of each key, read as
    // one big-endian number, decide most comparisons without looking at the
    // keys themselves.
    const std::string_view first = keyOf(size_t(0));
    size_t common = first.size();
    for (size_t i = 1; i < n && common > 0; ++i) {
        const std::string_view b = keyOf(i);
        const size_t limit = std::min(common, b.size());
        size_t k = 0;
        while (k < limit && first[k] == b[k])
            ++k;
        common = k;
    }
#pragma pack(push, 4)
    struct Slot {
        std::uint64_t head; // bytes [common, common + 8) of the key, 0 past its end
        std::uint32_t index;
    };
#pragma pack(pop)
    static_assert(sizeof(Slot) == 12);
    std::vector<Slot> order(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view key = keyOf(i);
        std::uint64_t head = 0;
        for (size_t k = 0; k < 8; ++k) {
            const size_t at = common + k;
            head = head << 8 | (at < key.size() ? std::uint8_t(key[at]) : 0u);
        }
        order[i] = Slot{head, std::uint32_t(i)};
    }
    // A key that ends inside the eight bytes has its head padded with zero
    // bytes, which a longer key may hold too (a name with U+0000 cannot be
    // listed, but a text could): equal heads always fall back to the keys.
    sortInParts(
        order.begin(), order.end(),
        [&](const Slot &a, const Slot &b) {
            if (a.head != b.head)
                return a.head < b.head;
            const std::string_view ka = keyOf(a.index), kb = keyOf(b.index);
            const size_t skip = std::min({ka.size(), kb.size(), common + 8});
            if (const int c = ka.substr(skip).compare(kb.substr(skip)); c != 0)
                return c < 0;
            return tieLess(size_t(a.index), size_t(b.index));
        },
        threads);
    result.resize(n);
    for (size_t i = 0; i < n; ++i)
        result[i] = order[i].index;
    return result;
}

// Sorts items naturally by textOf(item); items whose texts have equal keys are
// ordered by the bytes bytesOf(item) gives, so the order is total and fixed.
template <typename T, typename TextOf, typename BytesOf>
void sortNaturally(std::vector<T> &items, TextOf textOf, BytesOf bytesOf)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    // All keys stand in one buffer, one after the other: a folder of many
    // files costs one allocation here, not one per name.
    std::string keys;
    std::vector<size_t> ends;
    ends.reserve(n);
    for (const T &item : items) {
        appendSortKey(textOf(item), keys);
        ends.push_back(keys.size());
    }
    const auto keyOf = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(keys.data() + begin, ends[i] - begin);
    };
    std::vector<std::uint32_t> order = orderBySortKeys(
        n, keyOf, [&](size_t a, size_t b) { return bytesOf(items[a]) < bytesOf(items[b]); });
    // Put the items in that order where they stand, cycle by cycle: place i
    // takes the item order[i] names, whose place takes the next, and so on.
    // A placed slot is marked with n.
    for (size_t i = 0; i < n; ++i) {
        if (order[i] == std::uint32_t(n) || order[i] == i)
            continue;
        T held = std::move(items[i]);
        size_t to = i;
        while (order[to] != i) {
            const size_t from = order[to];
            items[to] = std::move(items[from]);
            order[to] = std::uint32_t(n);
            to = from;
        }
        items[to] = std::move(held);
        order[to] = std::uint32_t(n);
    }
}

} // namespace tarsiko
