// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/fs/mount_watch.h"
#include "core/fs/volume_root.h"

#include <QComboBox>
#include <QHash>

#include <vector>

namespace tarsiko {

struct Volume {
    QString root;      // mount folder
    QString label;     // label or device, shown after the folder
    bool ready = true; // false while the mount has not answered
};

// The volumes a user would call drives, out of a mount table: no pseudo or
// system-internal file systems, no single files bound as mounts and no empty
// ones (by their answers), "/" always first. A mount missing from `answers`
// has not answered and is listed as not ready; one that answered with an
// error is not ready either. `labels` names devices by their path.
std::vector<Volume> userVolumes(const std::vector<MountEntry> &table,
                                const QHash<QByteArray, MountDetails> &answers,
                                const QHash<QByteArray, QString> &labels);
// Whether a mount that answered is one to list (see above).
bool isListedAnswer(const QString &root, const MountDetails &details);
// The mounts of a table that the rule above could list, before any is asked.
std::vector<QByteArray> volumeCandidates(const std::vector<MountEntry> &table);
// The labels the system knows (/dev/disk/by-label) of the devices a table
// mounts, by their source.
QHash<QByteArray, QString> volumeLabels(const std::vector<MountEntry> &table,
                                        FileSystem &fs = FileSystem::real());
// The volumes of the watch's source, each asked through the watch.
std::vector<Volume> userVolumes(MountWatch &watch);
// The volumes of this system.
std::vector<Volume> userVolumes();
// The rule userVolumes() applies to each mount: its mount folder and file
// system type (as the mount table names it).
bool isUserVolume(const QString &root, const QByteArray &fileSystemType);
// The text the drive list shows for a volume: folder first, label after it,
// and a note when it is not ready.
QString volumeText(const Volume &volume);

// The drive list control. Its value is a mount folder; each drive remembers the
// last folder shown on it during the run.
class DriveListBox final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget *parent = nullptr);

    QString drive() const;
    // Selects a drive; emits driveChanged() when the value really changes.
    // A value not in the list is added to it.
    void setDrive(const QString &root);
    // The folder that selecting this drive leads to: the last folder shown on
    // it, at first its root. Folders are kept as their exact bytes.
    QByteArray folderFor(const QString &root) const;
    // Records a folder as the current one of the drive that holds it.
    void rememberFolder(const QByteArray &path);
    // The drive (mount folder) that holds a path: the longest matching root.
    QString driveOf(const QString &path) const;

    // Replaces the listed volumes (tests give their own; reload() reads the system).
    void setVolumes(const std::vector<Volume> &volumes);
    void reload();
    // Whether a drive answers within a moment; one that has not answered an
    // earlier question yet does not, and is not asked again.
    bool answers(const QString &root);

    void showPopup() override;

Q_SIGNALS:
    void driveChanged();

private:
    void takeAnswer(const QByteArray &point, const MountDetails &details);

    MountWatch *watch_ = nullptr;
    std::vector<Volume> volumes_;
    QHash<QString, QByteArray> current_;
    QString value_;
    bool filling_ = false;
    bool fixedVolumes_ = false;
};

} // namespace tarsiko
