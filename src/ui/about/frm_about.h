// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/about/slide_rules.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tarsiko::about {
class ClickableLabel;
class EtchedRule;
class SlideOverlay;
class TextPictureLabel;
class TitleStrip;
} // namespace tarsiko::about

// The About box. There is at most one at a time: showInstance() creates it,
// which slides it into view, or brings the open one forward. Closing it by
// any means slides it out of view and releases it; the next opening creates a
// fresh one.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    ~frmAbout() override;

    // Opens the About box: a new instance with its load sequence when none
    // exists, otherwise the open one shown again as it is.
    template <class Box = frmAbout> static void showInstance()
    {
        if (!showOpenInstance())
            load(new Box);
    }
    // The open instance, if any.
    static frmAbout *instance();

    // One frame of a slide.
    struct SlideStep {
        int flags;
        tarsiko::about::SlideWay way;
        double t;
    };

    void cmdOK_Click();
    void Label2_Click();

    // The animation table and the index drawn for the latest slide.
    const std::array<int, tarsiko::about::kAnimationEntries> &animationTable() const
    {
        return table_;
    }
    int slideIndex() const { return index_; }
    bool isSliding() const { return sliding_; }

    // --- Controls, named as designed
    QPushButton *cmdOK = nullptr;
    QLabel *picIcon = nullptr;
    QLabel *Label3 = nullptr;
    tarsiko::about::ClickableLabel *Label2 = nullptr;
    QLabel *lblTitle = nullptr;
    tarsiko::about::TextPictureLabel *Description = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label1 = nullptr;
    tarsiko::about::EtchedRule *Line1 = nullptr;
    // The box's own title bar, over the controls; they stand in the client
    // area below it.
    tarsiko::about::TitleStrip *titleStrip = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    frmAbout();
    void closeEvent(QCloseEvent *event) override;

    // --- The parts a box made otherwise may replace
    // How long one slide takes.
    virtual int slideMilliseconds() const { return 1000; }
    // The draws of the slides' directions.
    virtual tarsiko::about::UniformSource &randomSource() { return *random_; }
    // Receives "mailto:" and the address: the desktop hands it to the user's
    // mail program.
    virtual void openMail(const QString &url);
    // Every frame of every slide, as it is shown.
    virtual void slideStepShown(const SlideStep &) {}

private:
    // Shows the open instance again; false when there is none.
    static bool showOpenInstance();
    static void load(frmAbout *made);
    void createControls();
    void Form_Load();
    void Form_Unload();
    void placeDescription();
    void drawSlideIndex();
    // Plays one slide of the current index and returns when it has ended.
    void slide(tarsiko::about::SlideWay way);

    std::array<int, tarsiko::about::kAnimationEntries> table_{};
    int index_ = -1;
    bool loading_ = false;
    bool sliding_ = false;
    bool unloading_ = false;
    bool closeRequested_ = false; // a close that came in while loading
    tarsiko::about::SlideOverlay *overlay_ = nullptr;
    QWidget *client_ = nullptr;
    std::shared_ptr<tarsiko::about::UniformSource> random_;
};
