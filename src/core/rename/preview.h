// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/rename/naming.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace tarsiko {

// What a job would make of one entry, told before it runs: the name it would
// get, or why it would keep its own. It speaks of the folder as it is now; an
// earlier entry of the same job may still free or take the name first.
struct RenamePreview {
    enum class Kind { Renamed, Unchanged, Refused, Taken };
    Kind kind = Kind::Unchanged;
    QByteArray newName; // for Renamed and Taken
    int error = 0;      // for Taken, why the rename would fail: EEXIST unless told
};

// `takenByOther(name)` answers whether the folder holds an entry of exactly
// that name that is not the entry itself; it is asked at most once, and only
// when the entry would get a new name.
RenamePreview previewOf(const NameRule &rule, QByteArrayView entry, qsizetype index,
                        const std::function<bool(QByteArrayView name)> &takenByOther);

// The preview in words for the file list's tooltip: «→ Photo3.jpg», or the
// reason the name stays.
QString previewText(const RenamePreview &preview);

// What a file's row says while the whole plan is shown: «IMG_2041.jpg →
// Sochi_4.jpg», or the name and why it stays («IMG_7.jpg — имя занято»), the
// reasons in the words of the job's report.
QString previewRowText(const QString &name, const RenamePreview &preview);
// The words that stand after « — » for a file that keeps its name (and for
// one whose name stays the same, «имя не изменится»).
QString previewKeptText(const RenamePreview &preview);

} // namespace tarsiko
