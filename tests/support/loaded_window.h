// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/faulty_file_system.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"

#include <QLineEdit>

// The real main window over a file system that can fail chosen calls, loaded
// as the program loads it, then pointed at a folder with both boxes typed in.
struct LoadedWindow {
    tarsiko::FaultyFileSystem fs;
    Form1 w{fs};

    LoadedWindow() { w.Form_Load(); }
    LoadedWindow(const QString &folder, const QString &extension, const QString &templ)
        : LoadedWindow()
    {
        (void)w.folder().setPath(folder.toUtf8());
        w.Text1->setText(extension);
        w.Text2->setText(templ);
    }
    int renames() const { return fs.callCount(tarsiko::FaultyFileSystem::Call::Rename); }
};
