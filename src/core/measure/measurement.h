// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"

#include <functional>
#include <optional>

namespace tarsiko {

// Adds up the lengths of the listed files of one folder, in list order, one
// length query per file.
class Measurement {
public:
    Measurement(FileSystem &fs, QByteArray folder, const ListedNames &entries)
        : fs_(fs), folder_(std::move(folder)), entries_(entries)
    {
    }

    // Measures every entry, calling step after each; a length that cannot be
    // read ends the measurement at that file and is returned.
    Status run(const std::function<void(qsizetype index)> &step = {});
    // The bytes added so far: all of them, or those before the failure.
    double total() const { return total_; }

private:
    FileSystem &fs_;
    QByteArray folder_;
    const ListedNames &entries_;
    double total_ = 0;
};

} // namespace tarsiko
