#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace tarsiko {

// The key a name sorts by in natural order: letter case folded away and every
// run of decimal digits compared by its value, so Photo2 comes before Photo10
// and a.txt before B.txt before c.txt. Built from the text alone, so the order
// is the same under every locale. Keys are computed once per name; comparing
// two keys is a plain lexicographic comparison.
using NaturalKey = std::u32string;
NaturalKey naturalKey(QStringView text);
// Appends the key of text to key.
void appendNaturalKey(QStringView text, NaturalKey &key);

// <0, 0 or >0. Names whose keys are equal (a.txt and A.txt, x7 and x007) are
// ordered by their UTF-16 code units, so two different names never tie.
int naturalCompare(QStringView a, QStringView b);

// Sorts items naturally by textOf(item); items whose texts have equal keys are
// ordered by the bytes bytesOf(item) gives, so the order is total and fixed.
template <typename T, typename TextOf, typename BytesOf>
void sortNaturally(std::vector<T> &items, TextOf textOf, BytesOf bytesOf)
{
    // All keys stand in one buffer, one after the other: a folder of many
    // files costs one allocation here, not one per name.
    size_t total = 0;
    for (const T &item : items)
        total += size_t(QStringView(textOf(item)).size()) + 4;
    NaturalKey keys;
    keys.reserve(total);
    std::vector<size_t> ends; // key i is keys[ends[i - 1], ends[i])
    ends.reserve(items.size());
    for (const T &item : items) {
        appendNaturalKey(textOf(item), keys);
        ends.push_back(keys.size());
    }
    const auto keyOf = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::u32string_view(keys.data() + begin, ends[i] - begin);
    };
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (const int c = keyOf(a).compare(keyOf(b)); c != 0)
            return c < 0;
        return bytesOf(items[a]) < bytesOf(items[b]);
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace tarsiko
