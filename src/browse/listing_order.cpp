// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "browse/listing_order.h"

#include "browse/natural_order.h"
#include "common/parts.h"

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

std::uint64_t hashOf(QByteArrayView name)
{
    return std::hash<std::string_view>{}(std::string_view(name.data(), size_t(name.size())));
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
        const std::uint64_t hash = hashOf(name);
        decodeInto(name, text);
        appendSortKey(text, keys_);
        add(name, hash);
    }
    return made;
}

void KnownSortKeys::add(QByteArrayView name, std::uint64_t hash)
{
    if (size_t(names_.size() + 1) * 2 > slots_.size())
        grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0) {
            names_.append(name);
            keyEnds_.push_back(std::uint32_t(keys_.size()));
            hashes_.push_back(hash);
            slots_[at] = std::uint32_t(names_.size());
            return;
        }
        if (hashes_[slot - 1] == hash && names_.at(slot - 1) == name) {
            // Known already: the key just written goes again.
            keys_.resize(keyEnds_.back());
            return;
        }
    }
}

void KnownSortKeys::grow()
{
    std::vector<std::uint32_t> slots(std::max<size_t>(64, slots_.size() * 2), 0);
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i < hashes_.size(); ++i) {
        size_t at = size_t(hashes_[i]) & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = std::uint32_t(i + 1);
    }
    slots_ = std::move(slots);
}

std::optional<std::string_view> KnownSortKeys::find(QByteArrayView name) const
{
    if (slots_.empty())
        return std::nullopt;
    const std::uint64_t hash = hashOf(name);
    const size_t mask = slots_.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0)
            return std::nullopt;
        if (hashes_[slot - 1] == hash && names_.at(slot - 1) == name) {
            const size_t begin = slot == 1 ? 0 : keyEnds_[slot - 2];
            return std::string_view(keys_.data() + begin, keyEnds_[slot - 1] - begin);
        }
    }
}

std::vector<std::uint32_t> listedOrder(const FolderListing &listing,
                                       const WildcardPattern &pattern, bool includeHidden,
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
    size_t total = at.size();
    for (const KeptPart &part : kept)
        total += part.at.size();
    at.reserve(total);
    ends.reserve(total);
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
        keys, ends,
        [&](size_t a, size_t b) { return listing.name(at[a]) < listing.name(at[b]); }, threads);
    std::vector<std::uint32_t> result;
    result.reserve(order.size());
    for (const size_t j : order)
        result.push_back(at[j]);
    return result;
}

} // namespace tarsiko
