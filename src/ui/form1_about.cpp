// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/about/frm_about.h"
#include "ui/form1.h"

// "About и Help": opens the About box, or brings the open one forward.
void Form1::Command4_Click()
{
    frmAbout::showInstance();
}
