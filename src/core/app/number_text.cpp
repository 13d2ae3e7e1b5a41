// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tarsiko {

QString singleToText(float value, QChar decimalSeparator)
{
    char buf[64];
    // Seven significant digits at most, as short as the value allows.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string text(buf, res.ptr);
    if (text.find('e') != std::string::npos) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        text.assign(buf, res.ptr);
    }
    QString out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    out.replace(QLatin1Char('.'), decimalSeparator);
    return out;
}

namespace {

std::optional<double> parseDecimal(const QString &text, QChar decimalSeparator)
{
    QString t = text.trimmed();
    if (decimalSeparator != QLatin1Char('.'))
        t.replace(decimalSeparator, QLatin1Char('.'));
    const QByteArray bytes = t.toLatin1();
    if (bytes.isEmpty() || bytes.size() != t.size())
        return std::nullopt;
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    if (*first == '+')
        ++first;
    double v = 0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
        return std::nullopt;
    // Only plain decimals: no "inf", "nan" or hexadecimal forms.
    for (const char *p = first; p != last; ++p) {
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == 'e' ||
              *p == 'E' || *p == '+'))
            return std::nullopt;
    }
    return v;
}

} // namespace

std::optional<float> textToSingle(const QString &text, QChar decimalSeparator)
{
    const auto v = parseDecimal(text, decimalSeparator);
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

std::optional<int> textToInt16(const QString &text, QChar decimalSeparator)
{
    const auto v = parseDecimal(text, decimalSeparator);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return int(r);
}

} // namespace tarsiko
