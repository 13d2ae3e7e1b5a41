// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/settings/settings_text.h"

#include "core/app/number_text.h"

#include <QString>
#include <QStringDecoder>

namespace tarsiko {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// --- The file's lines

SettingsText::SettingsText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xef\xbb\xbf")) {
        byteOrderMark_ = true; // some editors put one first
        bytes = bytes.sliced(3);
    }
    endsWithLineEnd_ = bytes.isEmpty() || bytes.endsWith('\n');
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArray text = bytes.sliced(from, end - from).toByteArray();
        const bool cr = end < bytes.size() && text.endsWith('\r'); // a "\r\n" line end
        if (cr)
            text.chop(1);
        if (lines_.empty())
            crlf_ = cr;
        lines_.push_back(parse(std::move(text), cr));
        from = end + 1;
    }
}

SettingsText::Line SettingsText::parse(QByteArray text, bool cr)
{
    Line line{std::move(text), cr};
    const QByteArray trimmed = line.text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) {
        line.kind = Line::Kind::Comment; // blank lines too
    } else if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
        line.kind = Line::Kind::Section;
        line.name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    } else if (const qsizetype eq = line.text.indexOf('='); eq > 0) {
        line.name = line.text.left(eq).trimmed();
        if (!line.name.isEmpty()) {
            line.kind = Line::Kind::Entry;
            // "key = value" as QSettings reads it: the spaces around the
            // value are the layout of the line, not the value.
            qsizetype at = eq + 1;
            while (at < line.text.size() && isBlank(line.text[at]))
                ++at;
            qsizetype end = line.text.size();
            while (end > at && isBlank(line.text[end - 1]))
                --end;
            line.valueAt = at;
            line.valueEnd = end;
        }
    }
    return line;
}

QByteArray SettingsText::bytes() const
{
    QByteArray out;
    if (byteOrderMark_)
        out += "\xef\xbb\xbf";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        if (i + 1 < lines_.size() || endsWithLineEnd_)
            out += lines_[i].cr ? "\r\n" : "\n";
    }
    return out;
}

std::vector<QByteArray> SettingsText::sectionsOfLines() const
{
    std::vector<QByteArray> sections;
    sections.reserve(lines_.size());
    QByteArray current;
    for (const Line &line : lines_) {
        if (line.kind == Line::Kind::Section)
            current = line.name;
        sections.push_back(current);
    }
    return sections;
}

qsizetype SettingsText::lastEntry(QByteArrayView section, QByteArrayView key) const
{
    const std::vector<QByteArray> sections = sectionsOfLines();
    for (qsizetype i = qsizetype(lines_.size()) - 1; i >= 0; --i) {
        const Line &line = lines_[size_t(i)];
        if (line.kind == Line::Kind::Entry && line.name == key && sections[size_t(i)] == section)
            return i;
    }
    return -1;
}

std::optional<QByteArray> SettingsText::value(QByteArrayView section, QByteArrayView key) const
{
    const qsizetype i = lastEntry(section, key);
    if (i < 0)
        return std::nullopt;
    const Line &line = lines_[size_t(i)];
    return line.text.sliced(line.valueAt, line.valueEnd - line.valueAt);
}

bool SettingsText::hasSection(QByteArrayView section) const
{
    for (const Line &line : lines_) {
        if (line.kind == Line::Kind::Section && line.name == section)
            return true;
    }
    return false;
}

void SettingsText::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView text)
{
    if (const qsizetype i = lastEntry(section, key); i >= 0) {
        Line &line = lines_[size_t(i)];
        line = parse(line.text.left(line.valueAt) + text.toByteArray() +
                         line.text.sliced(line.valueEnd),
                     line.cr);
        return;
    }
    Line entry = parse(key.toByteArray() + '=' + text.toByteArray(), crlf_);
    // After the last key of the section, or its last heading when it has none.
    const std::vector<QByteArray> sections = sectionsOfLines();
    qsizetype lastKey = -1, lastHeading = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (sections[i] != section)
            continue;
        if (lines_[i].kind == Line::Kind::Entry)
            lastKey = qsizetype(i);
        else if (lines_[i].kind == Line::Kind::Section)
            lastHeading = qsizetype(i);
    }
    if (const qsizetype after = lastKey >= 0 ? lastKey : lastHeading; after >= 0) {
        if (size_t(after) + 1 == lines_.size())
            endsWithLineEnd_ = true;
        lines_.insert(lines_.begin() + after + 1, std::move(entry));
        return;
    }
    // A new section at the end, a blank line before it.
    if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
        lines_.push_back(parse(QByteArray(), crlf_));
    lines_.push_back(parse('[' + section.toByteArray() + ']', crlf_));
    lines_.push_back(std::move(entry));
    endsWithLineEnd_ = true;
}

