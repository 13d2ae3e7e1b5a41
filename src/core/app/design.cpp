// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/app/design.h"

#include <QtGlobal>

#include <cmath>
#include <cstring>

namespace tarsiko::design {

namespace {

using K = Kind;

constexpr Control kControls[] = {
    {"Check4", K::CheckBox, "Измерять размер файлов", "", 6960, 3120, 1935, 375, 16},
    {"Command5", K::PictureButton, "", "", 2400, 120, 375, 315, 15},
    {"ProgressBar1", K::ProgressBar, "", "", 120, 4785, 8790, 285, 0},
    {"Command1", K::PictureButton, "", "", 2880, 120, 375, 315, 13},
    {"Check2", K::CheckBox, "Показать скрытые", "", 6960, 3720, 1935, 255, 12},
    {"Check1", K::CheckBox, "Запоминать предыдущую папку", "", 6960, 4200, 1935, 375, 11},
    {"Command2", K::Button, "Переименовать все", "", 6960, 1320, 1935, 375, 10},
    {"Command4", K::Button, "About и Help", "", 6960, 1920, 1935, 375, 9},
    {"Command3", K::Button, "Выход", "", 6960, 2520, 1935, 375, 8},
    {"Text2", K::TextBox, "FileNameX", "X - номер по порядку от 0 и т. д.", 6960, 840, 1935, 285,
     7},
    {"Text1", K::TextBox, "txt", "* - любое расширение", 8040, 150, 855, 285, 4},
    {"File1", K::FileList, "", "", 3425, 645, 3255, 3990, 1},
    {"Dir1", K::FolderList, "", "", 120, 690, 3135, 3915, 3},
    {"Drive1", K::DriveList, "", "", 120, 120, 2175, 315, 2},
    {"Label4", K::Label, "", "", 3360, 45, 3255, 195, 17},
    {"Label3", K::Label, "Label3", "", 3360, 360, 3255, 315, 14},
    {"Label2", K::Label, "Переименовать в:", "", 6960, 600, 1395, 195, 6},
    {"Label1", K::Label, "Расширение:", "", 6960, 150, 990, 195, 5},
};

} // namespace

std::span<const Control> mainWindowControls()
{
    return kControls;
}

const Control &mainWindowControl(const char *name)
{
    for (const Control &c : kControls) {
        if (std::strcmp(c.name, name) == 0)
            return c;
    }
    // Every name asked for is a name of the design: anything else is a slip
    // in the program, not something to carry on from.
    qFatal("Tarsiko: the design has no control named \"%s\"", name);
}

} // namespace tarsiko::design
