// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"

#include <QByteArrayList>
#include <QString>

// A list of names as a list control would hold them, with no folder behind
// it (an inode is asked of the folder, so each is 0).
class Names final : public tarsiko::ListedNames {
public:
    explicit Names(QByteArrayList names) : names_(std::move(names)) {}
    qsizetype count() const override { return names_.size(); }
    QByteArrayView bytes(qsizetype i) const override { return names_[i]; }
    QString text(qsizetype i) const override { return QString::fromUtf8(names_[i]); }
    std::uint64_t inode(qsizetype) const override { return 0; }

private:
    QByteArrayList names_;
};
