// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

namespace tarsiko {

// The per-user store of text values: application, then section, then key. It
// lives in $XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf (~/.config by default), one
// "[section]" per section and one "key=value" line per setting.
//
// A value is the exact text after the first "=" of its line: no quoting, no
// lists, no escapes, so a file edited by hand reads as it looks. A value
// that cannot stand on one line as it is (a line break, bytes that are not
// UTF-8) is written as "@ByteArray(...)" with "\xHH" for those bytes and
// "\\" for a backslash; only that exact form, as this store writes it, is
// read back as the bytes it stands for.
//
// A settings file that is not a regular file (a FIFO, a device, a folder) is
// never opened: every key reads as missing and nothing is written. A link to
// a regular file is followed.
class SettingsStore {
public:
    // The file of the application "Tarsiko" in the user's config folder, as
    // the environment names it now.
    static QString defaultFile();

    explicit SettingsStore(const QString &file = defaultFile());
    ~SettingsStore();

    QString file() const { return file_; }

    // The stored text of a key, or the default when the key or its section
    // does not exist. A key stored with empty text reads as empty text.
    QString ReadSetting(const QString &section, const QString &key,
                        const QString &defaultValue) const;
    // False when the value could not be written.
    bool WriteSetting(const QString &section, const QString &key, const QString &value);
    // Removes a section with all its keys; false when it did not exist or
    // could not be removed.
    bool DeleteSection(const QString &section);
    // Writes everything out; false when the file could not be written.
    bool sync();

    // The same for values that are bytes (folder paths): what was written
    // reads back byte for byte, whatever the bytes.
    QByteArray readBytes(const QString &section, const QString &key,
                         const QByteArray &defaultValue) const;
    bool writeBytes(const QString &section, const QString &key, const QByteArray &value);

    // The line form of a value and back (see above).
    static QByteArray encodeValue(const QByteArray &value);
    static QByteArray decodeValue(const QByteArray &line);

private:
    // False when the file exists but is not a regular file.
    bool usable() const;

    QString file_;
    std::unique_ptr<QSettings> settings_; // null when the file is not usable
};

} // namespace tarsiko
