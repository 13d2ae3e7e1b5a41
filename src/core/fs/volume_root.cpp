// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/volume_root.h"

#include "core/fs/mount_watch.h"

#include <QFile>

#include <cstdlib>

#include <sys/stat.h>

namespace tarsiko {

namespace {

bool holds(const QByteArray &folder, const QByteArray &path)
{
    if (folder == "/")
        return path.startsWith('/');
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The canonical form of the nearest existing folder on the way up from
// `path`, and that folder's device.
QByteArray existingCanonical(QByteArray path, dev_t &device)
{
    while (!path.isEmpty()) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0) {
            device = st.st_dev;
            if (char *real = ::realpath(path.constData(), nullptr)) {
                QByteArray out(real);
                std::free(real);
                return out;
            }
            return path;
        }
        const qsizetype slash = path.lastIndexOf('/');
        if (slash <= 0)
            break;
        path.truncate(slash);
    }
    struct stat st;
    device = ::stat("/", &st) == 0 ? st.st_dev : 0;
    return QByteArrayLiteral("/");
}

bool deviceOf(const QByteArray &path, dev_t &device)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    device = st.st_dev;
    return true;
}

} // namespace

QByteArray mountRootOf(const std::vector<QByteArray> &mountPoints, const QByteArray &path)
{
    QByteArray best = QByteArrayLiteral("/");
    for (const QByteArray &m : mountPoints) {
        if (m.size() > best.size() && holds(m, path))
            best = m;
    }
    return best;
}

QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out += char(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<MountEntry> parseMountTable(QByteArrayView text)
{
    std::vector<MountEntry> entries;
    for (const QByteArray &line : QByteArray(text.data(), text.size()).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The optional fields end at a lone "-"; the type and source follow.
        qsizetype dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size() || fields[4].isEmpty())
            continue;
        entries.push_back(MountEntry{unescapeMountField(fields[4]),
                                     unescapeMountField(fields[dash + 1]),
                                     unescapeMountField(fields[dash + 2])});
    }
    return entries;
}

QByteArray readMountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return table.readAll();
}

std::vector<QByteArray> mountPoints()
{
    std::vector<QByteArray> points;
    for (MountEntry &e : parseMountTable(readMountTable()))
        points.push_back(std::move(e.point));
    return points;
}

namespace {

QByteArray volumeRootLooking(const QByteArray &path)
{
    dev_t device = 0;
    const QByteArray canonical = existingCanonical(path, device);
    QByteArray root = mountRootOf(mountPoints(), canonical);
    // The mount table and the device must agree. Where they do not (no table
    // to read, a folder bound elsewhere), the volume ends where the device
    // changes on the way up.
    dev_t rootDevice = 0;
    if (deviceOf(root, rootDevice) && rootDevice == device)
        return root;
    root = canonical;
    while (root != "/") {
        const qsizetype slash = root.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArrayLiteral("/") : root.left(slash);
        dev_t parentDevice = 0;
        if (!deviceOf(parent, parentDevice) || parentDevice != device)
            break;
        root = parent;
    }
    return root;
}

} // namespace

QByteArray volumeRootOf(const QByteArray &path)
{
    if (auto root =
            answerWithin<QByteArray>(mountAnswerTime, [path] { return volumeRootLooking(path); }))
        return *root;
    return mountRootOf(mountPoints(), path);
}

} // namespace tarsiko
