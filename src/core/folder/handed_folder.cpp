// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/handed_folder.h"

#include "core/app/number_text.h"
#include "core/folder/folder_path.h"
#include "core/fs/mount_watch.h"

#include <QByteArrayList>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tarsiko {

namespace {

// "%XX" escapes back to their bytes; a "%" that starts no escape stays.
QByteArray percentDecoded(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() && text[i] == '%' ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.append(char(high * 16 + low));
            i += 2;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() &&
           text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QByteArray> localPathOfUrl(QByteArrayView url)
{
    if (!startsWithNoCase(url, "file:"))
        return std::nullopt;
    QByteArrayView rest = url.sliced(5);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return std::nullopt;
        const QByteArrayView host = rest.first(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return std::nullopt;
    QByteArray path = percentDecoded(rest);
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> firstLocalPathOfUriList(QByteArrayView list)
{
    for (QByteArrayView line : QByteArray(list.toByteArray()).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (std::optional<QByteArray> path = localPathOfUrl(line))
            return path;
    }
    return std::nullopt;
}

namespace {

// Opens a folder unless its mount does not answer within a moment. The real
// file system is asked from a thread of its own, which a silent mount keeps;
// one that takes calls on one thread alone (a test's) is asked once the
// folder is seen to answer.
Result<FolderHandle> openAnswering(FileSystem &fs, const QByteArray &folder)
{
    if (!fs.looksFromManyThreads()) {
        if (!folderAnswers(folder))
            return FsError{ETIMEDOUT, folder};
        return fs.openFolder(folder);
    }
    using Opened = std::shared_ptr<Result<FolderHandle>>;
    const std::optional<Opened> opened = answerWithin<Opened>(folderAnswerTime, [&fs, folder] {
        return std::make_shared<Result<FolderHandle>>(fs.openFolder(folder));
    });
    if (!opened)
        return FsError{ETIMEDOUT, folder};
    return std::move(**opened);
}

} // namespace

Result<FolderHandle> findHandedFolder(FileSystem &fs, QByteArrayView given,
                                      const QByteArray &workingFolder)
{
    QByteArray path;
    if (startsWithNoCase(given, "file:/")) {
        const std::optional<QByteArray> local = localPathOfUrl(given);
        if (!local)
            return FsError{EINVAL, given.toByteArray()};
        path = *local;
    } else {
        path = given.toByteArray();
    }
    if (path.isEmpty() || path.contains('\0'))
        return FsError{ENOENT, path};
    // Made absolute here, so that a name such as "\" is a name in the working
    // folder like any other.
    if (!path.startsWith('/'))
        path = workingFolder + '/' + path;
    const QByteArray folder = resolveFolderPath(workingFolder, path);

    Result<FolderHandle> opened = openAnswering(fs, folder);
    if (opened || opened.error().code != ENOTDIR || folder == "/")
        return opened;
    // Not a folder: the folder that holds it, if it is there at all.
    const qsizetype cut = folder.lastIndexOf('/');
    const QByteArray parent = cut == 0 ? QByteArrayLiteral("/") : folder.first(cut);
    Result<FolderHandle> parentHandle = fs.openFolder(parent);
    if (!parentHandle)
        return parentHandle;
    if (auto st = fs.statEntry(*parentHandle, QByteArrayView(folder).sliced(cut + 1)); !st)
        return st.error();
    return parentHandle;
}

QString handedFolderErrorText(QByteArrayView given, const FsError &error)
{
    QByteArray shown = given.toByteArray();
    for (char &c : shown) {
        if (uchar(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    const QString quoted = QLatin1Char('\'') + QString::fromUtf8(shown) + QLatin1Char('\'');
    if (error.code == EINVAL)
        return QStringLiteral("tarsiko: %1 не адрес локального файла / is not a local file URL\n")
            .arg(quoted);
    if (error.code == ENOENT)
        return QStringLiteral("tarsiko: %1 не найден / no such file or folder\n").arg(quoted);
    return QStringLiteral("tarsiko: %1 не открывается / cannot be opened: %2\n")
        .arg(quoted, QString::fromLocal8Bit(std::strerror(error.code)));
}

} // namespace tarsiko
