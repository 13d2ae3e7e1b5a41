// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/listing_order.h"

#include "core/folder/natural_order.h"
#include "core/process/parts.h"

#include <QString>

#include <cstring>

namespace tarsiko {

namespace {

// What one part of the listing keeps: the places of the entries that stay,
// and their sort keys one after another, each ending where `ends` says.
struct KeptPart {
    std::vector<std::uint32_t> at;
    std::string keys;
    std::vector<size_t> ends;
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
        part.ends.push_back(part.keys.size());
    }
}

bool needsLook(DirEntry::Kind kind)
{
    return kind == DirEntry::Kind::Link || kind == DirEntry::Kind::Unknown;
}

} // namespace

qsizetype KnownSortKeys::make(const NameList &names, std::chrono::steady_clock::time_point until)
{
    constexpr qsizetype namesBetweenLooks = 32;
    QString text;
    qsizetype made = 0;
    for (; made < names.size(); ++made) {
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

    // The parts one after another, in the listing's order, less the links to
    // folders; a part without a link is taken whole.
    std::vector<std::uint32_t> at;
    std::string keys;
    std::vector<size_t> ends;
    if (parts == 1) {
        at = std::move(kept[0].at);
        keys = std::move(kept[0].keys);
        ends = std::move(kept[0].ends);
        kept.clear();
    }
    size_t total = at.size(), keyBytes = keys.size();
    for (const KeptPart &part : kept) {
        total += part.at.size();
        keyBytes += part.keys.size();
    }
    at.reserve(total);
    ends.reserve(total);
    keys.reserve(keyBytes); // grown by appending, it would take up to twice that
    for (KeptPart &part : kept) {
        const size_t base = keys.size();
        keys.append(part.keys);
        for (size_t j = 0; j < part.at.size(); ++j) {
            at.push_back(part.at[j]);
            ends.push_back(base + part.ends[j]);
        }
        part = {}; // its memory back at once
    }
    bool looked = false;
    for (const std::uint32_t i : at)
        looked = looked || needsLook(listing.kind(qsizetype(i)));
    if (looked) {
        // Drop the links to folders, keys and all.
        size_t to = 0, keyTo = 0, keyFrom = 0;
        for (size_t j = 0; j < at.size(); ++j) {
            const size_t keyEnd = ends[j];
            const std::uint32_t i = at[j];
            if (!needsLook(listing.kind(qsizetype(i))) || !isFolder(qsizetype(i))) {
                std::memmove(keys.data() + keyTo, keys.data() + keyFrom, keyEnd - keyFrom);
                keyTo += keyEnd - keyFrom;
                at[to] = i;
                ends[to] = keyTo;
                ++to;
            }
            keyFrom = keyEnd;
        }
        at.resize(to);
        ends.resize(to);
        keys.resize(keyTo);
    }

    const std::vector<size_t> order = orderBySortKeys(
        keys, ends, [&](size_t a, size_t b) { return listing.name(at[a]) < listing.name(at[b]); },
        threads);
    std::vector<std::uint32_t> result;
    result.reserve(order.size());
    for (const size_t j : order)
        result.push_back(at[j]);
    return result;
}

} // namespace tarsiko
