#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace tarsiko {

// The per-user store of text values: application, then section, then key. It
// lives in $XDG_CONFIG_HOME/Tarsiko/Tarsiko.conf (~/.config by default), one
// group per section and one key per setting, every value kept as text.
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

private:
    QString file_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace tarsiko
