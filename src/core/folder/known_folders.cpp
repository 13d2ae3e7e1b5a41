// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/folder/known_folders.h"

#include "core/fs/volume_root.h"

#include <QFile>
#include <QStandardPaths>

namespace tarsiko {

namespace {

// A value written the Windows way: a drive letter, a colon and a backslash.
bool windowsStyle(const QString &windir)
{
    return windir.size() >= 3 && windir[0].isLetter() && windir[1] == u':' && windir[2] == u'\\';
}

} // namespace

QString desktopFolder(const std::optional<QString> &windir)
{
    if (!windir)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QChar sep = windowsStyle(*windir) ? u'\\' : u'/';
    return *windir + sep + QStringLiteral("рабочий стол");
}

QString documentsFolder(const std::optional<QString> &windir, const DriveRootOf &driveRootOf)
{
    if (!windir)
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (windowsStyle(*windir))
        return windir->left(3) + QStringLiteral("Мои документы");
    QString root = driveRootOf ? driveRootOf(*windir)
                               : QFile::decodeName(volumeRootOf(QFile::encodeName(*windir)));
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("Мои документы");
}

std::optional<QString> windirValue()
{
    // An empty value names no folder, as good as no value at all.
    if (qEnvironmentVariableIsEmpty("windir"))
        return std::nullopt;
    return qEnvironmentVariable("windir");
}

} // namespace tarsiko
