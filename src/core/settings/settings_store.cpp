// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/settings/settings_store.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>

namespace tarsiko {

namespace {

// A path cut into its folder and its last name; nothing for a path that
// ends in a folder.
std::optional<std::pair<QByteArray, QByteArray>> split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path.left(slash);
    return std::pair(folder, name);
}

} // namespace

QString SettingsStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarsiko/Tarsiko.conf");
}

SettingsStore::SettingsStore(const QString &file, FileSystem &fs) : file_(file), fs_(fs)
{
    if (const std::optional<Place> place = locate()) {
        FolderHandle folder;
        if (const std::optional<Content> content = read(*place, folder)) {
            text_ = SettingsText(content->bytes);
            usable_ = true;
        }
    }
}

std::optional<SettingsStore::Place> SettingsStore::locate() const
{
    QByteArray path = QFile::encodeName(file_);
    if (path.contains('\0'))
        return std::nullopt;
    // A link is followed to the file it leads to, as often as the system
    // would follow one; one that leads nowhere, or round in a loop, leaves
    // the settings alone.
    for (int hop = 0; hop <= 40; ++hop) {
        const auto parts = split(path);
        if (!parts)
            return std::nullopt;
        const auto &[folderPath, name] = *parts;
        Result<FolderHandle> folder = fs_.openFolder(folderPath);
        if (!folder) {
            // No folder yet: made at the first sync, and the file with it.
            if (hop == 0 && folder.error().code == ENOENT)
                return Place{folderPath, name, false};
            return std::nullopt;
        }
        const Result<EntryStat> st = fs_.statEntry(*folder, name);
        if (!st) {
            if (hop == 0 && st.error().code == ENOENT)
                return Place{folderPath, name, false};
            return std::nullopt;
        }
        if (st->kind != DirEntry::Kind::Link)
            return Place{folderPath, name, true};
        const Result<QByteArray> target = fs_.readLink(*folder, name);
        if (!target || target->isEmpty())
            return std::nullopt;
        path = target->startsWith('/') ? *target : folder->pathOf(*target);
    }
    return std::nullopt;
}

std::optional<SettingsStore::Content> SettingsStore::read(const Place &place,
                                                          FolderHandle &folder) const
{
    Result<FolderHandle> opened = fs_.openFolder(place.folder);
    if (!opened)
        return place.exists ? std::nullopt : std::optional(Content{}); // no folder, no file yet
    folder = std::move(*opened);
    if (!place.exists)
        return Content{};
    Result<FileContent> file = fs_.readSmallFile(folder, place.name, largestFile);
    if (!file) {
        if (file.error().code != ENOENT)
            return std::nullopt; // a FIFO, a device, a huge file, one that cannot be read
        return Content{};
    }
    return Content{std::move(file->bytes), file->stat};
}

bool SettingsStore::sync()
{
    if (!usable_)
        return false;
    if (changes_.empty())
        return true;
    // What the file holds now, someone else's changes since it was read
    // included, under the same rules as at the start.
    const std::optional<Place> place = locate();
    if (!place)
        return false;
    if (!place->exists && !fs_.makeFolders(place->folder))
        return false;
    FolderHandle folder;
    const std::optional<Content> now = read(*place, folder);
    if (!now)
        return false;
    if (!folder.isOpen()) {
        Result<FolderHandle> made = fs_.openFolder(place->folder);
        if (!made)
            return false;
        folder = std::move(*made);
    }
    SettingsText text(now->bytes);
    for (const Change &change : changes_)
        apply(text, change);
    const QByteArray bytes = text.bytes();
    if (!(now->stat && bytes == now->bytes) && !write(*place, folder, *now, bytes))
        return false;
    text_ = std::move(text);
    changes_.clear();
    return true;
}

bool SettingsStore::write(const Place &place, const FolderHandle &folder, const Content &old,
                          const QByteArray &bytes)
{
    // A new file renamed over the old one would leave its other names with
    // the old content, parted from the settings for good: those the user
    // linked keep theirs when it is written in place (see the header).
    if (old.stat && old.stat->links > 1)
        return bool(fs_.overwriteFile(folder, place.name, bytes, *old.stat));

    // A new file in place of the old one, which it may replace only while
    // the name still holds it: one put there since it was read is someone
    // else's. A first file is readable as the umask allows.
    SafeWrite how;
    how.replacing = old.stat ? &*old.stat : nullptr;
    how.mode = 0666;
    return bool(fs_.writeFileSafely(folder, place.name, bytes, how));
}

void SettingsStore::apply(SettingsText &text, const Change &change) const
{
    if (change.text)
        text.setValue(change.section, change.key, *change.text);
    else
        (void)text.removeSection(change.section);
}

QByteArray SettingsStore::readBytes(const QString &section, const QString &key,
                                    const QByteArray &defaultValue) const
{
    const std::optional<QByteArray> text = text_.value(section.toUtf8(), key.toUtf8());
    if (!usable_ || !text)
        return defaultValue;
    return settings_value::decode(*text);
}

bool SettingsStore::writeBytes(const QString &section, const QString &key, const QByteArray &value)
{
    if (!usable_)
        return false;
    const QByteArray s = section.toUtf8(), k = key.toUtf8();
    // A value as it stands is left as it was written, by hand or otherwise.
    const std::optional<QByteArray> text = text_.value(s, k);
    if (text && settings_value::decode(*text) == value)
        return true;
    Change change{s, k, settings_value::encode(value)};
    apply(text_, change);
    changes_.push_back(std::move(change));
    return true;
}

QString SettingsStore::ReadSetting(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    if (!usable_ || !text_.value(section.toUtf8(), key.toUtf8()))
        return defaultValue;
    return QString::fromUtf8(readBytes(section, key, QByteArray()));
}

bool SettingsStore::WriteSetting(const QString &section, const QString &key, const QString &value)
{
    return writeBytes(section, key, value.toUtf8());
}

bool SettingsStore::DeleteSection(const QString &section)
{
    Change change{section.toUtf8(), QByteArray(), std::nullopt};
    if (!usable_ || !text_.removeSection(change.section))
        return false;
    changes_.push_back(std::move(change));
    return true;
}

} // namespace tarsiko
