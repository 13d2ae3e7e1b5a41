#pragma once

#include <QRect>
#include <QString>

#include <span>

namespace tarsiko::design {

// The layout is drawn in twips (1/1440 inch); at the standard density 15 of
// them make one logical pixel. Qt scales logical pixels to the screen.
inline constexpr double twipsPerPixel = 15.0;

enum class Kind {
    CheckBox,
    PictureButton,
    ProgressBar,
    Button,
    TextBox,
    FileList,
    FolderList,
    DriveList,
    Label
};

struct Control {
    const char *name;
    Kind kind;
    const char *text;             // design text (UTF-8), empty where the control has none
    const char *toolTip;          // empty where there is none
    int left, top, width, height; // twips
    int tabIndex;
};

// The main window's controls in the order they are created.
std::span<const Control> mainWindowControls();
const Control &mainWindowControl(const char *name);

inline constexpr int windowWidthTwips = 9030;
inline constexpr int windowHeightTwips = 5115;

// A twips rectangle in logical pixels, edges rounded to the nearest.
QRect toPixels(int left, int top, int width, int height);
inline QRect toPixels(const Control &c)
{
    return toPixels(c.left, c.top, c.width, c.height);
}

} // namespace tarsiko::design
