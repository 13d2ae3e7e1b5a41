#pragma once

#include "fs/file_system.h"

namespace tarsiko {

class PosixFileSystem final : public FileSystem {
public:
    [[nodiscard]] std::optional<FsError> listFolder(const QByteArray &folder,
                                      std::vector<DirEntry> &entries) override;
    [[nodiscard]] std::optional<FsError> isFolder(const QByteArray &path, bool &folder) override;
    [[nodiscard]] std::optional<FsError> fileLength(const QByteArray &path, std::int64_t &length) override;
    [[nodiscard]] std::optional<FsError> renameNoReplace(const QByteArray &from, const QByteArray &to) override;
};

} // namespace tarsiko
