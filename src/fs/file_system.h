#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarsiko {

// A failed file-system call, kept as a value: the errno, the path it was about,
// and the system's own words for it.
struct FsError {
    int code = 0;
    QByteArray path;

    QString message() const;
    // The device behind the path is absent or not ready (no medium, a lost
    // network share, an I/O error): the case the lists recover from.
    bool deviceUnavailable() const;
};

// One entry of a folder as the kernel gave it.
struct DirEntry {
    enum class Kind : std::uint8_t { File, Folder, Link, Other, Unknown };
    QByteArray name; // exact bytes, never re-encoded
    Kind kind = Kind::Unknown;
};

// The one seam between the program and the file system. Paths are bytes as
// the kernel takes them.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The entries of a folder, without "." and "..", in the kernel's order.
    [[nodiscard]] virtual std::optional<FsError> listFolder(const QByteArray &folder,
                                              std::vector<DirEntry> &entries) = 0;
    // True when the path names a folder (following links); an error when it
    // cannot be looked up at all.
    [[nodiscard]] virtual std::optional<FsError> isFolder(const QByteArray &path, bool &folder) = 0;
    // Length in bytes of the file a path names, following links; a dangling
    // link (or one that loops) reports the length of the link itself.
    [[nodiscard]] virtual std::optional<FsError> fileLength(const QByteArray &path, std::int64_t &length) = 0;
    // Renames within a folder; never replaces an existing file.
    [[nodiscard]] virtual std::optional<FsError> renameNoReplace(const QByteArray &from,
                                                   const QByteArray &to) = 0;
    // The mount folder of the volume that holds a path (the drive it is on).
    virtual QByteArray volumeRoot(const QByteArray &path);

    // The real file system of this machine.
    static FileSystem &real();
};

} // namespace tarsiko
