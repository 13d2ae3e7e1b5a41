#include "fs/file_system.h"

#include "fs/posix_file_system.h"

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

FileSystem &FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

} // namespace tarsiko
