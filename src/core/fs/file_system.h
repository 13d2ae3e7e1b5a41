// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/folder_watch.h"
#include "core/fs/name_list.h"
#include "core/fs/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarsiko {

// An open folder: its descriptor, the path it was opened by (for messages and
// the job's record) and the device and inode it had then. Every call below
// works on names inside it, so a folder moved, replaced or swapped for a link
// after it was opened cannot send them anywhere else. Move-only; closes its
// descriptor when it goes.
class FolderHandle {
public:
    FolderHandle() = default;
    FolderHandle(int fd, QByteArray path, std::uint64_t device, std::uint64_t inode)
        : fd_(fd), path_(std::move(path)), device_(device), inode_(inode)
    {
    }
    FolderHandle(FolderHandle &&other) noexcept { *this = std::move(other); }
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    ~FolderHandle() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QByteArray &path() const { return path_; }
    std::uint64_t device() const { return device_; }
    std::uint64_t inode() const { return inode_; }
    // The full path of a name inside the folder, for messages and rules.
    QByteArray pathOf(QByteArrayView name) const;
    void close();

private:
    int fd_ = -1;
    QByteArray path_;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

// A file of the program's own kept open (a lock, a journal): its descriptor
// and the path it was opened by, for messages. Move-only; closes its
// descriptor, and with it any lock, when it goes.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(int fd, QByteArray path) : fd_(fd), path_(std::move(path)) {}
    OpenFile(OpenFile &&other) noexcept { *this = std::move(other); }
    OpenFile &operator=(OpenFile &&other) noexcept;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    ~OpenFile() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QByteArray &path() const { return path_; }
    void close();

private:
    int fd_ = -1;
    QByteArray path_;
};

// One entry of a folder as the kernel gave it.
struct DirEntry {
    enum class Kind : std::uint8_t { File, Folder, Link, Other, Unknown };
    QByteArray name; // exact bytes, never re-encoded
    Kind kind = Kind::Unknown;
    std::uint64_t inode = 0; // d_ino; see inodeKnown()
};

// A folder's entries as one listing gave them, kept compactly: the names one
// after another in one buffer, with each entry's kind and inode. A folder of a
// million entries costs a few allocations, not a million.
class FolderListing {
public:
    qsizetype size() const { return names_.size(); }
    QByteArrayView name(qsizetype i) const { return names_.at(i); }
    qsizetype byteSize() const { return names_.byteSize(); } // all names together
    DirEntry::Kind kind(qsizetype i) const { return kinds_[size_t(i)]; }
    std::uint64_t inode(qsizetype i) const { return inodes_[size_t(i)]; }
    void append(QByteArrayView name, DirEntry::Kind kind, std::uint64_t inode)
    {
        names_.append(name);
        kinds_.push_back(kind);
        inodes_.push_back(inode);
    }
    void clear()
    {
        names_.clear();
        kinds_.clear();
        inodes_.clear();
    }
    // The folder listed, as its handle knew it.
    QByteArray folder;
    std::uint64_t folderDevice = 0, folderInode = 0;
    // The folder's change time when it was read (0: not known).
    std::int64_t folderChangedNs = 0;
    // Set up before the reading where the file system allows: says whether
    // the names still lead to the inodes read.
    std::shared_ptr<const FolderWatch> watch;

private:
    NameList names_;
    std::vector<DirEntry::Kind> kinds_;
    std::vector<std::uint64_t> inodes_;
};

// Some file systems (FUSE without inode numbers of their own) give every
// entry the same meaningless number; such a number says nothing of a file.
inline bool inodeKnown(std::uint64_t inode)
{
    return inode != 0 && inode != 0xffffffffu && inode != ~std::uint64_t(0);
}

// What one entry is, looked at without following a link.
// The inodes renameNoReplace() tells of a placeholder that is about to be
// made, and of one that could not be: no file has either.
inline constexpr std::uint64_t placeholderComing = 0;
inline constexpr std::uint64_t placeholderNone = ~std::uint64_t(0);

struct EntryStat {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::uint64_t links = 0;
    std::int64_t modifiedNs = 0; // last change of content, in nanoseconds
    std::int64_t changedNs = 0;  // last change of the inode (ctime), in nanoseconds
    // When the file was made (statx's STATX_BTIME), in nanoseconds since the
    // epoch; 0 where the file system does not say.
    std::int64_t bornNs = 0;
    DirEntry::Kind kind = DirEntry::Kind::Unknown;
    std::uint32_t permissions = 0; // the mode's permission bits (07777)
    std::uint32_t owner = 0;       // user and group ids
    std::uint32_t group = 0;
};

