// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Folder navigation: the drive, folder and file lists kept in step, the
// extension filter, hidden files, the quick jumps and the recovery from a
// drive that is not ready.
#include "ui/form1.h"

#include "core/folder/current_folder.h"
#include "core/folder/known_folders.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>

using namespace tarsiko;

void Form1::Drive1_Change()
{
    const QString root = Drive1->drive();
    // A drive that does not answer within a moment is not ready: the lists
    // go back rather than wait on it.
    if (!Drive1->answers(root)) {
        restoreLocation();
        return;
    }
    const QByteArray folder = Drive1->folderFor(root);
    std::optional<FsError> error = Dir1->setPathBytes(folder);
    // The folder last shown on that drive may have gone since: the drive's
    // root is the next best place.
    if (error && !error->deviceUnavailable() && folder != root.toUtf8())
        error = Dir1->setPath(root);
    if (error && error->deviceUnavailable())
        restoreLocation();
}

void Form1::Dir1_Change()
{
    if (loading_) {
        // Start-up lists the files, measures and sums up once, at its end.
        Drive1->rememberFolder(folder_->path());
        return;
    }
    // The file list follows the folder, from the reading just made.
    Status done = folder_->listFiles();
    if (done) {
        Drive1->rememberFolder(folder_->path());
        done = MeasureListedFiles();
        if (done)
            ShowFileSummary();
    }
    if (!done && done.error().deviceUnavailable())
        restoreLocation();
}

void Form1::Dir1_KeyPress(int &keyAscii)
{
    if (keyAscii != 13)
        return;
    const int at = Dir1->listIndex();
    // The first Enter opens the highlighted folder; Enter again on the folder
    // just reached goes one level up. The root has no parent: it stays.
    const QByteArray target =
        Dir1->list(at) != tempp ? Dir1->listBytes(at) : Dir1->listBytes(at - 1);
    if (!target.isEmpty() && Dir1->setPathBytes(target))
        return; // nothing was opened: the list and tempp stay as they were
    tempp = Dir1->list(Dir1->listIndex());
}

void Form1::Text1_Change()
{
    if (loading_)
        return; // start-up sets the pattern itself, before the files are listed
    // A folder that cannot be read leaves the list empty, and the summary
    // counts what is listed.
    (void)folder_->setPattern(QStringLiteral("*.") + Text1->text());
    runFileSummary();
}

void Form1::Check2_Click()
{
    if (loading_)
        return; // as the pattern above
    (void)folder_->setIncludeHidden(Check2->isChecked());
    runFileSummary();
}

void Form1::Command1_Click()
{
    jumpTo(desktopFolder(windirValue()));
}

void Form1::Command5_Click()
{
    jumpTo(documentsFolder(windirValue(), [this](const QString &path) {
        return QFile::decodeName(fs_.volumeRoot(QFile::encodeName(path)));
    }));
}

void Form1::jumpTo(const QString &folder)
{
    // Only a full path names a place to jump to. A Windows-style path, or a
    // folder that does not exist or cannot be opened, keeps the current
    // folder and shows nothing.
    if (folder.startsWith(QLatin1Char('/')))
        (void)Dir1->setPath(folder);
}

void Form1::restoreLocation()
{
    // One attempt: a recorded drive or folder that is itself unavailable
    // fails again inside the handlers below, and that failure must not start
    // another restore.
    if (restoring_)
        return;
    restoring_ = true;
    // Before anything was recorded the lists stay where they stand.
    if (!drprev.isEmpty())
        Drive1->setDrive(drprev);
    if (!dirprev.isEmpty())
        (void)Dir1->setPath(dirprev); // nothing more to try: the lists stay where they are
    restoring_ = false;
}
