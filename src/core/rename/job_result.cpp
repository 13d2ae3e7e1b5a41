// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/job_result.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarsiko {

namespace {

constexpr qsizetype namesShown = 5;

} // namespace

QString keptReason(const KeptEntry &kept)
{
    if (!kept.error)
        return QStringLiteral("недопустимое имя");
    switch (kept.error->code) {
    case kept::replacedDuringJob:
        return QStringLiteral("файл заменён во время переименования");
    case kept::replacedAfterJob:
        return QStringLiteral("файл заменён после переименования");
    case kept::movedAway:
        return QStringLiteral("файл перемещён или удалён");
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("имя занято");
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        return QStringLiteral("недопустимое имя");
    case ENOENT:
        return QStringLiteral("файла больше нет");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case EROFS:
        return QStringLiteral("только для чтения");
    case ESTALE:
        return QStringLiteral("папка уже не та");
    default:
        return QStringLiteral("ошибка: ") + QString::fromLocal8Bit(std::strerror(kept.error->code));
    }
}

namespace {

std::vector<const KeptEntry *> keptInOrder(const RenameReport &report)
{
    std::vector<const KeptEntry *> kept;
    kept.reserve(report.refused.size() + report.failed.size());
    for (const KeptEntry &k : report.refused)
        kept.push_back(&k);
    for (const KeptEntry &k : report.failed)
        kept.push_back(&k);
    std::sort(kept.begin(), kept.end(),
              [](const KeptEntry *a, const KeptEntry *b) { return a->index < b->index; });
    return kept;
}

} // namespace

QStringList keptLines(const RenameReport &report, qsizetype shown)
{
    const std::vector<const KeptEntry *> kept = keptInOrder(report);
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(kept.size()) && i < shown; ++i)
        lines << QString::fromUtf8(kept[size_t(i)]->entry) + QStringLiteral(" — ") +
                     keptReason(*kept[size_t(i)]);
    if (qsizetype(kept.size()) > shown)
        lines << QStringLiteral("и ещё %1").arg(qsizetype(kept.size()) - shown);
    return lines;
}

QString jobResultText(const RenameReport &report)
{
    const std::vector<const KeptEntry *> kept = keptInOrder(report);

    QString text = QStringLiteral("Переименовано: %1 файл(-ов)").arg(report.renamed.size());
    const qsizetype keptCount = qsizetype(kept.size()) + report.unchanged;
    text += QStringLiteral("; остались с прежними именами: %1").arg(keptCount);
    if (report.unchanged > 0)
        text += QStringLiteral(" (из них %1: имя не изменилось)").arg(report.unchanged);
    const QStringList lines = keptLines(report, namesShown);
    if (!lines.isEmpty())
        text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace tarsiko
