// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

#include <functional>
#include <mutex>

namespace tarsiko {

// Wraps another file system and fails chosen calls with a chosen errno, for
// faults that cannot be staged on a real disk (a device that is not ready, a
// read-only mount, anything while running as root). It also counts the calls
// of each kind, and a rule may act on the folder at the moment of a call.
class FaultyFileSystem final : public FileSystem {
public:
    enum class Call {
        OpenFolder,
        ListFolder,
        IsFolder,
        FileLength,
        Stat,
        Rename, // renameat2 with RENAME_NOREPLACE, the first step of every rename
        Link,
        CreateExclusive,
        Replace,
        Remove,
        ReadSmallFile,
        WriteNewFile,  // a failure comes after the first half of the bytes is written
        OverwriteFile, // a failure comes before any byte is written
        SyncFolder,
        OpenFile, // the path is the file's
        WriteAt,  // a failure comes before any byte is written
        FlushFile,
        MakeFolders, // one folder made
        ReadLink,
        ReadAt,
        StatFile,
    };
    static constexpr int callKinds = 21;
    // Decides for one call on one path: 0 lets it through, an errno fails it.
    // The path is the folder's for OpenFolder and ListFolder, else the full
    // path of the (first) name; target() has the second name's, if any.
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
    // The full path of the new name during a Rename, Link, Replace or
    // CreateExclusive call; empty during the others.
    const QByteArray &target() const { return target_; }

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
    Result<OpenFile> writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                  const FileWriter &writer, const EntryStat *like,
                                  std::uint32_t mode, bool lock) override;
    Status overwriteFile(const FolderHandle &folder, QByteArrayView name, QByteArrayView bytes,
                         const EntryStat &expected) override;
    Status syncFolder(const FolderHandle &folder) override;
    Result<OpenFile> openFile(const FolderHandle &folder, QByteArrayView name,
                              OpenMode mode) override;
    Status writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset) override;
    Result<qsizetype> readAt(const OpenFile &file, char *to, qsizetype size,
                             std::int64_t offset) override;
    Result<EntryStat> statFile(const OpenFile &file) override;
    Status flushFile(const OpenFile &file) override;
    Status makeFolder(const FolderHandle &parent, QByteArrayView name) override;
    Status moveEntry(const FolderHandle &from, QByteArrayView name, const FolderHandle &to,
                     QByteArrayView newName) override;
    Result<QByteArray> readLink(const FolderHandle &folder, QByteArrayView name) override;
    QByteArray volumeRoot(const QByteArray &path) override;
    // Looks from many threads at once are let through where asked for: the
    // rule then hears one call at a time.
    void letManyThreadsLook() { manyThreads_ = true; }
    bool looksFromManyThreads() const override { return manyThreads_; }

private:
    // The failure a rule decided for this call, if any.
    Status check(Call call, const QByteArray &path, QByteArray target = {});

    FileSystem &inner_;
    Rule rule_;
    std::optional<std::vector<QByteArray>> mounts_;
    QByteArray target_;
    int counts_[callKinds] = {};
    bool manyThreads_ = false;
    std::recursive_mutex mutex_;
};

} // namespace tarsiko
