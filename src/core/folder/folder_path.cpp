// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/folder_path.h"

#include "core/fs/path.h"

#include <QByteArrayList>

namespace tarsiko {

QByteArray resolveFolderPath(const QByteArray &current, const QByteArray &path)
{
    if (path == "\\")
        return QByteArrayLiteral("/");
    QByteArray full;
    if (path.startsWith('/'))
        full = path;
    else
        full = current + '/' + path;

    return plainPath(full);
}

std::vector<QByteArray> folderChain(const QByteArray &folder)
{
    std::vector<QByteArray> chain{QByteArrayLiteral("/")};
    for (qsizetype i = 1; i < folder.size(); ++i) {
        if (folder[i] == '/')
            chain.push_back(folder.left(i));
    }
    if (folder.size() > 1)
        chain.push_back(folder);
    return chain;
}

} // namespace tarsiko
