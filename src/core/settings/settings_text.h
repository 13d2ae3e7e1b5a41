// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace tarsiko {

// The settings file as its lines: "[section]" lines, "key=value" lines and
// everything else (comments, blank lines, lines this program does not
// understand), each kept byte for byte. Changing a value rewrites the text
// after the "=" of its own line and nothing else, so that a file written by
// hand keeps its comments, its order and the keys of others.
//
// A key's value is the text after the first "=" of its line, without the
// spaces and tabs around it (as QSettings reads "key = value"; a value that
// holds spaces at its ends is written quoted); of a key given twice, the last
// line counts.
class SettingsText {
public:
    explicit SettingsText(QByteArrayView bytes = {});

    // The whole file again: what it was read from, changes aside.
    QByteArray bytes() const;

    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
    // Rewrites the key's line in place, or adds one after the section's last
    // key, or a new section at the end of the file.
    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView text);
    bool hasSection(QByteArrayView section) const;
    // Removes every "[section]" line of that name with the lines under it,
    // comments under it aside; false when there was none.
    bool removeSection(QByteArrayView section);

private:
    struct Line {
        enum class Kind { Other, Comment, Section, Entry };
        QByteArray text; // without its line end
        bool cr = false; // ended by "\r\n"
        Kind kind = Kind::Other;
        QByteArray name;        // the section's or the key's
        qsizetype valueAt = 0;  // where an entry's value begins in `text`
        qsizetype valueEnd = 0; // and where it ends, before any trailing blanks
    };
    static Line parse(QByteArray text, bool cr);
    // The section each line stands in.
    std::vector<QByteArray> sectionsOfLines() const;
    qsizetype lastEntry(QByteArrayView section, QByteArrayView key) const;

    std::vector<Line> lines_;
    bool byteOrderMark_ = false;
    bool endsWithLineEnd_ = true;
    bool crlf_ = false; // the line end new lines get
};

// A value's text in the file and back. Written values take the form
// QSettings' INI format gives a text (or, for bytes that are not UTF-8, a
// byte array), so that either reads what the other wrote: most values stand
// as they are; one holding "," ";" "=" or a space at an end is quoted, and
// backslashes, quotes and control characters are escaped.
//
// Reading takes a text in exactly that form as QSettings would read it, and
// the "@ByteArray(...)" form of earlier versions of this program as the bytes
// it stands for. Any other text is a value of its own, exactly as it stands:
// a hand-written "a,b" is "a,b", "C:\new" is "C:\new".
namespace settings_value {
QByteArray encode(QByteArrayView value);
QByteArray decode(QByteArrayView text);
} // namespace settings_value

} // namespace tarsiko
