// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>
#include <QTextDocument>

namespace tarsiko {

// A tooltip shows text that looks like markup as markup; a name (or what is
// said of it) is shown as it is.
inline QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// The same note as a screen reader should say it: a leading arrow, read as
// «стрелка вправо», becomes «станет» («→ Photo3.jpg», «станет Photo3.jpg»).
inline QString spokenNote(const QString &text)
{
    static const QString arrow = QStringLiteral("→ ");
    if (!text.startsWith(arrow))
        return text;
    return QStringLiteral("станет ") + text.mid(arrow.size());
}

} // namespace tarsiko
