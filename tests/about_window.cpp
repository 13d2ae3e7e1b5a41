// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Opens the About box alone, as the main window's About button does, for the
// tests that look at it on a display where no click can reach that button
// (a Wayland compositor). It runs until the box is closed.
#include "ui/about/frm_about.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] { frmAbout::showInstance(); });
    return QApplication::exec();
}
