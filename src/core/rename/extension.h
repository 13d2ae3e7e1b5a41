// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarsiko {

// The extension of a bare file name: from its last dot to the end, the dot
// included (photo.jpg: ".jpg"; archive.tar.gz: ".gz"; .profile: ".profile";
// notes.: "."). A name without any dot has none: the result is empty.
QString extensionOf(const QString &name);
QByteArrayView extensionOf(QByteArrayView name);
inline QByteArrayView extensionOf(const QByteArray &name)
{
    return extensionOf(QByteArrayView(name));
}

} // namespace tarsiko
