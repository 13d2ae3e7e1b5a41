#include "measure/measurement.h"

#include "fs/path.h"

namespace tarsiko {

std::optional<FsError> Measurement::run(const std::function<void(qsizetype)> &step)
{
    total_ = 0;
    // One buffer for every full name: the folder's prefix, then each entry.
    QByteArray path = folderPrefix(folder_);
    const qsizetype prefix = path.size();
    const qsizetype n = entries_.count();
    for (qsizetype i = 0; i < n; ++i) {
        path.truncate(prefix);
        path.append(entries_.bytes(i));
        std::int64_t length = 0;
        if (auto error = fs_.fileLength(path, length))
            return error;
        // Each length goes into the total as soon as it is read.
        total_ += double(length);
        if (step)
            step(i);
    }
    return std::nullopt;
}

} // namespace tarsiko
