// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QComboBox>
#include <QHash>

#include <vector>

namespace tarsiko {

struct Volume {
    QString root;  // mount folder
    QString label; // label or device, shown after the folder
};

// The volumes a user would call drives, out of everything mounted: no pseudo
// or system-internal file systems; "/" always first.
std::vector<Volume> userVolumes();
// The rule userVolumes() applies to each mount: its mount folder and file
// system type (as the mount table names it).
bool isUserVolume(const QString &root, const QByteArray &fileSystemType);
// The text the drive list shows for a volume: folder first, label after it.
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

    void showPopup() override;

Q_SIGNALS:
    void driveChanged();

private:
    std::vector<Volume> volumes_;
    QHash<QString, QByteArray> current_;
    QString value_;
    bool filling_ = false;
    bool fixedVolumes_ = false;
};

} // namespace tarsiko
