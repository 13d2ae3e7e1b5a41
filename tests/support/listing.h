// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"

#include <QByteArrayList>

#include <algorithm>
#include <vector>

// The files of a folder as a list shows them to a job: regular files only,
// in byte order, each with the inode its listing gave, and the folder's own
// device and inode.
class Listing final : public tarsiko::ListedNames {
public:
    explicit Listing(const QByteArray &folder,
                     tarsiko::FileSystem &fs = tarsiko::FileSystem::real())
    {
        auto opened = fs.openFolder(folder);
        if (!opened)
            return;
        const tarsiko::FolderHandle &h = *opened;
        auto listed = fs.listFolder(h);
        if (!listed)
            return;
        const tarsiko::FolderListing &found = *listed;
        for (qsizetype i = 0; i < found.size(); ++i) {
            auto st = fs.statEntry(h, found.name(i));
            if (st && st->kind == tarsiko::DirEntry::Kind::File)
                entries_.push_back({found.name(i).toByteArray(), found.kind(i), found.inode(i)});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const auto &a, const auto &b) { return a.name < b.name; });
        device_ = h.device();
        inode_ = h.inode();
    }
    qsizetype count() const override { return qsizetype(entries_.size()); }
    QByteArrayView bytes(qsizetype i) const override { return entries_[size_t(i)].name; }
    QString text(qsizetype i) const override { return QString::fromUtf8(entries_[size_t(i)].name); }
    std::uint64_t inode(qsizetype i) const override { return entries_[size_t(i)].inode; }
    std::uint64_t device() const { return device_; }
    std::uint64_t folderInode() const { return inode_; }

private:
    std::vector<tarsiko::DirEntry> entries_;
    std::uint64_t device_ = 0, inode_ = 0;
};
