// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/settings/settings_text.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tarsiko {

// The per-user store of text values: application, then section, then key. It
// lives in $XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf (~/.config by default), one
// "[section]" per section and one "key=value" line per setting; the file is
// read once, when the store is made, and written at sync(). See SettingsText
// for the lines and the form of a value.
//
// The file is input like any other: it is read without waiting (a FIFO does
// not block), only when it is a regular file of at most largestFile bytes, and
// through a link only to such a file. Anything else reads as missing keys, and
// nothing is ever written there.
//
// sync() reads the file again, makes this run's changes to what it holds now
// (a line the program changes is changed in place; every other line stays as
// it is) and writes it only when that changes it:
// - as a whole new file beside it, flushed, then renamed over it, so that a
//   failure at any point leaves either the old file or the new one;
// - through a link, to the file the link leads to, which the link keeps;
// - in place when the file has other hard links, which a rename would part
//   from it. The new content is then complete in memory and its space
//   reserved before its first byte is written, so that only a crash during
//   that one write can leave the file half old, half new.
class SettingsStore {
public:
    static constexpr std::int64_t largestFile = 1 << 20;

    // The file of the application "Tarsiko" in the user's config folder, as
    // the environment names it now.
    static QString defaultFile();

    explicit SettingsStore(const QString &file = defaultFile(),
                           FileSystem &fs = FileSystem::real());

    QString file() const { return file_; }

    // The stored text of a key, or the default when the key or its section
    // does not exist. A key stored with empty text reads as empty text.
    QString ReadSetting(const QString &section, const QString &key,
                        const QString &defaultValue) const;
    // False when the file cannot take values (see above).
    bool WriteSetting(const QString &section, const QString &key, const QString &value);
    // Removes a section with all its keys; false when it did not exist or
    // cannot be removed.
    bool DeleteSection(const QString &section);
    // Writes the changes out; false when they could not be written.
    bool sync();

    // The same for values that are bytes (folder paths): what was written
    // reads back byte for byte, whatever the bytes.
    QByteArray readBytes(const QString &section, const QString &key,
                         const QByteArray &defaultValue) const;
    bool writeBytes(const QString &section, const QString &key, const QByteArray &value);

private:
    // Where the file's content really is: a link resolved to its target.
    struct Place {
        QByteArray folder, name;
        bool exists = false;
    };
    std::optional<Place> locate() const;
    // The file's content as it stands; nothing when it is not to be used.
    struct Content {
        QByteArray bytes;
        std::optional<EntryStat> stat; // none: there is no file yet
    };
    std::optional<Content> read(const Place &place, FolderHandle &folder) const;
    bool write(const Place &place, const FolderHandle &folder, const Content &old,
               const QByteArray &bytes);

    struct Change {
        QByteArray section, key;
        std::optional<QByteArray> text; // none: the section goes
    };
    void apply(SettingsText &text, const Change &change) const;

    QString file_;
    FileSystem &fs_;
    bool usable_ = false;
    SettingsText text_;
    std::vector<Change> changes_;
};

} // namespace tarsiko
