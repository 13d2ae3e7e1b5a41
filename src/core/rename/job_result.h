// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/rename/rename_report.h"

#include <QString>
#include <QStringList>

namespace tarsiko {

// What a job did, in words, as plain text: how many files were renamed, how
// many kept their names, and the first few of those with the reason («имя
// занято», «недопустимое имя», ...).
QString jobResultText(const RenameReport &report);

// The files that kept their names, in list order, each with its reason: the
// first `shown`, then «и ещё N».
QStringList keptLines(const RenameReport &report, qsizetype shown = 10);

// Why one file kept its name.
QString keptReason(const KeptEntry &kept);

} // namespace tarsiko
