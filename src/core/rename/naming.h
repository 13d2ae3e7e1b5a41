// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarsiko {

// Everything the new name of one listed file depends on.
struct NameInputs {
    QByteArray entry;        // the file's name, exact bytes
    QString templateText;    // text of the template box
    QString extensionText;   // text of the extension box ("*": any extension)
    std::int64_t number = 0; // the entry's position in the list, from 0
};

// True when a name can stand in a folder as one entry: not empty, not "." or
// "..", and holding neither '/' nor NUL.
bool isPlainName(const QByteArray &name);

// The naming rule of a rename job, prepared once for one template and one
// extension text and then applied to every entry.
//
// "upper%0" and "lower%0" (exact, case-sensitive) give the entry's own name in
// upper or lower case, with full Unicode case mapping under a fixed neutral
// locale (never the user's: no Turkish dotless i); a name that is not valid
// UTF-8 is left as it is. Any other template gives the template, the running
// number in plain decimal and then either the entry's own extension ("*") or
// "." and the extension text as typed. The entry's own extension is the part
// of its name from the last dot (see extensionOf); a name without a dot gets
// a numbered name without an extension.
class NameRule {
public:
    enum class Kind { Upper, Lower, Numbered };

    NameRule(const QString &templateText, const QString &extensionText);

    Kind kind() const { return kind_; }
    // In any-extension mode numbered names keep each entry's own extension.
    bool anyExtension() const { return anyExtension_; }

    // Appends the new name of an entry to `out`. Returns false, with `out`
    // as it was, when the name would not be a plain file name.
    bool appendName(QByteArray &out, QByteArrayView entry, std::int64_t number) const;

private:
    Kind kind_;
    bool anyExtension_;
    bool stemUsable_ = true; // false when the template itself cannot be in a name
    QByteArray stem_;        // the template as UTF-8
    QByteArray suffix_;      // "." + extension text as UTF-8 (given-extension mode)
};

// The new name bytes of one entry, or nothing when the result would not be a
// plain file name (such an entry is left as it is). The rule for one entry
// alone, as the tests and the fuzz target ask it; the job asks the rule.
inline std::optional<QByteArray> newName(const NameInputs &in)
{
    const NameRule rule(in.templateText, in.extensionText);
    QByteArray out;
    if (!rule.appendName(out, in.entry, in.number))
        return std::nullopt;
    return out;
}

// True when two names are the same text but for letter case (full case
// folding; plain ASCII is compared without leaving the bytes).
bool foldsEqual(QByteArrayView a, QByteArrayView b);

// The temporary name a file goes through on its way to `target` when only the
// letter case changes: visible, telling what it is and where it goes
// ("holiday.jpg.tarsiko-case"), and never longer than a name can be. Where
// that name is taken, the next ones are numbered from 2
// ("holiday.jpg.tarsiko-case-2").
QByteArray caseTempName(QByteArrayView target, int number = 1);
// How many of them a change of case tries, and all of them, in that order.
inline constexpr int caseTempTries = 9;
QByteArrayList caseTempNames(QByteArrayView target);

} // namespace tarsiko
