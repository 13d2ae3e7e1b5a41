// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace tarsiko {

// The full path of a name inside a folder, with exactly one separator between
// them: the root "/" already ends in one.
inline QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    if (folder.endsWith('/'))
        return folder + name;
    QByteArray out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder).append('/').append(name);
    return out;
}

// The prefix every name of a folder is appended to (see joinPath).
inline QByteArray folderPrefix(const QByteArray &folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// An absolute path with its "." and ".." steps taken as the path shows them
// (links are not looked at) and no empty steps: "/a/./b/../c/" is "/a/c".
inline QByteArray plainPath(const QByteArray &absolute)
{
    QByteArrayList steps;
    for (const QByteArray &step : absolute.split('/')) {
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..") {
            if (!steps.isEmpty())
                steps.removeLast();
            continue;
        }
        steps.append(step);
    }
    return '/' + steps.join('/');
}

} // namespace tarsiko
