// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"

#include <QStringList>

// What a list shows, in its order, for a comparison in one line.
inline QStringList shown(const tarsiko::FileListBox &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.listCount(); ++i)
        out << list.list(i);
    return out;
}

inline QStringList subfolders(const tarsiko::DirListBox &list)
{
    QStringList out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.list(i);
    return out;
}
