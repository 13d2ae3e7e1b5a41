// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "cli/output.h"

#include <unicode/utf8.h>

namespace tarsiko {

namespace {

void appendHex(QByteArray &out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

} // namespace

bool isUtf8(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.data());
    const auto length = int32_t(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

QByteArray shownName(QByteArrayView name)
{
    QByteArray out;
    out.reserve(name.size());
    const auto *s = reinterpret_cast<const uint8_t *>(name.data());
    const auto length = int32_t(name.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            // Each byte of a sequence that is not valid on its own.
            for (int32_t k = start; k < i; ++k)
                appendHex(out, s[k]);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            for (int32_t k = start; k < i; ++k)
                appendHex(out, s[k]);
        } else {
            out.append(reinterpret_cast<const char *>(s + start), i - start);
        }
    }
    return out;
}

void putName(QJsonObject &object, const QString &key, QByteArrayView name)
{
    object.insert(key, QString::fromUtf8(name));
    if (!isUtf8(name))
        object.insert(key + QStringLiteral("_b64"),
                      QString::fromLatin1(name.toByteArray().toBase64()));
}

void Output::write(QByteArrayView bytes)
{
    if (broken_ || bytes.isEmpty())
        return;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), to_) != size_t(bytes.size()))
        broken_ = true;
}

void Output::line(QByteArrayView bytes)
{
    write(bytes);
    write(QByteArrayView("\n"));
}

void Output::flush()
{
    if (!broken_ && std::fflush(to_) != 0)
        broken_ = true;
}

} // namespace tarsiko
