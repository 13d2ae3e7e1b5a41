// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Fuzzes the file-list pattern against a plain reference matcher over case-
// folded code points: the compiled pattern's fast paths must agree with it on
// every pattern and name.
#include "core/folder/wildcard.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarsiko;

namespace {

// Code points of a text, a surrogate pair joined, a lone surrogate kept as it
// is, each folded.
std::vector<char32_t> folded(const QString &s)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
            ++i;
        }
        out.push_back(QChar::toCaseFolded(c));
    }
    return out;
}

// Dynamic programming: m[i][j] = first i pattern code points match the first
// j name code points.
bool reference(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    if (pattern == QLatin1String("*."))
        return !name.contains(QLatin1Char('.'));
    const auto p = folded(pattern);
    const auto s = folded(name);
    std::vector<char> prev(s.size() + 1, 0), cur(s.size() + 1, 0);
    prev[0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        cur.assign(s.size() + 1, 0);
        cur[0] = p[i - 1] == U'*' && prev[0];
        for (size_t j = 1; j <= s.size(); ++j) {
            if (p[i - 1] == U'*')
                cur[j] = prev[j] || cur[j - 1];
            else if (p[i - 1] == U'?' || p[i - 1] == s[j - 1])
                cur[j] = prev[j - 1];
        }
        prev.swap(cur);
    }
    return prev[s.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0;
    // pattern, a zero byte, name; either may be any bytes (names need not be
    // valid UTF-8; they are shown and matched through their display text).
    const uint8_t *zero = static_cast<const uint8_t *>(memchr(data, 0, size));
    const size_t pn = zero ? size_t(zero - data) : size / 2;
    const size_t rest = zero ? pn + 1 : pn;
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(pn));
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char *>(data + rest), qsizetype(size - rest));
    // Raw UTF-16 too, so lone surrogates reach the matcher.
    const QString rawName(reinterpret_cast<const QChar *>(data + rest),
                          qsizetype((size - rest) / 2));

    const WildcardPattern compiled(pattern);
    for (const QString &n : {name, rawName}) {
        const bool got = compiled.matches(n);
        if (got != reference(pattern, n)) {
            fprintf(stderr, "pattern \"%s\" name \"%s\": matcher says %d\n",
                    pattern.toUtf8().constData(), n.toUtf8().constData(), int(got));
            abort();
        }
        if (got != wildcardMatch(pattern, n))
            abort();
    }
    return 0;
}
