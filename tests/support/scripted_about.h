// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/about/slide_rules.h"
#include "ui/about/frm_about.h"

#include <functional>
#include <memory>
#include <utility>

// The About box as the tests open it: its slides as long as they say, its
// draws from their source, its mail link and every frame of its slides told
// to them. The settings hold for every box opened afterwards.
class ScriptedAbout : public frmAbout {
public:
    static void showInstance() { frmAbout::showInstance<ScriptedAbout>(); }

    // Below 0: the box's own second.
    static void setSlideDuration(int milliseconds) { parts().ms = milliseconds; }
    static int slideDuration() { return parts().ms < 0 ? 1000 : parts().ms; }
    // Null: the box's own source, seeded from the clock.
    static void setRandomSource(std::shared_ptr<tarsiko::about::UniformSource> source)
    {
        parts().source = std::move(source);
    }
    // Empty: the box's own (the desktop's mail program).
    static void setMailOpener(std::function<void(const QString &)> opener)
    {
        parts().mail = std::move(opener);
    }
    static void setSlideObserver(std::function<void(const SlideStep &)> observer)
    {
        parts().observer = std::move(observer);
    }

protected:
    int slideMilliseconds() const override { return slideDuration(); }
    tarsiko::about::UniformSource &randomSource() override
    {
        return parts().source ? *parts().source : frmAbout::randomSource();
    }
    void openMail(const QString &url) override
    {
        if (parts().mail)
            parts().mail(url);
        else
            frmAbout::openMail(url);
    }
    void slideStepShown(const SlideStep &step) override
    {
        if (parts().observer)
            parts().observer(step);
    }

private:
    struct Parts {
        int ms = -1;
        std::shared_ptr<tarsiko::about::UniformSource> source;
        std::function<void(const QString &)> mail;
        std::function<void(const SlideStep &)> observer;
    };
    static Parts &parts()
    {
        static Parts p;
        return p;
    }
};
