// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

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

// The value a call gave, or the error it failed with. Reads as a value that
// may be missing: `if (auto st = fs.statEntry(dir, name)) use(st->inode);
// else report(st.error());`.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(FsError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(value()); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &value()
    {
        assert(ok());
        return std::get<0>(v_);
    }
    const T &value() const
    {
        assert(ok());
        return std::get<0>(v_);
    }
    T valueOr(T fallback) const { return ok() ? std::get<0>(v_) : std::move(fallback); }
    const FsError &error() const
    {
        assert(!ok());
        return std::get<1>(v_);
    }

private:
    std::variant<T, FsError> v_;
};

// A call that gives nothing but success or its error.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(FsError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const FsError &error() const
    {
        assert(!ok());
        return *error_;
    }

private:
    std::optional<FsError> error_;
};

using Status = Result<void>;

} // namespace tarsiko
