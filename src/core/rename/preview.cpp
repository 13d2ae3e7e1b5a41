// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/preview.h"

#include "core/rename/job_result.h"

#include <cerrno>

namespace tarsiko {

RenamePreview previewOf(const NameRule &rule, QByteArrayView entry, qsizetype index,
                        const std::function<bool(QByteArrayView)> &takenByOther)
{
    RenamePreview out;
    if (!rule.appendName(out.newName, entry, index)) {
        out.kind = RenamePreview::Kind::Refused;
        return out;
    }
    if (out.newName == entry) {
        out.kind = RenamePreview::Kind::Unchanged;
        return out;
    }
    out.kind = takenByOther && takenByOther(out.newName) ? RenamePreview::Kind::Taken
                                                         : RenamePreview::Kind::Renamed;
    return out;
}

QString previewText(const RenamePreview &preview)
{
    switch (preview.kind) {
    case RenamePreview::Kind::Renamed:
        return QStringLiteral("→ ") + QString::fromUtf8(preview.newName);
    case RenamePreview::Kind::Unchanged:
        return QStringLiteral("имя не изменится");
    case RenamePreview::Kind::Refused:
        return QStringLiteral("недопустимое имя: останется как есть");
    case RenamePreview::Kind::Taken:
        return QStringLiteral("имя занято: останется как есть");
    }
    return {};
}

QString previewKeptText(const RenamePreview &preview)
{
    switch (preview.kind) {
    case RenamePreview::Kind::Renamed:
        return {};
    case RenamePreview::Kind::Unchanged:
        return QStringLiteral("имя не изменится");
    case RenamePreview::Kind::Refused:
        return keptReason({0, {}, std::nullopt});
    case RenamePreview::Kind::Taken:
        return keptReason(
            {0, {}, FsError{preview.error ? preview.error : EEXIST, preview.newName}});
    }
    return {};
}

QString previewRowText(const QString &name, const RenamePreview &preview)
{
    if (preview.kind == RenamePreview::Kind::Renamed)
        return name + QStringLiteral(" → ") + QString::fromUtf8(preview.newName);
    return name + QStringLiteral(" — ") + previewKeptText(preview);
}

} // namespace tarsiko
