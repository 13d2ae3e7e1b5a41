// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/naming.h"

#include "core/rename/extension.h"

#include <QLocale>

#include <charconv>
#include <cstring>

namespace tarsiko {

namespace {

bool holdsSeparatorOrNul(const char *data, qsizetype size)
{
    // An empty part may come without any bytes at all (a null view).
    if (size == 0)
        return false;
    return std::memchr(data, '/', size_t(size)) != nullptr ||
           std::memchr(data, '\0', size_t(size)) != nullptr;
}

// Case mapping follows ICU's rules for the root language: context rules such
// as the Greek final sigma and expansions such as ß to SS, the same on every
// machine whatever the user's own locale.
const QLocale &caseLocale()
{
    static const QLocale locale = QLocale::c();
    return locale;
}

QByteArray caseMapped(QByteArrayView entry, NameRule::Kind kind)
{
    const QString text = QString::fromUtf8(entry);
    // Bytes that are not valid UTF-8 decode with replacement characters and
    // do not survive the round trip: such a name is left as it is.
    if (text.toUtf8() != entry)
        return entry.toByteArray();
    const QString mapped =
        kind == NameRule::Kind::Upper ? caseLocale().toUpper(text) : caseLocale().toLower(text);
    return mapped.toUtf8();
}

} // namespace

bool isPlainName(const QByteArray &name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return !holdsSeparatorOrNul(name.constData(), name.size());
}

NameRule::NameRule(const QString &templateText, const QString &extensionText)
    : kind_(templateText == QLatin1String("upper%0")   ? Kind::Upper
            : templateText == QLatin1String("lower%0") ? Kind::Lower
                                                       : Kind::Numbered),
      anyExtension_(extensionText == QLatin1String("*"))
{
    if (kind_ != Kind::Numbered)
        return;
    stem_ = templateText.toUtf8();
    if (!anyExtension_)
        suffix_ = '.' + extensionText.toUtf8();
    // The number is digits and an entry's own extension holds no '/', so a
    // numbered name is never empty, "." or "..", and can only be unusable
    // through what the user typed.
    stemUsable_ = !holdsSeparatorOrNul(stem_.constData(), stem_.size()) &&
                  !holdsSeparatorOrNul(suffix_.constData(), suffix_.size());
}

bool NameRule::appendName(QByteArray &out, QByteArrayView entry, std::int64_t number) const
{
    if (kind_ != Kind::Numbered) {
        const QByteArray name = caseMapped(entry, kind_);
        if (!isPlainName(name))
            return false;
        out.append(name);
        return true;
    }
    if (!stemUsable_)
        return false;
    const QByteArrayView tail = anyExtension_ ? extensionOf(entry) : QByteArrayView(suffix_);
    if (anyExtension_ && holdsSeparatorOrNul(tail.data(), tail.size()))
        return false;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(stem_).append(digits, end - digits).append(tail);
    return true;
}

namespace {

// The longest name a folder takes, in bytes.
constexpr qsizetype maxNameBytes = 255;

bool isAscii(QByteArrayView s)
{
    for (const char c : s) {
        if (std::uint8_t(c) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

bool foldsEqual(QByteArrayView a, QByteArrayView b)
{
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        }
        return true;
    }
    return QString::fromUtf8(a).toCaseFolded() == QString::fromUtf8(b).toCaseFolded();
}

QByteArray caseTempName(QByteArrayView target, int number)
{
    QByteArray suffix(".tarsiko-case");
    if (number > 1)
        suffix += '-' + QByteArray::number(number);
    qsizetype keep = target.size();
    if (keep + suffix.size() > maxNameBytes) {
        keep = maxNameBytes - suffix.size();
        // Never cut a letter of several bytes in two.
        while (keep > 0 && (std::uint8_t(target[keep]) & 0xC0) == 0x80)
            --keep;
    }
    QByteArray out;
    out.reserve(keep + suffix.size());
    out.append(target.first(keep)).append(suffix);
    return out;
}

QByteArrayList caseTempNames(QByteArrayView target)
{
    QByteArrayList out;
    for (int n = 1; n <= caseTempTries; ++n)
        out << caseTempName(target, n);
    return out;
}

} // namespace tarsiko
