// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QString>

class Form1;

namespace tarsiko {

// Gives every control of the main window a Russian name for screen readers.
void setAccessibleNames(Form1 &w);

// The file list's current row heard on focus, its menu opened by Shift+F10 and
// the Menu key at that row, and its preview shown by Ctrl+F1.
void reachByKeyboard(Form1 &w);

// What a screen reader is told when a piece of work has ended: the status and
// summary lines as they now stand («Состояние: Готово. Сводка: …»), then what
// their descriptions add.
QString resultAnnouncement(const Form1 &w);

} // namespace tarsiko
