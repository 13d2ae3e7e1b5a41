// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace tarsiko {

// A name as one line of a terminal shows it: valid UTF-8 as it is, every
// byte that is not part of a valid character as \xNN, control characters as
// \n, \t or \xNN, and a backslash doubled, so that the line says exactly
// which bytes the name holds.
QByteArray shownName(QByteArrayView name);

// True when the bytes are valid UTF-8.
bool isUtf8(QByteArrayView bytes);

// Puts a name into a JSON object under `key`: as text (U+FFFD for what is
// not valid UTF-8), and, when it is not valid UTF-8, its exact bytes in
// base64 under `key` + "_b64".
void putName(QJsonObject &object, const QString &key, QByteArrayView name);

// One stream of the program's output. A write that fails (a pipe whose
// reader has gone: `| head`) ends the writing quietly: nothing more is
// written and nothing is said of it.
class Output {
public:
    explicit Output(std::FILE *to) : to_(to) {}
    void write(QByteArrayView bytes);
    void write(const QString &text) { write(QByteArrayView(text.toUtf8())); }
    void line(QByteArrayView bytes);
    void flush();
    bool broken() const { return broken_; }

private:
    std::FILE *to_;
    bool broken_ = false;
};

} // namespace tarsiko
