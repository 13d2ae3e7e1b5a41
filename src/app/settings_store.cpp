#include "app/settings_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace tarsiko {

QString SettingsStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarsiko/Tarsiko.conf");
}

SettingsStore::SettingsStore(const QString &file)
    : file_(file), settings_(std::make_unique<QSettings>(file, QSettings::NativeFormat))
{
}

SettingsStore::~SettingsStore() = default;

namespace {
QString keyOf(const QString &section, const QString &key)
{
    return section + '/' + key;
}
} // namespace

QString SettingsStore::ReadSetting(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    const QVariant v = settings_->value(keyOf(section, key));
    if (!v.isValid())
        return defaultValue;
    // Text is what the store holds; a value someone wrote as a list or as
    // another kind that has no text does not convert, and the default applies.
    if (v.canConvert<QString>() && v.typeId() != QMetaType::QStringList)
        return v.toString();
    return defaultValue;
}

bool SettingsStore::WriteSetting(const QString &section, const QString &key, const QString &value)
{
    if (!settings_->isWritable())
        return false;
    settings_->setValue(keyOf(section, key), value);
    return true;
}

bool SettingsStore::DeleteSection(const QString &section)
{
    if (!settings_->childGroups().contains(section) || !settings_->isWritable())
        return false;
    settings_->remove(section);
    return true;
}

bool SettingsStore::sync()
{
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace tarsiko
