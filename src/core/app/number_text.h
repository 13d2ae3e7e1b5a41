// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace tarsiko {

// Settings keep numbers as text. A window edge (a single-precision number of
// twips) is written as its shortest text of up to seven significant digits,
// with a minus sign when negative and the user's decimal separator before a
// fraction; a check-box state is a 16-bit whole number.
QString singleToText(float value, QChar decimalSeparator);
// Accepts what singleToText writes (and a point as separator); nothing for
// text that is not a finite number in range.
std::optional<float> textToSingle(const QString &text, QChar decimalSeparator);
// Decimal text, a fraction rounded to the nearest whole number (halves to the
// even one); nothing outside -32768..32767 or for text that is not a number.
std::optional<int> textToInt16(const QString &text, QChar decimalSeparator);

// The value of one hexadecimal digit, either case; -1 for any other byte.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace tarsiko
