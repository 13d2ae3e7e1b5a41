// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tarsiko {

// A file-name pattern as the file list takes it: "*" stands for any run of
// characters, "?" for exactly one, letter case is ignored (Unicode case
// folding, so Cyrillic and other scripts too). Two forms are special: "*.*"
// matches every name, names without a dot included, and "*." alone matches
// exactly the names that have no dot.
//
// The pattern is compiled once; match() is then cheap enough to run over a
// folder of 100,000 names.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern = QStringLiteral("*.*"));

    bool matches(QStringView name) const;
    const QString &pattern() const { return text_; }

private:
    enum class Kind {
        Everything, // "*.*"
        NoDot,      // "*."
        Extension,  // "*.ext", ext without wildcards: a folded suffix test
        Literal,    // no wildcard at all: a folded equality test
        General,    // anything else
    };

    QString text_;
    Kind kind_ = Kind::General;
    // The pattern folded to code points; '*' and '?' keep their meaning here
    // (a folded letter never becomes one of them). For Extension it is the
    // suffix ".ext".
    std::vector<char32_t> folded_;
};

// Convenience for a single test; compile a WildcardPattern for many names.
bool wildcardMatch(const QString &pattern, QStringView name);

} // namespace tarsiko
