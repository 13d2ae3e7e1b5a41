// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTemporaryDir>

// A real temporary folder for file tests: make files, then state what the
// folder holds before and after in a line each.
class TempFolder {
public:
    TempFolder();
    bool isValid() const { return dir_.isValid(); }
    // The folder's path as the kernel takes it, without a trailing '/'.
    QByteArray path() const;
    QString pathText() const { return QString::fromUtf8(path()); }
    // Path of an entry inside the folder (name in raw bytes).
    QByteArray pathOf(const QByteArray &name) const { return path() + '/' + name; }

    // Creates (or replaces) a file with the given content; returns false on failure.
    bool create(const QByteArray &name, const QByteArray &content = {});
    bool createFolder(const QByteArray &name);
    bool createLink(const QByteArray &name, const QByteArray &target);
    bool remove(const QByteArray &name);

    // Entry names of the folder, byte-sorted (files, links and folders alike).
    QByteArrayList names() const;
    // Sorted SHA-1 hashes of the contents of every regular file (links not
    // followed): the same multiset before and after a job means nothing was
    // lost, duplicated or changed.
    QByteArrayList inventory() const;
    QByteArray content(const QByteArray &name) const;

private:
    QTemporaryDir dir_;
};

// Creates a file with the given content only where no entry has that path
// yet, as another program taking a name would; false when the name is taken.
bool createExclusive(const QByteArray &path, const QByteArray &content);
