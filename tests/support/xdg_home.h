// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "temp_folder.h"

#include <QtGlobal>

// A home folder of a Russian desktop for as long as the object lives: the XDG
// user folders "Рабочий стол" and "Документы" exist and user-dirs.dirs names
// them. HOME and XDG_CONFIG_HOME point there and come back afterwards, even
// when a check fails half-way.
class XdgHome {
public:
    XdgHome()
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        ok_ = home_.createFolder(".config") &&
              home_.create(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n") &&
              home_.createFolder("Рабочий стол") && home_.createFolder("Документы");
        qputenv("HOME", home_.path());
        qputenv("XDG_CONFIG_HOME", home_.pathOf(".config"));
    }
    ~XdgHome()
    {
        qputenv("HOME", oldHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    XdgHome(const XdgHome &) = delete;
    XdgHome &operator=(const XdgHome &) = delete;

    bool isValid() const { return ok_; }
    TempFolder &folder() { return home_; }
    QString desktop() const { return home_.pathText() + QStringLiteral("/Рабочий стол"); }
    QString documents() const { return home_.pathText() + QStringLiteral("/Документы"); }

private:
    TempFolder home_;
    QByteArray oldHome_, oldConfig_;
    bool hadConfig_;
    bool ok_ = false;
};
