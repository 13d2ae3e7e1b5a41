// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/name_list.h"
#include "core/rename/naming.h"

#include <QByteArrayView>

#include <vector>

namespace tarsiko {

// What a job means to do, worked out from the listed names alone, before
// anything on the disk is touched: for every entry that gets a new name, its
// index and that name, and for a change of letter case alone the visible
// temporary name it may pass through on a file system that ignores case.
// Entries whose new name is their old one, and entries the rule refuses, are
// counted and left out. The plan does not avoid collisions: a new name that a
// later entry still holds is planned all the same, and its rename will fail
// then, as one pass without temporary names does.
struct RenamePlan {
    std::vector<qsizetype> indexes; // list positions, ascending
    NameList newNames;              // one per index
    NameList caseTemps;             // one per index; empty when none is needed
    qsizetype unchanged = 0;
    std::vector<qsizetype> refused; // list positions the rule gave no name

    qsizetype size() const { return qsizetype(indexes.size()); }
};

// Builds a plan entry by entry, for a caller whose rule may change on the way.
class RenamePlanner {
public:
    explicit RenamePlanner(qsizetype expected = 0);
    void add(qsizetype index, QByteArrayView entry, const NameRule &rule);
    RenamePlan take() { return std::move(plan_); }

private:
    RenamePlan plan_;
    QByteArray scratch_;
};

// The plan of one rule over every listed entry, in list order.
RenamePlan planRenames(const ListedNames &entries, const NameRule &rule);

} // namespace tarsiko