// A small file's whole content and what it was when read.
struct FileContent {
    QByteArray bytes;
    EntryStat stat;
};

// Where a file being written goes, one piece after another: a large file
// (a job's journal) is written as it is made and never held whole.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual Status append(QByteArrayView bytes) = 0;
};
// Writes a file's content into the sink; its failure, or the sink's, ends
// the writing.
using FileWriter = std::function<Status(FileSink &)>;

// How writeFileSafely() puts the new file under its name.
struct SafeWrite {
    // The file the new one replaces: it goes in only while the name still
    // holds that file (device and inode; ESTALE otherwise) and takes its
    // permissions and owner. None: the name must be free (EEXIST otherwise).
    const EntryStat *replacing = nullptr;
    // The permissions of a file that replaces none, less the umask.
    std::uint32_t mode = 0600;
    // The new file locked (flock) from before its first byte: no one takes
    // a journal that is still being written.
    bool lock = false;
};

// The one seam between the program and the file system. A folder is opened
// once and every later call names entries inside it; only opening takes a
// path. Names and paths are bytes as the kernel takes them.
//
// The rename primitives are separate calls so that a wrapper can fail each
// step; renameNoReplace() puts them together and is what callers use.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a folder, following links on the way as the path shows it.
    virtual Result<FolderHandle> openFolder(const QByteArray &path) = 0;
    // The entries of an open folder, without "." and "..", in the kernel's order.
    virtual Result<FolderListing> listFolder(const FolderHandle &folder) = 0;
    // True when the name leads to a folder (following links).
    virtual Result<bool> isFolder(const FolderHandle &folder, QByteArrayView name) = 0;
    // Length in bytes of the file a name leads to, following links; a link
    // that leads nowhere (or loops) reports the length of the link itself.
    virtual Result<std::int64_t> fileLength(const FolderHandle &folder, QByteArrayView name) = 0;
    // What the name itself is (a link is not followed).
    virtual Result<EntryStat> statEntry(const FolderHandle &folder, QByteArrayView name) = 0;

    // --- Rename primitives, all within one folder.
    // renameat2 with RENAME_NOREPLACE.
    virtual Status renameExclusive(const FolderHandle &folder, QByteArrayView from,
                                   QByteArrayView to) = 0;
    // A second name for an entry; fails when `to` is taken.
    virtual Status linkEntry(const FolderHandle &folder, QByteArrayView from,
                             QByteArrayView to) = 0;
    // An empty file of our own under a name nobody holds (O_CREAT|O_EXCL,
    // never through a link); the result says what was created.
    virtual Result<EntryStat> createExclusive(const FolderHandle &folder, QByteArrayView name) = 0;
    // A plain rename that replaces whatever holds `to`: only ever used onto a
    // placeholder made by createExclusive, or onto a file of the program's
    // own (its settings) with its new copy.
    virtual Status replaceEntry(const FolderHandle &folder, QByteArrayView from,
                                QByteArrayView to) = 0;
    // Removes a name that is not a folder.
    virtual Status removeEntry(const FolderHandle &folder, QByteArrayView name) = 0;

    // --- Small files of the program's own (its settings), read and written
    // whole. The base class has none of them: each fails with ENOSYS.
    // Reads the regular file under a name, never through a link and without
    // waiting (a FIFO does not block): fails with EINVAL when the name is not
    // a regular file and with EFBIG when it holds more than `limit` bytes,
    // before anything is read.
    virtual Result<FileContent> readSmallFile(const FolderHandle &folder, QByteArrayView name,
                                              std::int64_t limit);
    // A new file under a name nobody holds (O_CREAT|O_EXCL|O_NOFOLLOW),
    // written by `writer` a piece at a time (not yet flushed); it stays open
    // (and, with `lock`, locked from before its first byte) for as long as
    // the result lives. Made to stand for the
    // file `like` describes, it takes that file's permissions exactly and,
    // where it may (as root), its owner and group; else `mode` less the
    // umask. A file left behind by a failure is the caller's to remove.
    virtual Result<OpenFile> writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                          const FileWriter &writer, const EntryStat *like,
                                          std::uint32_t mode = 0600, bool lock = false);
    // Writes `bytes` over the regular file under a name, in place and never
    // through a link, and flushes it; fails with ESTALE, before writing, when
    // the name no longer holds the file `expected` (device and inode). The
    // space the new content needs is reserved first, so that a full disk
    // fails the call before a byte of the old content is overwritten.
    virtual Status overwriteFile(const FolderHandle &folder, QByteArrayView name,
                                 QByteArrayView bytes, const EntryStat &expected);
    // Flushes a folder's entries (a rename inside it) to the disk.
    virtual Status syncFolder(const FolderHandle &folder);

    // --- Files of the program's own kept open (locks, journals). The base
    // class has none of them: each fails with ENOSYS.
    struct OpenMode {
        bool create = false; // made (0600) when missing, never through a link
        // An exclusive lock (flock) taken at once, or EWOULDBLOCK when
        // another open file, in this process or another, holds it.
        bool lock = false;
    };
    // Opens the regular file under a name for reading and writing, never
    // through a link and without waiting: EINVAL when it is no plain file.
    virtual Result<OpenFile> openFile(const FolderHandle &folder, QByteArrayView name,
                                      OpenMode mode);
    // Writes all of `bytes` at `offset`.
    virtual Status writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset);
    // Reads up to `size` bytes at `offset` into `to`: fewer only at the
    // file's end.
    virtual Result<qsizetype> readAt(const OpenFile &file, char *to, qsizetype size,
                                     std::int64_t offset);
    // What the open file is now (its size, its identity, its last change).
    virtual Result<EntryStat> statFile(const OpenFile &file);
    // Flushes what was written to the file to the disk (its data, and the
    // size where it changed).
    virtual Status flushFile(const OpenFile &file);
    // Makes a folder (0700) inside an open one; EEXIST when the name is taken.
    virtual Status makeFolder(const FolderHandle &parent, QByteArrayView name);
    // Moves an entry into another folder of the same volume, under a name
    // nobody holds there (renameat2 with RENAME_NOREPLACE).
    virtual Status moveEntry(const FolderHandle &from, QByteArrayView name, const FolderHandle &to,
                             QByteArrayView newName);
    // Makes a folder and the folders above it (0700), where missing; each
    // one made is flushed into its parent, so that what is written in it
    // later cannot outlast its name in a power cut.
    Status makeFolders(const QByteArray &path);

    // What a link under a name holds, as its bytes stand (EINVAL when the
    // name is no link).
    virtual Result<QByteArray> readLink(const FolderHandle &folder, QByteArrayView name);

    // Renames within a folder and never replaces an entry that is not ours,
    // whatever the file system can do (see file_system.cpp for the steps).
    Status renameNoReplace(const FolderHandle &folder, QByteArrayView from, QByteArrayView to);
    // The same, telling `placeholder` of the empty file it makes to claim `to`
    // where it takes that way: first, before it is made, with an inode of
    // placeholderComing; then with what was made, or an inode of
    // placeholderNone when nothing was. So a record kept of these calls
    // accounts for every such file, whenever the program is stopped.
    Status renameNoReplace(const FolderHandle &folder, QByteArrayView from, QByteArrayView to,
                           const std::function<void(const EntryStat &)> &placeholder);
    // The one safe way to write a whole file of the program's own (its
    // settings, a journal): a new file under a temporary name of its own,
    // made exclusively in the folder, written through `writer`, flushed,
    // renamed onto `name` as `how` says and the folder flushed, so that a
    // failure or a power cut at any point leaves the old file or the new one
    // under the name, never a part of either. The temporary file goes again
    // on a failure.
    // The file stays open, under its name, as long as the result lives.
    Result<OpenFile> writeFileSafely(const FolderHandle &folder, QByteArrayView name,
                                     const FileWriter &writer, SafeWrite how = {});
    // The same for content already at hand.
    Result<OpenFile> writeFileSafely(const FolderHandle &folder, QByteArrayView name,
                                     QByteArrayView bytes, SafeWrite how = {});
    // Where a path ends once the links at its last step are followed (a
    // device's name under /dev/disk/by-label, say): the path itself when
    // that is no link, "." and ".." taken as the path shows them.
    Result<QByteArray> linkEnd(const QByteArray &path);
    // The mount folder of the volume that holds a path (the drive it is on).
    virtual QByteArray volumeRoot(const QByteArray &path);

    // Whether the calls that only look (statEntry and the like) may come
    // from several threads at once.
    virtual bool looksFromManyThreads() const { return true; }

    // The real file system of this machine.
    static FileSystem &real();
};

} // namespace tarsiko
