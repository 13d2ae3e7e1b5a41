// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

class QCoreApplication;

namespace tarsiko {

// The interface is Russian whatever the locale, and so are the menus and
// messages Qt draws itself (a text box's context menu, a dialog's buttons):
// Qt's own Russian catalogue (qtbase_ru.qm, Debian: qt6-translations-l10n)
// is installed into the application from Qt's translations folder. Returns
// false, and leaves Qt's English, when the catalogue is not there.
bool installQtTranslation(QCoreApplication &app);

} // namespace tarsiko
