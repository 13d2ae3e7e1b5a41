// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/natural_order.h"

#include <QChar>

#include <unicode/ucol.h>

#include <climits>

namespace tarsiko {

namespace {

// A digit run is written into the key as: the digit '0' (so numbers sort where
// digits do among other characters), then its number of significant digits
// lifted above every code point (a shorter number is a smaller one), then the
// significant digits themselves. Leading zeros do not count.
constexpr char32_t runMark = U'0';
constexpr char32_t lengthBase = 0x110000;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

void appendNaturalKey(QStringView text, NaturalKey &key)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = text[i].unicode();
        if (isDigit(u)) {
            qsizetype first = i;
            while (first < n && text[first].unicode() == u'0')
                ++first;
            qsizetype end = first;
            while (end < n && isDigit(text[end].unicode()))
                ++end;
            key.push_back(runMark);
            key.push_back(lengthBase + char32_t(end - first));
            for (qsizetype k = first; k < end; ++k)
                key.push_back(text[k].unicode());
            i = end;
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        }
        key.push_back(QChar::toCaseFolded(c));
        ++i;
    }
}

namespace {

void appendUtf8(char32_t c, std::string &key)
{
    if (c < 0x80) {
        key.push_back(char(c));
    } else if (c < 0x800) {
        key.push_back(char(0xC0 | (c >> 6)));
        key.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        key.push_back(char(0xE0 | (c >> 12)));
        key.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        key.push_back(char(0x80 | (c & 0x3F)));
    } else {
        key.push_back(char(0xF0 | (c >> 18)));
        key.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        key.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        key.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

void appendNaturalKeyBytes(QStringView text, std::string &key)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            if (isDigit(u)) {
                qsizetype first = i;
                while (first < n && text[first].unicode() == u'0')
                    ++first;
                qsizetype end = first;
                while (end < n && isDigit(text[end].unicode()))
                    ++end;
                key.push_back(char(runMark));
                const qsizetype length = end - first;
                if (length < 256) {
                    key.push_back(char(0xF8));
                    key.push_back(char(length));
                } else {
                    key.push_back(char(0xF9));
                    const std::uint32_t l = std::uint32_t(std::min<qsizetype>(length, 0xFFFFFFFF));
                    for (int shift = 24; shift >= 0; shift -= 8)
                        key.push_back(char(l >> shift));
                }
                for (qsizetype k = first; k < end; ++k)
                    key.push_back(char(text[k].unicode()));
                i = end;
                continue;
            }
            // ASCII folds to its lower case, the same as full case folding.
            key.push_back(char(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u));
            ++i;
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        }
        appendUtf8(QChar::toCaseFolded(c), key);
        ++i;
    }
}

namespace {

// The Russian collation with numeric ordering, at the secondary strength:
// accents count, letter case does not (names that differ only in case are
// ordered by the caller's tie-break). Opened once, kept for the process; ICU
// collators may be used from several threads for keys.
const UCollator *collator()
{
    static UCollator *const c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *opened = ucol_open("ru", &status);
        if (U_FAILURE(status)) {
            ucol_close(opened);
            return static_cast<UCollator *>(nullptr);
        }
        ucol_setAttribute(opened, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(opened, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        if (U_FAILURE(status)) {
            ucol_close(opened);
            return static_cast<UCollator *>(nullptr);
        }
        return opened;
    }();
    return c;
}

} // namespace

void appendSortKey(QStringView text, std::string &key)
{
    const UCollator *c = collator();
    if (!c || text.size() > INT_MAX / 8) {
        appendNaturalKeyBytes(text, key);
        return;
    }
    // The key is written straight into the buffer, with room for the usual
    // one to three bytes a character; a longer one is written again.
    const size_t at = key.size();
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = int32_t(text.size());
    int32_t room = length * 3 + 16;
    key.resize(at + size_t(room));
    int32_t need =
        ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t *>(key.data() + at), room);
    if (need > room) {
        room = need;
        key.resize(at + size_t(room));
        need =
            ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t *>(key.data() + at), room);
    }
    // The closing zero byte is left out: a key that is a prefix of another
    // still orders first without it.
    key.resize(need > 0 ? at + size_t(need) - 1 : at);
}

int naturalCompare(QStringView a, QStringView b)
{
    std::string ka, kb;
    appendSortKey(a, ka);
    appendSortKey(b, kb);
    if (const int c = ka.compare(kb); c != 0)
        return c < 0 ? -1 : 1;
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace tarsiko
