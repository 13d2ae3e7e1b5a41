// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/settings/window_slot.h"

#include "core/rename/rename_journal.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarsiko {

namespace {

// The folder, made with its parents when missing, opened without following a
// link at its last step; -1 unless it is a folder of this user's that no one
// else may write to.
int openOwnFolder(const QByteArray &folder)
{
    for (qsizetype at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/')
            (void)::mkdir(folder.left(at).constData(), 0700); // what exists stays
    }
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

WindowSlot::WindowSlot(WindowSlot &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), index_(std::exchange(other.index_, -1))
{
}

WindowSlot &WindowSlot::operator=(WindowSlot &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        index_ = std::exchange(other.index_, -1);
    }
    return *this;
}

WindowSlot::~WindowSlot()
{
    if (fd_ >= 0)
        ::close(fd_);
}

WindowSlot WindowSlot::take(const QByteArray &folder, QByteArrayView key, int slots)
{
    WindowSlot slot;
    const int dir = openOwnFolder(folder);
    if (dir < 0)
        return slot;
    for (int i = 0; i < slots; ++i) {
        const QByteArray name = "window-" + key.toByteArray() + '-' + QByteArray::number(i);
        const int fd = ::openat(dir, name.constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            continue; // a link or something else in the way: the next slot
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            slot.fd_ = fd;
            slot.index_ = i;
            break;
        }
        ::close(fd);
    }
    ::close(dir);
    return slot;
}

WindowSlot WindowSlot::take(QByteArrayView key)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        if (WindowSlot slot = take(runtime + "/Tarsiko", key); slot.index() >= 0)
            return slot;
    }
    return take(RenameJournal::defaultFolder(), key);
}

QByteArray WindowSlot::keyFor(const QString &settingsFile)
{
    return QCryptographicHash::hash(QFile::encodeName(settingsFile), QCryptographicHash::Sha256)
        .toHex()
        .left(16);
}

} // namespace tarsiko
