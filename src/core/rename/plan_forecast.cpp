// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/plan_forecast.h"

#include <QSet>

#include <algorithm>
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

ForeseenPlan::ForeseenPlan(const NameRule &rule, const ListedNames &entries,
                           const FolderListing &present)
    : plan_(planRenames(entries, rule))
{
    const std::vector<std::optional<FsError>> errors = foreseeRenames(plan_, entries, present);
    errors_.reserve(errors.size());
    for (const std::optional<FsError> &e : errors)
        errors_.push_back(e ? e->code : 0);
}

RenamePreview ForeseenPlan::row(qsizetype index) const
{
    RenamePreview out;
    const auto step = std::lower_bound(plan_.indexes.begin(), plan_.indexes.end(), index);
    if (step != plan_.indexes.end() && *step == index) {
        const size_t k = size_t(step - plan_.indexes.begin());
        out.newName = plan_.newNames.at(qsizetype(k)).toByteArray();
        out.error = errors_[k];
        out.kind = out.error ? RenamePreview::Kind::Taken : RenamePreview::Kind::Renamed;
        return out;
    }
    if (std::binary_search(plan_.refused.begin(), plan_.refused.end(), index))
        out.kind = RenamePreview::Kind::Refused;
    return out;
}

} // namespace tarsiko
