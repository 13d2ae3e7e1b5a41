// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/plan_forecast.h"

#include <QSet>

#include <cerrno>

namespace tarsiko {

namespace {

// The longest name the folders of this system take.
constexpr qsizetype nameMax = 255;

} // namespace

std::vector<std::optional<FsError>>
foreseeRenames(const RenamePlan &plan, const ListedNames &entries, const FolderListing &present)
{
    QSet<QByteArray> held;
    held.reserve(present.size() + plan.size());
    for (qsizetype i = 0; i < present.size(); ++i)
        held.insert(present.name(i).toByteArray());
    std::vector<std::optional<FsError>> out(size_t(plan.size()));
    for (qsizetype k = 0; k < plan.size(); ++k) {
        const QByteArray to = plan.newNames.at(k).toByteArray();
        const QByteArray from = entries.bytes(plan.indexes[size_t(k)]).toByteArray();
        if (to.size() > nameMax) {
            out[size_t(k)] = FsError{ENAMETOOLONG, to};
            continue;
        }
        if (held.contains(to)) {
            out[size_t(k)] = FsError{EEXIST, to};
            continue;
        }
        held.remove(from);
        held.insert(to);
    }
    return out;
}

RenameReport foreseeReport(RenamePlan plan, const ListedNames &entries,
                           const FolderListing &present)
{
    const std::vector<std::optional<FsError>> errors = foreseeRenames(plan, entries, present);
    RenameReport report;
    report.unchanged = plan.unchanged;
    for (qsizetype i : plan.refused)
        report.refused.push_back({i, entries.bytes(i).toByteArray(), std::nullopt});
    for (qsizetype k = 0; k < plan.size(); ++k) {
        const qsizetype i = plan.indexes[size_t(k)];
        if (errors[size_t(k)]) {
            report.failed.push_back({i, entries.bytes(i).toByteArray(), errors[size_t(k)]});
        } else {
            report.renamed.push_back(i);
            report.newNames.append(plan.newNames.at(k));
        }
    }
    return report;
}

} // namespace tarsiko
