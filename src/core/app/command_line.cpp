// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/command_line.h"

namespace tarsiko {

namespace {

bool isHelp(const QString &a)
{
    return a == QLatin1String("-h") || a == QLatin1String("--help");
}

bool isVersion(const QString &a)
{
    return a == QLatin1String("-v") || a == QLatin1String("--version");
}

bool needsDisplayServer(QString name)
{
    name = name.section(QLatin1Char(':'), 0, 0).trimmed();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!optionsEnded && isHelp(a))
            return {CommandLine::Action::Help, {}};
        if (!optionsEnded && isVersion(a)) {
            result.action = CommandLine::Action::Version;
            continue;
        }
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool option = !optionsEnded && a.startsWith(QLatin1Char('-')) && a.size() > 1;
        if (!option && !a.isEmpty() && result.folder < 0) {
            result.folder = i;
            continue;
        }
        if (result.offending.isNull())
            result.offending = a;
    }
    if (result.action == CommandLine::Action::Run && !result.offending.isNull())
        result.action = CommandLine::Action::Error;
    if (result.action != CommandLine::Action::Error)
        result.offending.clear();
    if (result.action != CommandLine::Action::Run)
        result.folder = -1;
    return result;
}

QString usageText()
{
    return QStringLiteral(
        "Использование: tarsiko [ПАРАМЕТР] [ПАПКА]\n"
        "       tarsiko rename|undo|redo|history ... ПАПКА\n"
        "Usage: tarsiko [OPTION] [FOLDER]\n"
        "       tarsiko rename|undo|redo|history ... FOLDER\n"
        "\n"
        "Переименовывает все файлы папки за один раз: в окне или командами ниже.\n"
        "Renames every file of a folder in one go: in the window, or by the commands below.\n"
        "\n"
        "ПАПКА открывается в окне вместо запомненной; для файла открывается его папка.\n"
        "Путь берётся от текущей папки; принимаются и адреса file://.\n"
        "FOLDER opens in the window instead of the remembered one; a file opens its folder.\n"
        "A relative path is taken from the working folder; file:// URLs work too.\n"
        "\n"
        "  -h, --help     показать эту справку и выйти\n"
        "                 show this help and exit\n"
        "  -v, --version  показать версию и выйти\n"
        "                 show the version and exit\n"
        "\n"
        "Принимаются и параметры Qt, например -platform offscreen, -style Fusion, -reverse.\n"
        "Qt's own options work too, for example -platform offscreen, -style Fusion, -reverse.\n"
        "\n"
        "Команды для терминала / terminal commands (no window, no display):\n"
        "  tarsiko rename [--ext РАСШ] [--hidden] [--dry-run] [--json] [--quiet] ШАБЛОН ПАПКА\n"
        "      переименовать файлы папки, как окно: ШАБЛОН0.РАСШ, ШАБЛОН1.РАСШ ...\n"
        "      (upper%0, lower%0: те же имена в верхнем или нижнем регистре)\n"
        "      rename the folder's files as the window does; --ext defaults to *\n"
        "      --dry-run  только показать план / show the whole plan, rename nothing\n"
        "      --json     план или итог в JSON / the plan or the result as JSON\n"
        "      --hidden   и скрытые файлы / hidden files too\n"
        "      --quiet    без хода работы и итоговой строки / no progress, no summary\n"
        "  tarsiko undo ПАПКА      отменить последнее переименование в папке / undo\n"
        "  tarsiko redo ПАПКА      повторить отменённое / redo what was undone\n"
        "  tarsiko history ПАПКА   переименования папки, новые сверху / the folder's jobs\n"
        "Коды выхода / exit status: 0 готово / done; 1 часть файлов осталась с прежними\n"
        "именами или нечего отменять / some kept their names, nothing to undo;\n"
        "2 неверный вызов или папка не открывается / wrong call, folder cannot be opened;\n"
        "130 прервано (Ctrl+C) / interrupted.\n"
        "Подробнее / more: man tarsiko\n");
}

QString versionText()
{
    return QStringLiteral("tarsiko " TARSIKO_VERSION "\n");
}

QString errorText(const QString &offending)
{
    const QString quoted = QLatin1Char('\'') + offending + QLatin1Char('\'');
    if (offending.startsWith(QLatin1Char('-')) && offending.size() > 1)
        return QStringLiteral("tarsiko: неизвестный параметр %1 / unknown option %1\n").arg(quoted);
    return QStringLiteral("tarsiko: лишний аргумент %1 / unexpected argument %1\n").arg(quoted);
}

QString requestedPlatform(const QStringList &arguments, const QString &environmentPlatform)
{
    QString platform = environmentPlatform;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform"))
            platform = arguments.at(++i);
    }
    return platform;
}

bool displayMissing(const DisplayEnvironment &env)
{
    if (!env.display.isEmpty() || !env.waylandDisplay.isEmpty() || !env.waylandSocket.isEmpty())
        return false;
    const QStringList names = env.platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (!needsDisplayServer(name))
            return false;
    }
    return true;
}

QString noDisplayText()
{
    return QStringLiteral("tarsiko: no display found; set DISPLAY or WAYLAND_DISPLAY"
                          " (дисплей не найден; задайте DISPLAY или WAYLAND_DISPLAY)\n");
}

} // namespace tarsiko
