// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/lists/drive_list.h"

#include "core/folder/natural_order.h"
#include "ui/hold/input_hold.h"

#include <QFile>
#include <QSet>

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
    QString text = volume.root;
    if (!volume.label.isEmpty())
        text += QStringLiteral("  [") + volume.label + QLatin1Char(']');
    if (!volume.ready)
        text += QStringLiteral("  (не готов)");
    return text;
}

bool isListedAnswer(const QString &root, const MountDetails &details)
{
    if (root == QLatin1String("/") || details.error != 0)
        return true;
    // Containers bind single files (/etc/hosts) as mounts of their own; a
    // file system of no size is one of the kernel's own.
    return details.folder && details.bytes > 0;
}

std::vector<QByteArray> volumeCandidates(const std::vector<MountEntry> &table)
{
    std::vector<QByteArray> points;
    for (const MountEntry &e : table) {
        if (isUserVolume(QFile::decodeName(e.point), e.type) &&
            std::find(points.begin(), points.end(), e.point) == points.end())
            points.push_back(e.point);
    }
    return points;
}

std::vector<Volume> userVolumes(const std::vector<MountEntry> &table,
                                const QHash<QByteArray, MountDetails> &answers,
                                const QHash<QByteArray, QString> &labels)
{
    std::vector<Volume> found;
    for (const MountEntry &e : table) {
        const QString root = QFile::decodeName(e.point);
        if (!isUserVolume(root, e.type))
            continue;
        const auto answer = answers.constFind(e.point);
        const bool answered = answer != answers.cend();
        if (answered && !isListedAnswer(root, *answer))
            continue;
        // A folder mounted over shows the last mount only.
        std::erase_if(found, [&](const Volume &v) { return v.root == root; });
        found.push_back(Volume{root, labels.value(e.source, QFile::decodeName(e.source)),
                               answered && answer->error == 0});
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

QHash<QByteArray, QString> volumeLabels(const std::vector<MountEntry> &table, FileSystem &fs)
{
    // The folder names each label with its odd bytes as "\xHH".
    const auto decoded = [](const QByteArray &name) {
        QByteArray out;
        for (qsizetype i = 0; i < name.size(); ++i) {
            bool ok = false;
            if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
                const int byte = name.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    out += char(byte);
                    i += 3;
                    continue;
                }
            }
            out += name[i];
        }
        return QString::fromUtf8(out);
    };
    const auto canonical = [&fs](const QByteArray &path) {
        return fs.linkEnd(path).valueOr(QByteArray());
    };
    QHash<QByteArray, QString> byDevice;
    if (Result<FolderHandle> folder = fs.openFolder("/dev/disk/by-label")) {
        if (const Result<FolderListing> names = fs.listFolder(*folder)) {
            for (qsizetype i = 0; i < names->size(); ++i) {
                const QByteArray name = names->name(i).toByteArray();
                const QByteArray device = canonical(folder->pathOf(name));
                if (!device.isEmpty())
                    byDevice.insert(device, decoded(name));
            }
        }
    }
    QHash<QByteArray, QString> labels;
    if (byDevice.isEmpty())
        return labels;
    // Only device nodes are looked up: a source such as "host:/share" is no
    // path to follow.
    for (const MountEntry &e : table) {
        if (!e.source.startsWith("/dev/"))
            continue;
        const auto label = byDevice.constFind(canonical(e.source));
        if (label != byDevice.cend() && !label->isEmpty())
            labels.insert(e.source, *label);
    }
    return labels;
}

std::vector<Volume> userVolumes(MountWatch &watch)
{
    const std::vector<MountEntry> table = parseMountTable(watch.source().table());
    return userVolumes(table, watch.ask(volumeCandidates(table)), volumeLabels(table));
}

std::vector<Volume> userVolumes()
{
    MountWatch watch;
    return userVolumes(watch);
}

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent), watch_(new MountWatch(this))
{
    // A late answer about a mount is a notice like any other: while the window
    // holds its input, it waits with the rest.
    connect(watch_, &MountWatch::answered, this,
            [this](const QByteArray &point, const MountDetails &details) {
                InputHold::runOrLater(this, [this, point, details] { takeAnswer(point, details); });
            });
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
    setVolumes(userVolumes(*watch_));
    fixedVolumes_ = false;
}

bool DriveListBox::answers(const QString &root)
{
    const QByteArray point = QFile::encodeName(root);
    return watch_->ask({point}).contains(point);
}

void DriveListBox::takeAnswer(const QByteArray &point, const MountDetails &details)
{
    const QString root = QFile::decodeName(point);
    const auto v = std::find_if(volumes_.begin(), volumes_.end(),
                                [&](const Volume &volume) { return volume.root == root; });
    const int index = findData(root);
    if (v == volumes_.end() || v->ready || index < 0)
        return;
    filling_ = true;
    if (!isListedAnswer(root, details) && root != value_) {
        volumes_.erase(v);
        removeItem(index);
    } else if (details.error == 0) {
        v->ready = true;
        setItemText(index, volumeText(*v));
    }
    filling_ = false;
}

void DriveListBox::showPopup()
{
    reload();
    QComboBox::showPopup();
}

} // namespace tarsiko
