// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/entry_move.h"

#include "core/rename/naming.h"

#include <QString>

#include <cerrno>

namespace tarsiko {

bool EntryMover::sameEntry(QByteArrayView from, QByteArrayView to)
{
    auto statA = fs_.statEntry(folder_, from);
    auto statB = statA ? fs_.statEntry(folder_, to) : statA;
    if (!statA || !statB)
        return false;
    const EntryStat &a = *statA, &b = *statB;
    // One inode with a single link under both spellings settles it at once;
    // a different kind, length or time of change rules it out.
    if (a.device == b.device && a.inode == b.inode && a.links == 1 && inodeKnown(a.inode))
        return true;
    if (a.kind != b.kind || a.size != b.size || a.modifiedNs != b.modifiedNs)
        return false;
    if (!names_) {
        auto entries = fs_.listFolder(folder_);
        if (!entries)
            return false; // unknown: the file keeps its name
        names_.emplace();
        names_->reserve(entries->size());
        for (qsizetype i = 0; i < entries->size(); ++i)
            names_->insert(entries->name(i).toByteArray());
    }
    return !names_->contains(to.toByteArray());
}

Status EntryMover::move(QByteArrayView from, QByteArrayView to, QByteArrayView caseTemp)
{
    Status moved = step(from, to);
    if (moved) {
        // The names seen so far follow every move, or a later case change
        // could miss a name this job has just given.
        if (names_) {
            names_->remove(from.toByteArray());
            names_->insert(to.toByteArray());
        }
        return moved;
    }
    if (moved.error().code != EEXIST || caseTemp.isEmpty() || !foldsEqual(from, to) ||
        !sameEntry(from, to))
        return moved;

    // Two steps, each refusing to replace anything: to the temporary name,
    // then to the new spelling. A temporary name that is taken gives way to
    // the next numbered one (undo looks for each of them, by inode).
    QByteArray temp = caseTemp.toByteArray();
    Status first = step(from, temp);
    for (int n = 2; !first && first.error().code == EEXIST && n <= caseTempTries; ++n) {
        temp = caseTempName(to, n);
        first = step(from, temp);
    }
    if (!first)
        return first;
    caseTemp = temp;
    Status second = step(caseTemp, to);
    if (second) {
        if (names_) {
            names_->remove(from.toByteArray());
            names_->insert(to.toByteArray());
        }
        return second;
    }
    (void)step(caseTemp, from); // failing, the journal knows where it is
    return second;
}

} // namespace tarsiko
