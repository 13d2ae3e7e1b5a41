// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "folder_snapshot.h"

#include "core/fs/folder_walk.h"

#include <QCryptographicHash>

#include <algorithm>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QByteArray &path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "unreadable";
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}

QByteArray digestOf(const FolderSnapshot &s)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const auto &[name, what] : s) {
        h.addData(name);
        h.addData(QByteArrayView("\0", 1));
        h.addData(what);
        h.addData(QByteArrayView("\0", 1));
    }
    return h.result().toHex();
}

} // namespace

QByteArray fileWhat(const QByteArray &content)
{
    return "f:" + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
}

QByteArray linkWhat(const QByteArray &target)
{
    return "l:" + target;
}

FolderSnapshot snapshotOf(const QByteArray &folder, const QByteArrayList &skip)
{
    FolderSnapshot out;
    tarsiko::walkFolder(folder.constData(), [&](const char *entry, unsigned char) {
        const QByteArray name(entry);
        if (skip.contains(name))
            return;
        const QByteArray path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            out[name] = "gone";
        } else if (S_ISREG(st.st_mode)) {
            out[name] = fileWhat(readAll(path));
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
            target.resize(n < 0 ? 0 : n);
            out[name] = linkWhat(target);
        } else if (S_ISDIR(st.st_mode)) {
            out[name] = "d:" + digestOf(snapshotOf(path));
        } else {
            out[name] = "o";
        }
    });
    return out;
}

QByteArray describeDifference(const FolderSnapshot &expected, const FolderSnapshot &actual)
{
    QByteArray out;
    int shown = 0;
    const auto note = [&](const QByteArray &line) {
        if (++shown <= 12)
            out += line + '\n';
    };
    for (const auto &[name, what] : expected) {
        const auto it = actual.find(name);
        if (it == actual.end())
            note("missing: " + name.toPercentEncoding() + " (" + what.left(14) + ")");
        else if (it->second != what)
            note("changed: " + name.toPercentEncoding());
    }
    for (const auto &[name, what] : actual) {
        if (!expected.count(name))
            note("unexpected: " + name.toPercentEncoding() + " (" + what.left(14) + ")");
    }
    if (shown > 12)
        out += QByteArray::number(shown - 12) + " more\n";
    return out;
}

QByteArrayList contentsOf(const FolderSnapshot &snapshot)
{
    QByteArrayList out;
    for (const auto &[name, what] : snapshot) {
        if (what.startsWith("f:"))
            out << what;
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool removeTree(const QByteArray &folder)
{
    // The names first, then the removals: a folder is not changed while it
    // is being read.
    QByteArrayList names;
    tarsiko::walkFolder(folder.constData(),
                        [&](const char *name, unsigned char) { names << QByteArray(name); });
    bool ok = true;
    for (const QByteArray &name : names) {
        const QByteArray path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            ok = removeTree(path) && ok;
        else
            ok = ::unlink(path.constData()) == 0 && ok;
    }
    return ::rmdir(folder.constData()) == 0 && ok;
}
