// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

// A tmpfs mounted over a folder for as long as the object lives: a volume of
// its own, where the machine allows mounting (root in CI).
class TmpfsMount {
public:
    TmpfsMount() = default;
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mount(const QString &folder)
    {
        path_ = QFile::encodeName(folder);
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=1m") == 0;
        return mounted_;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

// The process's working folder moved for as long as the object lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString &folder) : old_(QDir::currentPath())
    {
        ok_ = QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(old_); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    bool isValid() const { return ok_; }

private:
    QString old_;
    bool ok_ = false;
};
