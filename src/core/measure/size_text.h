// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tarsiko {

// Numbers as the summary line writes them: plain decimal with at most 15
// significant digits, never a group separator or an exponent, `separator`
// before a fraction, no trailing zeros and no separator for a whole number.
QString numberText(double value, QChar separator);

// The decimal separator of the locale named by the first of LC_ALL,
// LC_NUMERIC and LANG that is set and not empty; a point when none is.
QChar decimalSeparatorFor(const QByteArray &lcAll, const QByteArray &lcNumeric,
                          const QByteArray &lang);
// The decimal separator of the user's locale, read once from the environment.
QChar userDecimalSeparator();

// A total reduced to the number shown and the index of its unit
// (0 байт, 1 Кбайт, 2 Мбайт, 3 Гбайт).
struct ScaledSize {
    double value = 0;
    int unit = 0;
};
inline constexpr int lastSizeUnit = 3;

// Scales a total of bytes: while the number is 1000 or more it is divided by
// 1024 and cut (never rounded) to its first six characters, never inside the
// whole part. Totals of 1000 Гбайт and more stay in Гбайт.
ScaledSize scaleSize(double bytes);

// "4,7683 Мбайт в 3 файлах(-е) *.txt": `unitText` carries its own spaces.
QString measuredSummaryLine(double value, const QString &unitText, qsizetype count,
                            const QString &extensionText, QChar separator);
// "12 файл(-ов) *.txt".
QString countSummaryLine(qsizetype count, const QString &extensionText);

} // namespace tarsiko
