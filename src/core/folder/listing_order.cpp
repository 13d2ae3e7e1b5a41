// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/listing_order.h"

#include "core/folder/natural_order.h"
#include "core/process/parts.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace tarsiko {

namespace {

// What one part of the listing keeps: the places of the entries that stay,
// and their sort keys one after another, each ending where `ends` says. The
// parts are sorted where they stand: their keys are never copied together.
struct KeptPart {
    std::vector<std::uint32_t> at;
    std::string keys;
    std::vector<std::uint32_t> ends;

    std::string_view key(size_t j) const
    {
        const size_t begin = j == 0 ? 0 : ends[j - 1];
        return std::string_view(keys.data() + begin, ends[j] - begin);
    }
};

// The name as text, into the same string every time: most names are ASCII,
// and those take no allocation of their own.
void decodeInto(QByteArrayView name, QString &text)
{
    text.resize(name.size());
    auto *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            text = QString::fromUtf8(name);
            return;
        }
        out[i] = c;
    }
}

bool needsLook(DirEntry::Kind kind)
{
    return kind == DirEntry::Kind::Link || kind == DirEntry::Kind::Unknown;
}

void keepPart(const FolderListing &listing, const WildcardPattern &pattern, bool includeHidden,
              const KnownSortKeys *known, size_t begin, size_t end, KeptPart &part)
{
    part.at.reserve(end - begin);
    part.ends.reserve(end - begin);
    // Most keys take a byte or two a character.
    part.keys.reserve(size_t(listing.byteSize()) / std::max<size_t>(listing.size(), 1) * 2 *
                      (end - begin));
    QString text;
    for (size_t i = begin; i < end; ++i) {
        if (listing.kind(qsizetype(i)) == DirEntry::Kind::Folder)
            continue;
        const QByteArrayView name = listing.name(qsizetype(i));
        if (!includeHidden && name.startsWith('.'))
            continue;
        // The pattern is matched against the same text the key is made of.
        decodeInto(name, text);
        if (!pattern.matches(text))
            continue;
        part.at.push_back(std::uint32_t(i));
        if (const auto key = known ? known->find(name) : std::nullopt)
            part.keys.append(*key);
        else
            appendSortKey(text, part.keys);
        part.ends.push_back(std::uint32_t(part.keys.size()));
    }
    part.keys.shrink_to_fit(); // the guess above is a generous one
}

// Drops the links to folders from a part, keys and all.
void dropFolderLinks(const FolderListing &listing, const std::function<bool(qsizetype)> &isFolder,
                     KeptPart &part)
{
    bool looked = false;
    for (const std::uint32_t i : part.at)
        looked = looked || needsLook(listing.kind(qsizetype(i)));
    if (!looked)
        return;
    size_t to = 0, keyTo = 0, keyFrom = 0;
    for (size_t j = 0; j < part.at.size(); ++j) {
        const size_t keyEnd = part.ends[j];
        const std::uint32_t i = part.at[j];
        if (!needsLook(listing.kind(qsizetype(i))) || !isFolder(qsizetype(i))) {
            std::memmove(part.keys.data() + keyTo, part.keys.data() + keyFrom, keyEnd - keyFrom);
            keyTo += keyEnd - keyFrom;
            part.at[to] = i;
            part.ends[to] = std::uint32_t(keyTo);
            ++to;
        }
        keyFrom = keyEnd;
    }
    part.at.resize(to);
    part.ends.resize(to);
    part.keys.resize(keyTo);
}

} // namespace

qsizetype KnownSortKeys::make(const NameList &names, std::chrono::steady_clock::time_point until,
                              qsizetype atMost)
{
    constexpr qsizetype namesBetweenLooks = 32;
    QString text;
    qsizetype made = 0;
    for (; made < std::min(names.size(), atMost); ++made) {
        if (made % namesBetweenLooks == 0 && std::chrono::steady_clock::now() >= until)
            break;
        const QByteArrayView name = names.at(made);
        decodeInto(name, text);
        std::string key;
        appendSortKey(text, key);
        keys_.insert(name.toByteArray(), std::move(key));
    }
    return made;
}

std::optional<std::string_view> KnownSortKeys::find(QByteArrayView name) const
{
    // Looked up by the listing's own bytes, without a copy of them.
    const auto at = keys_.constFind(QByteArray::fromRawData(name.data(), name.size()));
    if (at == keys_.cend())
        return std::nullopt;
    return std::string_view(*at);
}

std::vector<std::uint32_t> listedOrder(const FolderListing &listing, const WildcardPattern &pattern,
                                       bool includeHidden,
                                       const std::function<bool(qsizetype)> &isFolder,
                                       unsigned threads, const KnownSortKeys *known)
{
    const size_t count = size_t(listing.size());
    const unsigned parts = partCount(count, threads);
    std::vector<KeptPart> kept(parts);
    forEachPart(count, parts, [&](unsigned p, size_t begin, size_t end) {
        keepPart(listing, pattern, includeHidden, known, begin, end, kept[p]);
    });

    // The links to folders go, always on this thread.
    for (KeptPart &part : kept)
        dropFolderLinks(listing, isFolder, part);

    // Item k of the whole is item k - first[p] of the part p it falls in.
    std::vector<size_t> first(kept.size() + 1, 0);
    for (size_t p = 0; p < kept.size(); ++p)
        first[p + 1] = first[p] + kept[p].at.size();
    const auto place = [&](size_t k) {
        const size_t p =
            size_t(std::upper_bound(first.begin(), first.end(), k) - first.begin()) - 1;
        return std::pair<const KeptPart &, size_t>(kept[p], k - first[p]);
    };
    const auto keyOf = [&](size_t k) {
        const auto [part, j] = place(k);
        return part.key(j);
    };
    const auto entryOf = [&](size_t k) {
        const auto [part, j] = place(k);
        return part.at[j];
    };
    std::vector<std::uint32_t> order = orderBySortKeys(
        first.back(), keyOf,
        [&](size_t a, size_t b) { return listing.name(entryOf(a)) < listing.name(entryOf(b)); },
        threads);
    // The keys are done with; the order becomes the entries' places in place.
    for (KeptPart &part : kept) {
        part.keys = {};
        part.ends = {};
    }
    for (std::uint32_t &k : order)
        k = entryOf(k);
    return order;
}

} // namespace tarsiko