bool SettingsText::removeSection(QByteArrayView section)
{
    if (section.isEmpty() || !hasSection(section))
        return false;
    const std::vector<QByteArray> sections = sectionsOfLines();
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line &line = lines_[i];
        // A comment is the user's words: it stays where it stood.
        const bool comment = line.kind == Line::Kind::Comment && !line.text.trimmed().isEmpty();
        if (sections[i] != section || comment)
            kept.push_back(std::move(line));
        else if (i + 1 == lines_.size())
            endsWithLineEnd_ = true; // the line before keeps the end it had
    }
    lines_ = std::move(kept);
    return true;
}

// --- Values

namespace {

// Length of the well-formed UTF-8 sequence that starts at `i`, or 0.
int utf8Sequence(QByteArrayView s, qsizetype i)
{
    const auto at = [&](qsizetype k) { return uchar(s[k]); };
    const uchar lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0; // overlong
        if (lead == 0xed)
            high = 0x9f; // surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        if (lead == 0xf4)
            high = 0x8f; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xbf)
            return 0;
    }
    return length;
}

bool isUtf8(QByteArrayView s)
{
    for (qsizetype i = 0; i < s.size();) {
        const int n = utf8Sequence(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QByteArray hexEscape(uchar c)
{
    return "\\x" + QByteArray::number(c, 16);
}

// QSettings' escaping of one value's text. Where `utf8` is false the bytes
// stand for characters of their own (a byte array's), and all from 0x7f up
// are escaped as well. An escape by number runs on over every hex digit, so a
// digit right after one is escaped too.
QByteArray iniEscaped(QByteArrayView s, bool utf8)
{
    QByteArray out;
    out.reserve(s.size() + 2);
    bool quoted = false, escapeHexDigit = false;
    for (const char c : s) {
        const uchar ch = uchar(c);
        if (c == ';' || c == ',' || c == '=')
            quoted = true;
        if (escapeHexDigit && hexDigitValue(c) >= 0) {
            out += hexEscape(ch);
            continue;
        }
        escapeHexDigit = false;
        static constexpr char named[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'},
                                            {'\r', 'r'}, {'\t', 't'}, {'\v', 'v'}};
        bool done = false;
        for (const auto &n : named) {
            if (c == n[0]) {
                out += '\\';
                out += n[1];
                done = true;
            }
        }
        if (done)
            continue;
        if (ch == 0) {
            out += "\\0";
            escapeHexDigit = true;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (ch <= 0x1f || (ch >= 0x7f && !utf8)) {
            out += hexEscape(ch);
            escapeHexDigit = true;
        } else {
            out += c;
        }
    }
    if (quoted || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// What QSettings writes for a text (UTF-8) and for a byte array.
QByteArray iniText(QByteArrayView utf8)
{
    QByteArray s = utf8.toByteArray();
    if (s.contains('\0'))
        s = "@String(" + s + ')';
    else if (s.startsWith('@'))
        s.prepend('@'); // a leading "@" marks a typed value
    return iniEscaped(s, true);
}

QByteArray iniByteArray(QByteArrayView bytes)
{
    return iniEscaped("@ByteArray(" + bytes.toByteArray() + ')', false);
}

// QSettings' unescaping, for text in the form iniEscaped() gives; nothing for
// anything else.
std::optional<QString> iniUnescaped(QByteArrayView in)
{
    if (in.startsWith('"')) {
        if (in.size() < 2 || !in.endsWith('"'))
            return std::nullopt;
        in = in.sliced(1, in.size() - 2);
    }
    QString out;
    for (qsizetype i = 0; i < in.size();) {
        const char c = in[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            qsizetype end = i;
            while (end < in.size() && in[end] != '\\' && in[end] != '"')
                ++end;
            const QByteArrayView run = in.sliced(i, end - i);
            if (!isUtf8(run))
                return std::nullopt;
            // Each run as it stands, a byte-order mark at its start included.
            QStringDecoder toText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            out += QString(toText.decode(run));
            i = end;
            continue;
        }
        if (++i == in.size())
            return std::nullopt;
        const char e = in[i++];
        static constexpr char named[][2] = {{'a', '\a'},  {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'},  {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                            {'\\', '\\'}, {'0', '\0'}};
        bool done = false;
        for (const auto &n : named) {
            if (e == n[0]) {
                out += QChar(uchar(n[1]));
                done = true;
            }
        }
        if (done)
            continue;
        if (e != 'x' || i == in.size() || hexDigitValue(in[i]) < 0)
            return std::nullopt;
        uint code = 0;
        while (i < in.size() && hexDigitValue(in[i]) >= 0) {
            code = code * 16 + uint(hexDigitValue(in[i++]));
            if (code > 0xffff)
                return std::nullopt;
        }
        out += QChar(char16_t(code));
    }
    return out;
}

// A value in the exact form QSettings writes for a text or a byte array, read
// as QSettings reads it; nothing for any other text.
std::optional<QByteArray> iniValue(QByteArrayView text)
{
    const std::optional<QString> s = iniUnescaped(text);
    if (!s)
        return std::nullopt;
    const auto inside = [&](qsizetype prefix) { return s->mid(prefix, s->size() - prefix - 1); };
    if (s->startsWith(QLatin1String("@ByteArray(")) && s->endsWith(QLatin1Char(')'))) {
        const QString chars = inside(11);
        for (const QChar ch : chars) {
            if (ch.unicode() > 0xff)
                return std::nullopt;
        }
        const QByteArray bytes = chars.toLatin1();
        return iniByteArray(bytes) == text ? std::optional(bytes) : std::nullopt;
    }
    QString value = *s;
    if (s->startsWith(QLatin1String("@@")))
        value = s->mid(1);
    else if (s->startsWith(QLatin1String("@String(")) && s->endsWith(QLatin1Char(')')))
        value = inside(8);
    else if (s->startsWith(QLatin1Char('@')))
        return std::nullopt; // a typed value, never a text of this program's
    const QByteArray bytes = value.toUtf8();
    return iniText(bytes) == text ? std::optional(bytes) : std::nullopt;
}

// Earlier versions of this program wrote a value that could not stand on its
// line as "@ByteArray(...)": the text as it was, "\xHH" for a byte that is not
// UTF-8 or is a control character, "\\" for a backslash.
const QByteArray earlierOpen = QByteArrayLiteral("@ByteArray(");

QByteArray earlierForm(QByteArrayView value)
{
    QByteArray out = earlierOpen;
    for (qsizetype i = 0; i < value.size();) {
        const uchar c = uchar(value[i]);
        const int n = utf8Sequence(value, i);
        if (c == '\\') {
            out += "\\\\";
        } else if (n == 0 || c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        } else {
            out += value.sliced(i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return out + ')';
}

std::optional<QByteArray> earlierValue(QByteArrayView text)
{
    if (!text.startsWith(earlierOpen) || !text.endsWith(')'))
        return std::nullopt;
    const QByteArrayView inner =
        text.sliced(earlierOpen.size(), text.size() - earlierOpen.size() - 1);
    QByteArray out;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            out += inner[i];
        } else if (i + 1 < inner.size() && inner[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < inner.size() && inner[i + 1] == 'x' &&
                   hexDigitValue(inner[i + 2]) >= 0 && hexDigitValue(inner[i + 3]) >= 0) {
            out += char(hexDigitValue(inner[i + 2]) * 16 + hexDigitValue(inner[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    // Only the very form those versions wrote stands for other bytes.
    return earlierForm(out) == text ? std::optional(out) : std::nullopt;
}

} // namespace

QByteArray settings_value::encode(QByteArrayView value)
{
    return isUtf8(value) ? iniText(value) : iniByteArray(value);
}

QByteArray settings_value::decode(QByteArrayView text)
{
    if (std::optional<QByteArray> v = iniValue(text))
        return *v;
    if (std::optional<QByteArray> v = earlierValue(text))
        return *v;
    return text.toByteArray();
}

} // namespace tarsiko
