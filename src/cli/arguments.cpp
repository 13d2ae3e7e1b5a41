// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "cli/arguments.h"

#include <QStringDecoder>

#include <optional>

namespace tarsiko {

namespace {

struct Command {
    const char *word;
    TerminalCall::Command command;
    int operands; // positional arguments it takes
};

constexpr Command commands[] = {
    {"rename", TerminalCall::Command::Rename, 2},
    {"undo", TerminalCall::Command::Undo, 1},
    {"redo", TerminalCall::Command::Redo, 1},
    {"history", TerminalCall::Command::History, 1},
};

const Command *commandOf(QByteArrayView word)
{
    for (const Command &c : commands) {
        if (word == c.word)
            return &c;
    }
    return nullptr;
}

// Text given on the command line, when it is valid UTF-8.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString quoted(const QByteArray &a)
{
    return QLatin1Char('\'') + QString::fromUtf8(a) + QLatin1Char('\'');
}

} // namespace

bool isTerminalCommand(QByteArrayView first)
{
    return commandOf(first) != nullptr;
}

TerminalCall parseTerminalCall(const QByteArrayList &arguments)
{
    TerminalCall call;
    const Command *command = arguments.isEmpty() ? nullptr : commandOf(arguments.first());
    if (!command) {
        call.error = QStringLiteral("нет такой команды / no such command");
        return call;
    }
    call.command = command->command;
    const bool renaming = call.command == TerminalCall::Command::Rename;
    QByteArrayList operands;
    bool optionsEnded = false;
    auto fail = [&call](const QString &text) {
        if (call.error.isEmpty())
            call.error = text;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray &a = arguments.at(i);
        if (optionsEnded || !a.startsWith('-') || a == "-") {
            operands << a;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "-h" || a == "--help") {
            call.help = true;
        } else if (a == "--json") {
            call.json = true;
        } else if (a == "--quiet" || a == "-q") {
            call.quiet = true;
        } else if (renaming && a == "--hidden") {
            call.hidden = true;
        } else if (renaming && (a == "--dry-run" || a == "-n")) {
            call.dryRun = true;
        } else if (renaming && (a == "--ext" || a.startsWith("--ext="))) {
            QByteArray value;
            if (a == "--ext") {
                if (i + 1 >= arguments.size()) {
                    fail(QStringLiteral("--ext: нет расширения / missing extension"));
                    continue;
                }
                value = arguments.at(++i);
            } else {
                value = a.mid(6);
            }
            const std::optional<QString> text = utf8Text(value);
            if (!text)
                fail(QStringLiteral("--ext: не UTF-8 / not UTF-8"));
            else if (text->contains(QLatin1Char('/')))
                fail(QStringLiteral("--ext: «/» в расширении / a '/' in the extension"));
            else
                call.extension = *text;
        } else {
            fail(QStringLiteral("неизвестный параметр %1 / unknown option %1").arg(quoted(a)));
        }
    }
    if (call.help) {
        call.error.clear();
        return call;
    }
    if (operands.size() != command->operands) {
        fail(operands.size() < command->operands
                 ? (renaming ? QStringLiteral("нужны ШАБЛОН и ПАПКА / TEMPLATE and FOLDER needed")
                             : QStringLiteral("нужна ПАПКА / FOLDER needed"))
                 : QStringLiteral("лишний аргумент %1 / unexpected argument %1")
                       .arg(quoted(operands.at(command->operands))));
        return call;
    }
    if (renaming) {
        const std::optional<QString> text = utf8Text(operands.first());
        if (!text)
            fail(QStringLiteral("шаблон не в UTF-8 / the template is not UTF-8"));
        else if (text->contains(QLatin1Char('/')))
            fail(QStringLiteral("«/» в шаблоне: имя не может его содержать"
                                " / a '/' in the template: no name can hold it"));
        else
            call.templateText = *text;
    }
    call.folder = operands.last();
    if (call.folder.isEmpty())
        fail(QStringLiteral("пустое имя папки / empty folder name"));
    return call;
}

} // namespace tarsiko
