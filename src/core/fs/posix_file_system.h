// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

namespace tarsiko {

class PosixFileSystem final : public FileSystem {
public:
    Result<FolderHandle> openFolder(const QByteArray &path) override;
    Result<FolderListing> listFolder(const FolderHandle &folder) override;
    Result<bool> isFolder(const FolderHandle &folder, QByteArrayView name) override;
    Result<std::int64_t> fileLength(const FolderHandle &folder, QByteArrayView name) override;
    Result<EntryStat> statEntry(const FolderHandle &folder, QByteArrayView name) override;
    Status renameExclusive(const FolderHandle &folder, QByteArrayView from,
                           QByteArrayView to) override;
    Status linkEntry(const FolderHandle &folder, QByteArrayView from, QByteArrayView to) override;
    Result<EntryStat> createExclusive(const FolderHandle &folder, QByteArrayView name) override;
    Status replaceEntry(const FolderHandle &folder, QByteArrayView from,
                        QByteArrayView to) override;
    Status removeEntry(const FolderHandle &folder, QByteArrayView name) override;
    Result<FileContent> readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                      std::int64_t limit) override;
    Status writeNewFile(const FolderHandle &folder, QByteArrayView name, QByteArrayView bytes,
                        const EntryStat *like) override;
    Status overwriteFile(const FolderHandle &folder, QByteArrayView name, QByteArrayView bytes,
                         const EntryStat &expected) override;
    Status syncFolder(const FolderHandle &folder) override;
    Result<OpenFile> openFile(const FolderHandle &folder, QByteArrayView name,
                              OpenMode mode) override;
    Status writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset) override;
    Status flushFile(const OpenFile &file) override;
    Status makeFolders(const QByteArray &path) override;
};

} // namespace tarsiko
