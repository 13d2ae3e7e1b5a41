#pragma once

#include "fs/file_system.h"

#include <functional>

namespace tarsiko {

// Wraps another file system and fails chosen calls with a chosen errno, for
// faults that cannot be staged on a real disk (a device that is not ready, a
// read-only mount, anything while running as root).
class FaultyFileSystem final : public FileSystem {
public:
    enum class Call { ListFolder, IsFolder, FileLength, Rename };
    // Decides for one call on one path: 0 lets it through, an errno fails it.
    using Rule = std::function<int(Call, const QByteArray &path)>;

    explicit FaultyFileSystem(FileSystem &inner = FileSystem::real()) : inner_(inner) {}

    void setRule(Rule rule) { rule_ = std::move(rule); }
    // Fails every call of one kind whose path contains `needle`.
    void failWhenPathContains(Call call, const QByteArray &needle, int error);
    void clear() { rule_ = nullptr; }
    int callCount(Call call) const { return counts_[static_cast<int>(call)]; }
    // Volumes as if these were the machine's mount points (paths taken as
    // they stand); none given: the inner file system's.
    void setMountPoints(std::vector<QByteArray> points) { mounts_ = std::move(points); }

    [[nodiscard]] std::optional<FsError> listFolder(const QByteArray &folder,
                                      std::vector<DirEntry> &entries) override;
    [[nodiscard]] std::optional<FsError> isFolder(const QByteArray &path, bool &folder) override;
    [[nodiscard]] std::optional<FsError> fileLength(const QByteArray &path, std::int64_t &length) override;
    [[nodiscard]] std::optional<FsError> renameNoReplace(const QByteArray &from, const QByteArray &to) override;
    QByteArray volumeRoot(const QByteArray &path) override;

private:
    [[nodiscard]] std::optional<FsError> check(Call call, const QByteArray &path);

    FileSystem &inner_;
    Rule rule_;
    std::optional<std::vector<QByteArray>> mounts_;
    int counts_[4] = {};
};

} // namespace tarsiko
