// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace tarsiko {

// Many names kept compactly: their bytes one after another in one buffer, and
// where each ends. A folder of a million names costs two allocations, not two
// million.
class NameList {
public:
    qsizetype size() const { return qsizetype(ends_.size()); }
    bool empty() const { return ends_.empty(); }
    QByteArrayView at(qsizetype i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : ends_[size_t(i - 1)];
        return QByteArrayView(bytes_.constData() + begin, qsizetype(ends_[size_t(i)] - begin));
    }
    void append(QByteArrayView name)
    {
        bytes_.append(name);
        ends_.push_back(std::uint32_t(bytes_.size()));
    }
    void reserve(qsizetype names, qsizetype bytes)
    {
        ends_.reserve(size_t(names));
        bytes_.reserve(bytes);
    }
    void clear()
    {
        bytes_.clear();
        ends_.clear();
    }
    // Frees what the list holds beyond its names.
    void squeeze()
    {
        bytes_.squeeze();
        ends_.shrink_to_fit();
    }
    qsizetype byteSize() const { return bytes_.size(); }

private:
    QByteArray bytes_;
    std::vector<std::uint32_t> ends_;
};

} // namespace tarsiko
