// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "temp_folder.h"

#include "core/fs/folder_walk.h"
#include "folder_snapshot.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/tarsiko-test-XXXXXX")) {}

QByteArray TempFolder::path() const
{
    return QFile::encodeName(dir_.path());
}

bool TempFolder::create(const QByteArray &name, const QByteArray &content)
{
    const QByteArray p = pathOf(name);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

bool TempFolder::createFolder(const QByteArray &name)
{
    return ::mkdir(pathOf(name).constData(), 0755) == 0;
}

bool TempFolder::createLink(const QByteArray &name, const QByteArray &target)
{
    return ::symlink(target.constData(), pathOf(name).constData()) == 0;
}

bool TempFolder::remove(const QByteArray &name)
{
    return ::unlink(pathOf(name).constData()) == 0;
}

QByteArrayList TempFolder::names() const
{
    QByteArrayList out;
    tarsiko::walkFolder(path().constData(),
                        [&](const char *name, unsigned char) { out << QByteArray(name); });
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray TempFolder::content(const QByteArray &name) const
{
    QFile f(QFile::decodeName(pathOf(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArrayList TempFolder::inventory() const
{
    // The contents of the folder's snapshot, without their kind prefix.
    QByteArrayList out;
    for (const QByteArray &what : contentsOf(snapshotOf(path())))
        out << what.mid(2);
    return out;
}

bool createExclusive(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}
