#include "fs/file_system.h"

#include "fs/posix_file_system.h"
#include "fs/volume_root.h"

#include <cerrno>
#include <cstring>

namespace tarsiko {

QString FsError::message() const
{
    return QString::fromLocal8Bit(path) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(code));
}

bool FsError::deviceUnavailable() const
{
    switch (code) {
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case EIO:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

QByteArray FileSystem::volumeRoot(const QByteArray &path)
{
    return volumeRootOf(path);
}

FileSystem &FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

} // namespace tarsiko
