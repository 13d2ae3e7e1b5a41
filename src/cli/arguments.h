// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

namespace tarsiko {

// What a terminal command asks for:
//   tarsiko rename [--ext EXT] [--hidden] [--dry-run] [--json] [--quiet] TEMPLATE FOLDER
//   tarsiko undo|redo [--json] [--quiet] FOLDER
//   tarsiko history [--json] FOLDER
// Options may stand anywhere before "--"; after it every argument is a
// template or a folder.
struct TerminalCall {
    enum class Command { Rename, Undo, Redo, History };
    Command command = Command::Rename;
    bool help = false;    // --help: the usage, nothing else
    QString templateText; // rename: as typed, UTF-8
    QString extension = QStringLiteral("*");
    bool hidden = false, dryRun = false, json = false, quiet = false;
    QByteArray folder; // the folder as given, exact bytes
    QString error;     // a wrong call: what is wrong, in words
};

// True when the first argument names a terminal command (the exact word,
// so "./undo" is a folder for the window).
bool isTerminalCommand(QByteArrayView first);

// Reads the arguments after the program's name, the command first.
TerminalCall parseTerminalCall(const QByteArrayList &arguments);

} // namespace tarsiko
