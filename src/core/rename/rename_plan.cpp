// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_plan.h"

#include "core/rename/entry_move.h"
#include "core/rename/naming.h"

namespace tarsiko {

RenamePlanner::RenamePlanner(qsizetype expected)
{
    plan_.indexes.reserve(size_t(expected));
    // Roughly what a numbered name takes, so that the lists grow seldom.
    plan_.newNames.reserve(expected, expected * 16);
    plan_.caseTemps.reserve(expected, 0);
}

void RenamePlanner::add(qsizetype index, QByteArrayView entry, const NameRule &rule)
{
    scratch_.truncate(0); // keeps its buffer: clear() would free it for every entry
    // A name that would not stay a plain name in this folder is refused like
    // a failed rename: the file keeps its name.
    if (!rule.appendName(scratch_, entry, index)) {
        plan_.refused.push_back(index);
        return;
    }
    if (QByteArrayView(scratch_) == entry) {
        ++plan_.unchanged;
        return;
    }
    plan_.indexes.push_back(index);
    plan_.newNames.append(scratch_);
    plan_.caseTemps.append(foldsEqual(entry, scratch_) ? caseTempName(scratch_) : QByteArray());
}

RenamePlan planRenames(const ListedNames &entries, const NameRule &rule)
{
    const qsizetype count = entries.count();
    RenamePlanner planner(count);
    for (qsizetype i = 0; i < count; ++i)
        planner.add(i, entries.bytes(i), rule);
    return planner.take();
}

} // namespace tarsiko
