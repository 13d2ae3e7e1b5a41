// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/process/runtime_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cerrno>

#include <pwd.h>
#include <unistd.h>

namespace tarsiko {

void providePrivateRuntimeFolder(FileSystem &fs)
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = ::geteuid();
    QByteArray user;
    if (const passwd *pw = ::getpwuid(uid); pw && pw->pw_name)
        user = pw->pw_name;
    else
        user = QByteArray::number(uint(uid));
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const QByteArray name = "runtime-" + user;
    auto parent = fs.openFolder(temp);
    if (!parent)
        return;
    if (Status made = fs.makeFolder(*parent, name); !made && made.error().code != EEXIST)
        return;
    const Result<EntryStat> st = fs.statEntry(*parent, name); // a link is not followed
    if (!st || st->kind != DirEntry::Kind::Folder || st->owner != uid ||
        (st->permissions & 0777) != 0700)
        return;
    const QByteArray folder = parent->pathOf(name);
    qputenv("XDG_RUNTIME_DIR", folder);
}

} // namespace tarsiko
