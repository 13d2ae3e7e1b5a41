// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "fs/file_system.h"

namespace tarsiko {

class PosixFileSystem final : public FileSystem {
public:
    [[nodiscard]] std::optional<FsError> openFolder(const QByteArray &path,
                                                    FolderHandle &folder) override;
    [[nodiscard]] std::optional<FsError> listFolder(const FolderHandle &folder,
                                                    FolderListing &entries) override;
    [[nodiscard]] std::optional<FsError> isFolder(const FolderHandle &folder, QByteArrayView name,
                                                  bool &isFolder) override;
    [[nodiscard]] std::optional<FsError> fileLength(const FolderHandle &folder, QByteArrayView name,
                                                    std::int64_t &length) override;
    [[nodiscard]] std::optional<FsError> statEntry(const FolderHandle &folder, QByteArrayView name,
                                                   EntryStat &st) override;
    [[nodiscard]] std::optional<FsError>
    renameExclusive(const FolderHandle &folder, QByteArrayView from, QByteArrayView to) override;
    [[nodiscard]] std::optional<FsError> linkEntry(const FolderHandle &folder, QByteArrayView from,
                                                   QByteArrayView to) override;
    [[nodiscard]] std::optional<FsError>
    createExclusive(const FolderHandle &folder, QByteArrayView name, EntryStat &made) override;
    [[nodiscard]] std::optional<FsError>
    replaceEntry(const FolderHandle &folder, QByteArrayView from, QByteArrayView to) override;
    [[nodiscard]] std::optional<FsError> removeEntry(const FolderHandle &folder,
                                                     QByteArrayView name) override;
    [[nodiscard]] std::optional<FsError> readSmallFile(const FolderHandle &folder,
                                                       QByteArrayView name, std::int64_t limit,
                                                       QByteArray &bytes, EntryStat &st) override;
    [[nodiscard]] std::optional<FsError> writeNewFile(const FolderHandle &folder,
                                                      QByteArrayView name, QByteArrayView bytes,
                                                      int permissions) override;
    [[nodiscard]] std::optional<FsError> overwriteFile(const FolderHandle &folder,
                                                       QByteArrayView name, QByteArrayView bytes,
                                                       const EntryStat &expected) override;
    [[nodiscard]] std::optional<FsError> syncFolder(const FolderHandle &folder) override;
};

} // namespace tarsiko
