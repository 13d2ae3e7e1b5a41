// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "measure/measurement.h"


namespace tarsiko {

std::optional<FsError> Measurement::run(const std::function<void(qsizetype)> &step)
{
    total_ = 0;
    const qsizetype n = entries_.count();
    if (n == 0)
        return std::nullopt;
    // The folder is opened once; every length is asked for by name inside it.
    FolderHandle folder;
    if (auto error = fs_.openFolder(folder_, folder))
        return error;
    for (qsizetype i = 0; i < n; ++i) {
        std::int64_t length = 0;
        if (auto error = fs_.fileLength(folder, entries_.bytes(i), length))
            return error;
        // Each length goes into the total as soon as it is read.
        total_ += double(length);
        if (step)
            step(i);
    }
    return std::nullopt;
}

} // namespace tarsiko
