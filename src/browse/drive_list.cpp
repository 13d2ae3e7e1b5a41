// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "browse/drive_list.h"

#include "browse/natural_order.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace tarsiko {

namespace {

// Whether `path` is `folder` or lies inside it.
bool within(const QString &path, QLatin1String folder)
{
    return path == folder ||
           (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
}

} // namespace

bool isUserVolume(const QString &root, const QByteArray &fileSystemType)
{
    if (root == QLatin1String("/"))
        return true;
    // Kernel interfaces, process and device trees, control groups, container
    // layers, compressed package images, the automounter's triggers and the
    // desktop's own helper mounts: none of these is a drive.
    static const QSet<QByteArray> pseudo = {
        "anon_inodefs", "apparmorfs",  "autofs",        "binder",
        "binfmt_misc",  "bpf",         "cgroup",        "cgroup2",
        "configfs",     "cpuset",      "debugfs",       "devpts",
        "devtmpfs",     "efivarfs",    "fusectl",       "fuse.gvfsd-fuse",
        "fuse.lxcfs",   "fuse.portal", "fuse.snapfuse", "hugetlbfs",
        "mqueue",       "none",        "nsfs",          "nfsd",
        "overlay",      "pipefs",      "proc",          "pstore",
        "ramfs",        "rootfs",      "rpc_pipefs",    "securityfs",
        "selinuxfs",    "sockfs",      "squashfs",      "sysfs",
        "tracefs",
    };
    if (pseudo.contains(fileSystemType))
        return false;
    if (within(root, QLatin1String("/proc")) || within(root, QLatin1String("/sys")) ||
        within(root, QLatin1String("/dev")) || within(root, QLatin1String("/var/run")) ||
        within(root, QLatin1String("/var/lock")))
        return false;
    // /run holds the system's runtime state; removable media that the desktop
    // mounts for the user live below /run/media.
    if (within(root, QLatin1String("/run")))
        return root.startsWith(QLatin1String("/run/media/")) && fileSystemType != "tmpfs";
    return true;
}

QString volumeText(const Volume &volume)
{
    if (volume.label.isEmpty())
        return volume.root;
    return volume.root + QStringLiteral("  [") + volume.label + QLatin1Char(']');
}

std::vector<Volume> userVolumes()
{
    std::vector<Volume> found;
    const auto labelOf = [](const QStorageInfo &info) {
        return info.name().isEmpty() ? QString::fromLocal8Bit(info.device()) : info.name();
    };
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        const QString root = info.rootPath();
        if (!isUserVolume(root, info.fileSystemType()))
            continue;
        // Containers bind single files (/etc/hosts) as mounts of their own.
        if (root != QLatin1String("/") && !QFileInfo(root).isDir())
            continue;
        // A folder mounted over shows the last mount only.
        std::erase_if(found, [&](const Volume &v) { return v.root == root; });
        found.push_back(Volume{root, labelOf(info)});
    }
    auto slash = std::find_if(found.begin(), found.end(),
                              [](const Volume &v) { return v.root == QLatin1String("/"); });
    Volume rootVolume = slash != found.end() ? *slash : Volume{QStringLiteral("/"), {}};
    if (slash != found.end())
        found.erase(slash);
    sortNaturally(
        found, [](const Volume &v) -> QStringView { return v.root; },
        [](const Volume &v) { return v.root.toUtf8(); });
    found.insert(found.begin(), rootVolume);
    return found;
}

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0)
            return;
        const QString root = itemData(index).toString();
        if (root != value_) {
            value_ = root;
            Q_EMIT driveChanged();
        }
    });
    reload();
    if (!volumes_.empty()) {
        value_ = volumes_.front().root;
        filling_ = true;
        setCurrentIndex(findData(value_));
        filling_ = false;
    }
}

QString DriveListBox::drive() const
{
    return value_;
}

void DriveListBox::setDrive(const QString &root)
{
    if (root.isEmpty())
        return;
    filling_ = true;
    if (findData(root) < 0) {
        volumes_.push_back(Volume{root, {}});
        addItem(volumeText(volumes_.back()), root);
    }
    setCurrentIndex(findData(root));
    filling_ = false;
    if (root != value_) {
        value_ = root;
        Q_EMIT driveChanged();
    }
}

QByteArray DriveListBox::folderFor(const QString &root) const
{
    return current_.value(root, QFile::encodeName(root));
}

void DriveListBox::rememberFolder(const QByteArray &path)
{
    if (!path.isEmpty())
        current_.insert(driveOf(QFile::decodeName(path)), path);
}

QString DriveListBox::driveOf(const QString &path) const
{
    QString best = QStringLiteral("/");
    for (const Volume &v : volumes_) {
        const QString &r = v.root;
        if (r.size() <= best.size() || r == QLatin1String("/"))
            continue;
        if (path == r || (path.startsWith(r) && path.size() > r.size() && path[r.size()] == u'/'))
            best = r;
    }
    return best;
}

void DriveListBox::setVolumes(const std::vector<Volume> &volumes)
{
    fixedVolumes_ = true;
    volumes_ = volumes;
    filling_ = true;
    clear();
    for (const Volume &v : volumes_)
        addItem(volumeText(v), v.root);
    // The chosen drive stays chosen even when it is gone from the system.
    if (!value_.isEmpty() && findData(value_) < 0) {
        volumes_.push_back(Volume{value_, {}});
        addItem(volumeText(volumes_.back()), value_);
    }
    setCurrentIndex(findData(value_));
    filling_ = false;
}

void DriveListBox::reload()
{
    if (fixedVolumes_) {
        setVolumes(std::vector<Volume>(volumes_));
        return;
    }
    setVolumes(userVolumes());
    fixedVolumes_ = false;
}

void DriveListBox::showPopup()
{
    reload();
    QComboBox::showPopup();
}

} // namespace tarsiko
