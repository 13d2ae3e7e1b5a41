// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/command_line.h"
#include "core/app/handed_folder.h"
#include "core/app/memory.h"
#include "core/app/qt_translation.h"
#include "core/app/runtime_folder.h"
#include "core/app/window_slot.h"
#include "core/settings/settings_store.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP close the window as any other close request
// does, so the settings are saved when the system stops the program.
void closeOnSignals(QApplication &app, QPointer<Form1> form)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, form] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        if (form)
            form->close();
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
}

// Answers what the command line asks for; the exit status when the program
// ends here, nothing when the window is to open.
std::optional<int> answer(const tarsiko::CommandLine &commandLine)
{
    using Action = tarsiko::CommandLine::Action;
    switch (commandLine.action) {
    case Action::Run:
        break;
    case Action::Help:
        print(stdout, tarsiko::usageText());
        return 0;
    case Action::Version:
        print(stdout, tarsiko::versionText());
        return 0;
    case Action::Error:
        print(stderr, tarsiko::errorText(commandLine.offending));
        print(stderr, tarsiko::usageText());
        return 2;
    }
    return std::nullopt;
}

QStringList argumentsAfterProgram(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The folder argument's bytes as the system gave them: QApplication has
// taken its own options out of argv, and what is left stands in the order
// of the arguments read.
QByteArray argumentBytes(int argc, char *argv[], const QStringList &rest, qsizetype index)
{
    if (1 + index < argc && QString::fromLocal8Bit(argv[1 + index]) == rest.at(index))
        return QByteArray(argv[1 + index]);
    return QFile::encodeName(rest.at(index));
}

} // namespace

int main(int argc, char *argv[])
{
    tarsiko::returnLargeBlocksToSystem();
    // QApplication aborts when its platform has no display to connect to, so
    // that is decided first. Help and the version are still answered then;
    // Qt's own options can only be told from unknown ones once QApplication
    // has taken them out, so any other argument meets the display message.
    const QStringList given = argumentsAfterProgram(argc, argv);
    const tarsiko::DisplayEnvironment environment{
        tarsiko::requestedPlatform(given, qEnvironmentVariable("QT_QPA_PLATFORM")),
        qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        qEnvironmentVariable("WAYLAND_SOCKET")};
    if (tarsiko::displayMissing(environment)) {
        const tarsiko::CommandLine early = tarsiko::parseCommandLine(given);
        if (early.action == tarsiko::CommandLine::Action::Help ||
            early.action == tarsiko::CommandLine::Action::Version)
            return *answer(early);
        print(stderr, tarsiko::noDisplayText());
        return 1;
    }

    tarsiko::providePrivateRuntimeFolder(); // Qt asks for one while it starts
    QApplication app(argc, argv);
    tarsiko::installQtTranslation(app);
    const QStringList rest = QApplication::arguments().mid(1); // without Qt's own options
    const tarsiko::CommandLine commandLine = tarsiko::parseCommandLine(rest);
    if (const std::optional<int> status = answer(commandLine))
        return *status;
    QApplication::setApplicationName(QStringLiteral("Tarsiko"));
    QApplication::setOrganizationName(QStringLiteral("Tarsiko"));
    QApplication::setApplicationVersion(QStringLiteral(TARSIKO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tarsiko.Tarsiko"));

    // A folder handed over is found before any window is made: one that is
    // not there, or cannot be opened, ends the program with one line.
    Form1Start start;
    QByteArray folderArgument;
    if (commandLine.folder >= 0) {
        folderArgument = argumentBytes(argc, argv, rest, commandLine.folder);
        const tarsiko::HandedFolder handed = tarsiko::findHandedFolder(
            tarsiko::FileSystem::real(), folderArgument, QFile::encodeName(QDir::currentPath()));
        if (!handed.ok()) {
            print(stderr, tarsiko::handedFolderErrorText(folderArgument, *handed.error));
            return 2;
        }
        start.folder = handed.folder;
    }
    // A second window stands a title bar's height aside from the first.
    const tarsiko::WindowSlot slot = tarsiko::WindowSlot::take(
        tarsiko::WindowSlot::keyFor(tarsiko::SettingsStore::defaultFile()));
    const int step = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    start.offset = QPoint(step, step) * std::max(slot.index(), 0);

    QPointer<Form1> form = new Form1(tarsiko::FileSystem::real(), nullptr, start);
    // The lists could not read the folder after all (it went, or cannot be
    // listed): the window is not shown.
    if (start.folder && form->Dir1->pathBytes() != *start.folder) {
        const std::optional<tarsiko::FsError> error = form->Dir1->setPathBytes(*start.folder);
        print(stderr, tarsiko::handedFolderErrorText(
                          folderArgument, error ? *error : tarsiko::FsError{EIO, *start.folder}));
        delete form;
        return 2;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    closeOnSignals(app, form);
    // The end of the desktop session closes the window too.
    QObject::connect(&app, &QApplication::aboutToQuit, [form] {
        if (form)
            form->close();
    });

    form->Form_Load();
    form->show();
    return app.exec();
}
