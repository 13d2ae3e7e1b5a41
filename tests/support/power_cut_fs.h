// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarsiko::test {

// A file system held in memory that records every change and every flush,
// and then gives each state a power cut may leave of it. The program runs on
// it through the seam as on a disk; nothing of the machine's own is touched.
//
// The model of what a power cut keeps:
// - a change to a folder's names (a file made, linked, renamed or removed, a
//   folder made) lasts once that folder is flushed (syncFolder) after it;
// - the changes not yet flushed last as a prefix, in the order issued, of
//   all of them (a journalling file system that keeps the order of its
//   metadata), or, strictly, of each folder's (see Durability);
// - data written lasts once its file is flushed after it; data written but
//   not flushed is absent, whole, or cut at a 4 KiB boundary of the file,
//   again as a prefix of those writes in the order issued.
//
// Each entry's inode number is the model's own and the same in every state,
// as it is on the disk after a power cut.
class PowerCutFileSystem final : public FileSystem {
public:
    // A folder whose names are compared without letter case (as on FAT or
    // exFAT), while they keep the spelling given.
    struct Options {
        QByteArrayList caselessFolders;
        bool noRenameNoReplace = false; // renameat2's flag refused (EINVAL)
        bool noHardLinks = false;       // link refused (EPERM)
    };

    PowerCutFileSystem();
    explicit PowerCutFileSystem(Options options);
    ~PowerCutFileSystem() override;

    // --- Setting up (not recorded).
    bool makeFolder(const QByteArray &path);
    bool putFile(const QByteArray &path, const QByteArray &bytes);
    // Every regular file under a folder, by its path, with its inode and bytes.
    struct File {
        std::uint64_t inode = 0;
        QByteArray bytes;
    };
    std::map<QByteArray, File> files(const QByteArray &under) const;
    // The names of a folder, byte-sorted; empty when it is missing.
    QByteArrayList names(const QByteArray &folder) const;

    // --- The record.
    // Starts recording here; what was there so far is the start of every
    // state.
    void startRecording();
    int recordedCount() const;
    // How the names changed and not flushed may last: a prefix of them all,
    // in the order issued (a journalling file system that keeps the order of
    // its metadata, as ext4 does), or a prefix of each folder's, the folders
    // apart (what POSIX promises, and no more).
    enum class Durability { Ordered, Strict };
    // Every state a power cut may leave after the recording started, each a
    // new file system of its own (recording nothing).
    std::vector<std::unique_ptr<PowerCutFileSystem>>
    powerCutStates(Durability durability = Durability::Ordered) const;
    // What the state is, for messages: the cut and the parts kept.
    const QByteArray &description() const { return description_; }

    // --- The seam.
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
    QByteArray volumeRoot(const QByteArray &) override { return "/"; }
    bool looksFromManyThreads() const override { return false; }

    struct Node;
    struct Change;

private:
    struct Model;
    // The node a handle or open file stands for; none when closed.
    std::uint64_t nodeOf(int fd) const;
    int token(std::uint64_t node);
    void record(Change change);
    Status apply(const Change &change); // to the live model, recording it

    Options options_;
    std::unique_ptr<Model> model_;
    std::map<int, std::uint64_t> tokens_; // descriptors given out, and what they stand for
    std::map<std::uint64_t, int> locks_;  // node, the descriptor that holds its lock
    std::unique_ptr<Model> start_;        // the model when the recording started
    std::vector<Change> log_;
    bool recording_ = false;
    QByteArray description_;
};

} // namespace tarsiko::test
