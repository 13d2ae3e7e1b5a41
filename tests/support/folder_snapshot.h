// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <map>

// What a folder holds, entry by entry: for every name the SHA-1 of a regular
// file's content ("f:..."), a link's own target ("l:..."), a sub-folder's
// snapshot digest ("d:...") or "o" for anything else. Two equal snapshots mean
// every entry kept its name, kind and bytes.
using FolderSnapshot = std::map<QByteArray, QByteArray>;

FolderSnapshot snapshotOf(const QByteArray &folder, const QByteArrayList &skip = {});
QByteArray fileWhat(const QByteArray &content); // the "f:..." value of a content
QByteArray linkWhat(const QByteArray &target);  // the "l:..." value of a link
// A short account of the differences, for failure messages.
QByteArray describeDifference(const FolderSnapshot &expected, const FolderSnapshot &actual);
// Values of regular files only (the content multiset), sorted.
QByteArrayList contentsOf(const FolderSnapshot &snapshot);
// Removes a folder and everything in it, names taken as bytes (so names that
// are not valid UTF-8 go too); links are removed, never followed.
bool removeTree(const QByteArray &folder);
