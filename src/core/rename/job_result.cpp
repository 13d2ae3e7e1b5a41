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

namespace {

// Why a file kept its name, in the window's words and as a code for scripts.
struct Reason {
    const char *code;
    const char *text; // nullptr: the system's own message
};

Reason reasonOf(const KeptEntry &kept)
{
    if (!kept.error)
        return {"invalid", "недопустимое имя"};
    switch (kept.error->code) {
    case kept::replacedDuringJob:
        return {"replaced", "файл заменён во время переименования"};
    case kept::replacedAfterJob:
        return {"replaced_after", "файл заменён после переименования"};
    case kept::movedAway:
        return {"moved", "файл перемещён или удалён"};
    case EEXIST:
    case ENOTEMPTY:
        return {"taken", "имя занято"};
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        return {"invalid", "недопустимое имя"};
    case EISDIR:
        return {"folder", "это папка"};
    case ENOENT:
        return {"gone", "файла больше нет"};
    case EACCES:
    case EPERM:
        return {"access", "нет доступа"};
    case EROFS:
        return {"readonly", "только для чтения"};
    case ESTALE:
        return {"stale", "папка уже не та"};
    default:
        return {"error", nullptr};
    }
}

} // namespace

QString keptReason(const KeptEntry &kept)
{
    const Reason r = reasonOf(kept);
    if (!r.text)
        return QStringLiteral("ошибка: ") + QString::fromLocal8Bit(std::strerror(kept.error->code));
    return QString::fromUtf8(r.text);
}

QString keptReasonCode(const KeptEntry &kept)
{
    return QString::fromLatin1(reasonOf(kept).code);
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
