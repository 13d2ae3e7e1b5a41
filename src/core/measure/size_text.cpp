// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/measure/size_text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tarsiko {

namespace {

// Plain decimal text of a value with a point as separator (see numberText).
std::string plainDecimal(double value)
{
    if (!std::isfinite(value))
        return "0";
    if (value == 0)
        return "0";
    // Fifteen significant digits, correctly rounded, as d.dddddddddddddde±x.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (sci[i] != '.')
            digits += sci[i];
    }
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const int wholeDigits = exponent + 1;
    const int count = int(digits.size());
    std::string out = negative ? "-" : "";
    if (wholeDigits <= 0) {
        out += "0.";
        out.append(size_t(-wholeDigits), '0');
        out += digits;
    } else if (wholeDigits >= count) {
        out += digits;
        out.append(size_t(wholeDigits - count), '0');
    } else {
        out.append(digits, 0, size_t(wholeDigits));
        out += '.';
        out.append(digits, size_t(wholeDigits));
    }
    return out;
}

// The scaling's shortening: the first six characters of the number text,
// digits and separator counted, but the whole part is always kept entire.
// The separator is one character whatever the locale, so cutting the text
// written with a point and reading it back gives the same number as doing so
// in the user's locale.
double shortened(double value)
{
    std::string text = plainDecimal(value);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        text.resize(point >= 6 ? point : std::min<size_t>(6, text.size()));
        if (text.back() == '.')
            text.pop_back();
    }
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

} // namespace

QString numberText(double value, QChar separator)
{
    QString out = QString::fromLatin1(plainDecimal(value));
    if (separator != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), separator);
    return out;
}

QChar decimalSeparatorFor(const QByteArray &lcAll, const QByteArray &lcNumeric,
                          const QByteArray &lang)
{
    const QByteArray &name = !lcAll.isEmpty() ? lcAll : !lcNumeric.isEmpty() ? lcNumeric : lang;
    if (name.isEmpty())
        return QLatin1Char('.');
    const QString point = QLocale(QString::fromLatin1(name)).decimalPoint();
    // Only a single character can stand between the digits; anything else
    // (there is no such locale today) falls back to a point.
    return point.size() == 1 && !point.at(0).isDigit() ? point.at(0) : QLatin1Char('.');
}

QChar userDecimalSeparator()
{
    static const QChar separator =
        decimalSeparatorFor(qgetenv("LC_ALL"), qgetenv("LC_NUMERIC"), qgetenv("LANG"));
    return separator;
}

ScaledSize scaleSize(double bytes)
{
    ScaledSize out{bytes, 0};
    while (out.value >= 1000 && out.unit < lastSizeUnit) {
        out.value = shortened(out.value / 1024);
        ++out.unit;
    }
    return out;
}

QString measuredSummaryLine(double value, const QString &unitText, qsizetype count,
                            const QString &extensionText, QChar separator)
{
    return numberText(value, separator) + unitText + QStringLiteral("в ") + QString::number(count) +
           QStringLiteral(" файлах(-е) *.") + extensionText;
}

QString countSummaryLine(qsizetype count, const QString &extensionText)
{
    return QString::number(count) + QStringLiteral(" файл(-ов) *.") + extensionText;
}

} // namespace tarsiko
