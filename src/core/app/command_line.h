// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>
#include <QStringList>

namespace tarsiko {

// What the arguments ask for. Tarsiko itself takes --help, --version and one
// folder (or a file, for its folder) to open; Qt's own options (-platform,
// -style, -reverse, -qwindowtitle ...) are taken out by QApplication before
// the rest is read here.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString offending; // for Error: the argument that was not understood
    // For Run: the index of the folder argument among the arguments, or -1.
    // The caller takes its bytes from there, as the system gave them.
    qsizetype folder = -1;
};

// Reads the arguments after the program name. A request for help wins over
// everything, the version over an error; otherwise the first argument that is
// not understood is an error: an unknown option, an empty argument, or a
// second folder. After "--" every argument is a folder argument.
CommandLine parseCommandLine(const QStringList &arguments);

// The texts the program prints for the command line: a short usage in Russian
// and English, the version line, and the error line for an argument.
QString usageText();
QString versionText();
QString errorText(const QString &offending);

// The platform plugin Qt will try: the last -platform (or --platform) value in
// the arguments, else QT_QPA_PLATFORM, else empty for Qt's default.
QString requestedPlatform(const QStringList &arguments, const QString &environmentPlatform);

// True when Qt would fail to open a window because it has no display to talk
// to: every platform it would try (a ';'-separated list, each name possibly
// followed by ":options"; empty means the desktop default, X11 or Wayland) is
// one that needs a display server, and none of DISPLAY, WAYLAND_DISPLAY and
// WAYLAND_SOCKET names one. Platforms such as offscreen, minimal, eglfs,
// linuxfb or vnc need no display server.
struct DisplayEnvironment {
    QString platform;
    QString display;
    QString waylandDisplay;
    QString waylandSocket;
};
bool displayMissing(const DisplayEnvironment &env);
QString noDisplayText();

} // namespace tarsiko
