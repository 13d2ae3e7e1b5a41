// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/about/about_design.h"

#include <QtGlobal>

#include <cstring>

namespace tarsiko::about {

namespace {

constexpr Control kControls[] = {
    {"cmdOK", 6120, 4800, 1260, 465, 1},  {"picIcon", 120, 240, 2805, 3615, 0},
    {"Label3", 3120, 5160, 2775, 255, 8}, {"Label2", 3120, 4800, 2775, 255, 7},
    {"lblTitle", 3000, 0, 4365, 465, 5},  {"Description", 4260, 720, 1605, 210, 4},
    {"Label9", 2880, 480, 4575, 375, 3},  {"Label1", 120, 3960, 7215, 720, 2},
};

} // namespace

std::span<const Control> aboutControls()
{
    return kControls;
}

QPalette aboutPalette()
{
    const QColor face(240, 240, 240), black(0, 0, 0), white(255, 255, 255);
    QPalette p(black, face, white, QColor(160, 160, 160), QColor(160, 160, 160), black, white,
               white, face);
    p.setColor(QPalette::ButtonText, black);
    p.setColor(QPalette::Midlight, QColor(227, 227, 227));
    p.setColor(QPalette::Shadow, QColor(105, 105, 105));
    p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    p.setColor(QPalette::PlaceholderText, QColor(109, 109, 109));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(109, 109, 109));
    return p;
}

const Control &aboutControl(const char *name)
{
    for (const Control &c : kControls) {
        if (std::strcmp(c.name, name) == 0)
            return c;
    }
    qFatal("Tarsiko: the About box has no control named \"%s\"", name);
}

} // namespace tarsiko::about
