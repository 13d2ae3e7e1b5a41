// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/design_font.h"

#include "core/app/design.h"

#include <QFontMetrics>

#include <string_view>

namespace tarsiko {

namespace {

// Room the styles take round a caption: button bevel and padding, the check
// box's indicator and spacing, a line edit's frame.
constexpr int kButtonPadding = 12;
constexpr int kCheckIndicator = 18;
constexpr int kTextBoxFrame = 6;

} // namespace

int captionRoom(const design::Control &c)
{
    // The two captions of the right-hand column are sized to their text: they
    // may grow up to the extension box, or to the column's right edge.
    const design::Control &text1 = design::mainWindowControl("Text1");
    const QRect r = design::toPixels(c);
    if (std::string_view(c.name) == "Label1")
        return design::toPixels(text1).left() - r.left() - 2;
    if (std::string_view(c.name) == "Label2")
        return design::toPixels(text1).right() + 1 - r.left();
    return r.width();
}

bool designTextsFit(const QFont &font)
{
    const QFontMetrics fm(font);
    for (const design::Control &c : design::mainWindowControls()) {
        const QRect r = design::toPixels(c);
        const QString text = QString::fromUtf8(c.text);
        switch (c.kind) {
        case design::Kind::Label:
            if (fm.height() > r.height() + 1 || fm.horizontalAdvance(text) > captionRoom(c))
                return false;
            break;
        case design::Kind::Button:
            if (fm.horizontalAdvance(text) + kButtonPadding > r.width() || fm.height() > r.height())
                return false;
            break;
        case design::Kind::TextBox:
            if (fm.height() + kTextBoxFrame > r.height() + 2)
                return false;
            break;
        case design::Kind::CheckBox: {
            const QRect room(0, 0, r.width() - kCheckIndicator, 1000);
            const QRect used = fm.boundingRect(room, Qt::TextWordWrap, text);
            const int lines = (r.height() >= 2 * fm.height()) ? 2 : 1;
            if (used.width() > room.width() || used.height() > lines * (fm.lineSpacing() + 1) ||
                used.height() > r.height() + 2)
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

QFont fitDesignFont(const QFont &base)
{
    QFont font = base;
    font.setStyleHint(QFont::SansSerif);
    for (int px = 13; px >= 8; --px) {
        font.setPixelSize(px);
        if (designTextsFit(font))
            return font;
    }
    font.setPixelSize(8);
    return font;
}

} // namespace tarsiko
