// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "app/settings_store.h"

#include <QFile>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace tarsiko {

namespace {

const QByteArray escapedOpen = QByteArrayLiteral("@ByteArray(");

// Length of the well-formed UTF-8 sequence that starts at `i`, or 0.
int utf8Sequence(const QByteArray &s, qsizetype i)
{
    const auto at = [&](qsizetype k) { return uchar(s[k]); };
    const uchar lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0; // overlong
        if (lead == 0xed)
            high = 0x9f; // surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        if (lead == 0xf4)
            high = 0x8f; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xbf)
            return 0;
    }
    return length;
}

bool fitsOnALine(const QByteArray &value)
{
    if (value.startsWith(escapedOpen))
        return false; // it would read back as the bytes it seems to stand for
    for (qsizetype i = 0; i < value.size();) {
        const char c = value[i];
        if (c == '\n' || c == '\r')
            return false;
        const int n = utf8Sequence(value, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The file itself: "[section]" lines, "key=value" lines, nothing else.
bool readConf(QIODevice &device, QSettings::SettingsMap &map)
{
    QByteArray all = device.readAll();
    if (all.startsWith("\xef\xbb\xbf"))
        all.remove(0, 3); // a byte-order mark some editors put first
    QString section;
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq)).trimmed();
        if (key.isEmpty())
            continue;
        map.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key,
                   QVariant(line.mid(eq + 1)));
    }
    return true;
}

bool writeConf(QIODevice &device, const QSettings::SettingsMap &map)
{
    QMap<QString, QByteArray> sections; // section name -> its lines
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        QByteArray value = it.value().toByteArray();
        if (value.contains('\n') || value.contains('\r'))
            value = SettingsStore::encodeValue(value);
        sections[section] += it.key().mid(slash + 1).toUtf8() + '=' + value + '\n';
    }
    QByteArray out = sections.take(QString());
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + it.key().toUtf8() + "]\n" + it.value();
    }
    return device.write(out) == out.size();
}

QSettings::Format confFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readConf, writeConf);
    return format;
}

QString keyOf(const QString &section, const QString &key)
{
    return section + '/' + key;
}

} // namespace

QString SettingsStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarsiko/Tarsiko.conf");
}

SettingsStore::SettingsStore(const QString &file) : file_(file)
{
    // Opening a FIFO would wait for a writer that never comes, and a device
    // has no settings in it.
    if (usable())
        settings_ = std::make_unique<QSettings>(file, confFormat());
}

SettingsStore::~SettingsStore()
{
    // QSettings writes what is left when it goes; a file replaced by a FIFO
    // meanwhile would block that for good. Leave it unwritten instead.
    if (settings_ && !usable())
        (void)settings_.release();
}

bool SettingsStore::usable() const
{
    struct stat st;
    if (::stat(QFile::encodeName(file_).constData(), &st) != 0)
        return true; // not there yet (or unreachable, which writing reports)
    return S_ISREG(st.st_mode);
}

QByteArray SettingsStore::encodeValue(const QByteArray &value)
{
    if (fitsOnALine(value))
        return value;
    QByteArray out = escapedOpen;
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < value.size();) {
        const uchar c = uchar(value[i]);
        const int n = utf8Sequence(value, i);
        if (c == '\\') {
            out += "\\\\";
        } else if (n == 0 || c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += value.mid(i, n);
            i += n;
            continue;
        }
        ++i;
    }
    out += ')';
    return out;
}

QByteArray SettingsStore::decodeValue(const QByteArray &line)
{
    if (!line.startsWith(escapedOpen) || !line.endsWith(')'))
        return line;
    const QByteArray inner = line.mid(escapedOpen.size(), line.size() - escapedOpen.size() - 1);
    QByteArray out;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            out += inner[i];
            continue;
        }
        if (i + 1 < inner.size() && inner[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        if (i + 3 >= inner.size() || inner[i + 1] != 'x')
            return line;
        const int high = hexDigit(inner[i + 2]);
        const int low = hexDigit(inner[i + 3]);
        if (high < 0 || low < 0)
            return line;
        out += char(high * 16 + low);
        i += 3;
    }
    // Only the form this store writes stands for other bytes; any other text
    // that merely looks like it is a value of its own.
    return encodeValue(out) == line ? out : line;
}

QByteArray SettingsStore::readBytes(const QString &section, const QString &key,
                                    const QByteArray &defaultValue) const
{
    if (!settings_)
        return defaultValue;
    const QVariant v = settings_->value(keyOf(section, key));
    if (!v.isValid())
        return defaultValue;
    return decodeValue(v.toByteArray());
}

bool SettingsStore::writeBytes(const QString &section, const QString &key, const QByteArray &value)
{
    if (!settings_ || !settings_->isWritable())
        return false;
    settings_->setValue(keyOf(section, key), encodeValue(value));
    return true;
}

QString SettingsStore::ReadSetting(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    if (!settings_ || !settings_->contains(keyOf(section, key)))
        return defaultValue;
    return QString::fromUtf8(readBytes(section, key, QByteArray()));
}

bool SettingsStore::WriteSetting(const QString &section, const QString &key, const QString &value)
{
    return writeBytes(section, key, value.toUtf8());
}

bool SettingsStore::DeleteSection(const QString &section)
{
    if (!settings_ || !settings_->childGroups().contains(section) || !settings_->isWritable())
        return false;
    settings_->remove(section);
    return true;
}

bool SettingsStore::sync()
{
    // The file may have been replaced by something else since it was read.
    if (!settings_ || !usable())
        return false;
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace tarsiko
