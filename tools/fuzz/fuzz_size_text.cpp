// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Fuzzes the size text: any total must scale to a unit in range and a number
// below 1000 (or the last unit), and every number text must be plain decimal
// without an exponent, grouping or trailing zeros, reading back to the value
// within its fifteen significant digits.
#include "core/measure/size_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tarsiko;

namespace {

[[noreturn]] void fail(const char *what, double v)
{
    fprintf(stderr, "size text property broken for %.17g: %s\n", v, what);
    abort();
}

void checkText(double v, QChar sep)
{
    const QString t = numberText(v, sep);
    if (!std::isfinite(v))
        return; // any text will do, it must only not crash
    const QByteArray b = t.toLatin1();
    if (QString::fromLatin1(b) != t || b.isEmpty())
        fail("not plain text", v);
    int separators = 0;
    QByteArray digits; // every digit, in order
    for (qsizetype i = b.startsWith('-') ? 1 : 0; i < b.size(); ++i) {
        const char c = b[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (QChar(QLatin1Char(c)) == sep)
            ++separators;
        else
            fail("a character other than digits and the separator", v);
    }
    // Significant: from the first digit that is not 0 to the last.
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    while (digits.endsWith('0'))
        digits.chop(1);
    if (separators > 1)
        fail("more than one separator", v);
    if (separators == 1 && (b.endsWith('0') || b.endsWith(char(sep.unicode()))))
        fail("trailing zero or separator", v);
    if (digits.size() > 15)
        fail("more than fifteen significant digits", v);
    std::string s = b.toStdString();
    for (char &c : s)
        if (QChar(QLatin1Char(c)) == sep)
            c = '.';
    // In long double: fifteen digits of the largest doubles round past them.
    const long double back = std::strtold(s.c_str(), nullptr);
    if (std::fabs(back - (long double)v) > std::fabs((long double)v) * 1e-14L)
        fail("text does not read back to the value", v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const QChar sep = (data[0] & 1) ? QLatin1Char(',') : QLatin1Char('.');
    double v;
    std::memcpy(&v, data + 1, 8);
    std::uint64_t whole;
    std::memcpy(&whole, data + 1, 8);

    checkText(v, sep);
    // Totals as the measurement makes them: sums of file lengths, whole
    // numbers of bytes, and any double for good measure.
    for (const double bytes : {double(whole >> 11), std::fabs(v)}) {
        const ScaledSize s = scaleSize(bytes);
        if (!std::isfinite(bytes))
            continue;
        if (s.unit < 0 || s.unit > lastSizeUnit)
            fail("unit out of range", bytes);
        if (s.unit < lastSizeUnit && s.value >= 1000)
            fail("number of 1000 or more below the last unit", bytes);
        if (s.value < 0 || s.value > bytes)
            fail("scaled number outside 0..total", bytes);
        if (bytes < 1000 && (s.unit != 0 || s.value != bytes))
            fail("a total below 1000 bytes changed", bytes);
        checkText(s.value, sep);
        const QString line = measuredSummaryLine(s.value, QStringLiteral(" Кбайт "),
                                                 qsizetype(data[0]), QStringLiteral("txt"), sep);
        if (!line.startsWith(numberText(s.value, sep) + QStringLiteral(" Кбайт в ")))
            fail("summary line does not start with the number", bytes);
    }
    return 0;
}
