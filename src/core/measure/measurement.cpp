// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/measure/measurement.h"

namespace tarsiko {

Status Measurement::run(const std::function<void(qsizetype)> &step)
{
    total_ = 0;
    const qsizetype n = entries_.count();
    if (n == 0)
        return {};
    // The folder is opened once; every length is asked for by name inside it.
    auto folder = fs_.openFolder(folder_);
    if (!folder)
        return folder.error();
    for (qsizetype i = 0; i < n; ++i) {
        auto length = fs_.fileLength(*folder, entries_.bytes(i));
        if (!length)
            return length.error();
        // Each length goes into the total as soon as it is read.
        total_ += double(*length);
        if (step)
            step(i);
    }
    return {};
}

} // namespace tarsiko
