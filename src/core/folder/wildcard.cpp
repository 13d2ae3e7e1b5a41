// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/wildcard.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>

namespace tarsiko {

namespace {

constexpr char32_t anyRun = U'*';
constexpr char32_t anyOne = U'?';

using Folded = QVarLengthArray<char32_t, 128>;

// The code points of a text, each case-folded. Unpaired surrogates (from
// names that were not valid UTF-16) stay as they are.
void fold(QStringView text, Folded &out)
{
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        out.append(QChar::toCaseFolded(c));
    }
}

// Classic matcher with one backtrack point: the last '*' seen. Linear for
// patterns with a single star, and at worst O(name * pattern).
bool globMatch(const char32_t *p, qsizetype pn, const char32_t *s, qsizetype sn)
{
    qsizetype pi = 0, si = 0;
    qsizetype starP = -1, starS = 0;
    while (si < sn) {
        if (pi < pn && p[pi] == anyRun) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && (p[pi] == anyOne || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == anyRun)
        ++pi;
    return pi == pn;
}

} // namespace

WildcardPattern::WildcardPattern(const QString &pattern) : text_(pattern)
{
    if (pattern == QLatin1String("*.*")) {
        kind_ = Kind::Everything;
        return;
    }
    if (pattern == QLatin1String("*.")) {
        kind_ = Kind::NoDot;
        return;
    }
    Folded f;
    fold(pattern, f);
    folded_.assign(f.begin(), f.end());
    const auto wild = [](char32_t c) { return c == anyRun || c == anyOne; };
    const bool tailPlain =
        std::none_of(folded_.begin() + (folded_.empty() ? 0 : 1), folded_.end(), wild);
    if (folded_.size() >= 2 && folded_[0] == anyRun && folded_[1] == U'.' && tailPlain) {
        kind_ = Kind::Extension;
        folded_.erase(folded_.begin()); // keep ".ext"
    } else if (std::none_of(folded_.begin(), folded_.end(), wild)) {
        kind_ = Kind::Literal;
    } else {
        kind_ = Kind::General;
    }
}

bool WildcardPattern::matches(QStringView name) const
{
    switch (kind_) {
    case Kind::Everything:
        return true;
    case Kind::NoDot:
        return !name.contains(QLatin1Char('.'));
    case Kind::Extension: {
        // Compare the name's last code points, folded, against ".ext" from
        // the end: nothing before them needs looking at.
        qsizetype i = name.size();
        for (auto it = folded_.rbegin(); it != folded_.rend(); ++it) {
            if (i == 0)
                return false;
            char32_t c = name[--i].unicode();
            if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()))
                c = QChar::surrogateToUcs4(name[--i].unicode(), char16_t(c));
            if (QChar::toCaseFolded(c) != *it)
                return false;
        }
        return true;
    }
    case Kind::Literal: {
        Folded s;
        fold(name, s);
        return std::equal(folded_.begin(), folded_.end(), s.begin(), s.end());
    }
    case Kind::General:
        break;
    }
    Folded s;
    fold(name, s);
    return globMatch(folded_.data(), qsizetype(folded_.size()), s.data(), s.size());
}

bool wildcardMatch(const QString &pattern, QStringView name)
{
    return WildcardPattern(pattern).matches(name);
}

} // namespace tarsiko
