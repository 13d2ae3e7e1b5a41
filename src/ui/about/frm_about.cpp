// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/about/frm_about.h"

#include "core/about/about_design.h"
#include "core/app/twips.h"
#include "ui/about/about_widgets.h"
#include "ui/about/title_strip.h"
#include "ui/hold/input_hold.h"
#include "ui/platform/window_place.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <vector>

#include <cmath>

using tarsiko::about::SlideWay;
namespace design = tarsiko::design;

namespace {

frmAbout *current = nullptr;

const char *const kDescription =
    "Программа переименовывает файлы в последовательность FileName0, FileName1, ...";

// Fourteen rows of 39 characters, each ended by a line break.
const char *const kTextPicture = "      _                         _      \r\n"
                                 "     |_|                       |_|     \r\n"
                                 "     | |         /^^^\\         | |     \r\n"
                                 "    _| |_      (| %o% |)      _| |_    \r\n"
                                 "  _| | | | _    (_---_)    _ | | | |_  \r\n"
                                 " | | | | |' |    _| |_    | `| | | | | \r\n"
                                 " |          |   /     \\   |          | \r\n"
                                 "  \\        /  / /(. .)\\ \\  \\        /  \r\n"
                                 "    \\    /  / /  | . |  \\ \\  \\    /    \r\n"
                                 "      \\  \\/ /    ||Y||    \\ \\/  /      \r\n"
                                 "       \\__/      || ||      \\__/       \r\n"
                                 "                 () ()                 \r\n"
                                 "                 || ||                 \r\n"
                                 "                ooO Ooo                \r\n";

// The layout's point sizes at its own density of 96 pixels per inch, so the
// letters keep their proportion to the controls drawn in twips.
int designPixels(double points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

QFont designFont(const QStringList &families, QFont::StyleHint hint, double points)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(designPixels(points));
    font.setWeight(QFont::Normal);
    return font;
}

QFont serifFont(double points)
{
    return designFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                       QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")},
                      QFont::Serif, points);
}

QFont fixedFont(double points)
{
    QFont font = designFont({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                             QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Nimbus Mono PS")},
                            QFont::TypeWriter, points);
    font.setFixedPitch(true);
    return font;
}

QFont linkFont(double points)
{
    QFont font =
        designFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                   QFont::SansSerif, points);
    font.setUnderline(true);
    return font;
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

} // namespace

frmAbout::frmAbout() : QDialog(nullptr), random_(tarsiko::about::makeClockSeededSource())
{
    setObjectName(QStringLiteral("frmAbout"));
    // No frame from the window manager: the box's own title strip takes its
    // place (see createControls).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About MyApp"));
    setPalette(tarsiko::about::aboutPalette());
    // A fully transparent icon: the box shows none, not even the program's.
    QPixmap noIcon(16, 16);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));
    setFixedSize(
        design::toPixels(0, 0, tarsiko::about::boxWidthTwips, tarsiko::about::boxHeightTwips)
            .size() +
        QSize(0, tarsiko::about::TitleStrip::kHeight));
    QFont font = QApplication::font(this);
    font.setPixelSize(designPixels(8.25));
    setFont(font);
    createControls();
    overlay_ = new tarsiko::about::SlideOverlay(this);
}

frmAbout::~frmAbout()
{
    if (current == this)
        current = nullptr;
}

void frmAbout::createControls()
{
    // The box draws its own title bar, so that it shows one close box and no
    // other button on every desktop; the controls stand below it as drawn.
    titleStrip = new tarsiko::about::TitleStrip(this);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setGeometry(0, titleStrip->height(), width(), height() - titleStrip->height());

    cmdOK = new QPushButton(QStringLiteral("OK"), client_);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(tarsiko::about::pixelsOf("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    picIcon = new QLabel(client_);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(tarsiko::about::pixelsOf("picIcon"));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picIcon->setPixmap(QPixmap(QStringLiteral(":/about/images/tarsier.jpg")));
    picIcon->setAccessibleName(QStringLiteral("Долгопят, рисунок"));

    Label3 = new QLabel(QStringLiteral("tarsiko.example.org"), client_);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(tarsiko::about::pixelsOf("Label3"));

    Label2 = new tarsiko::about::ClickableLabel(QStringLiteral("tarsiko@example.org"), client_);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAccessibleDescription(QStringLiteral("Написать письмо"));
    Label2->setGeometry(tarsiko::about::pixelsOf("Label2"));
    connect(Label2, &tarsiko::about::ClickableLabel::clicked, this, [this] { Label2_Click(); });

    for (QLabel *link : {static_cast<QLabel *>(Label2), Label3}) {
        link->setFont(linkFont(9.75));
        setTextColour(link, QColor(0, 0, 255));
        link->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        link->setCursor(Qt::UpArrowCursor);
    }

    lblTitle = new QLabel(QStringLiteral("Tarsiko"), client_);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(tarsiko::about::pixelsOf("lblTitle"));
    lblTitle->setFont(serifFont(20.25));
    setTextColour(lblTitle, QColor(0, 0, 128));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Description = new tarsiko::about::TextPictureLabel(client_);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setGeometry(tarsiko::about::pixelsOf("Description"));
    Description->setFont(fixedFont(8.25));
    setTextColour(Description, Qt::black);
    Description->setAccessibleName(QStringLiteral("рисунок из символов"));

    Label9 = new QLabel(QStringLiteral("Сделано командой проекта Tarsiko"), client_);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(tarsiko::about::pixelsOf("Label9"));
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label1 = new QLabel(client_);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(tarsiko::about::pixelsOf("Label1"));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setLineWidth(1);
    Label1->setMargin(2);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);

    Line1 = new tarsiko::about::EtchedRule(client_);
    Line1->setObjectName(QStringLiteral("Line1"));
    const QRect rule =
        design::toPixels(tarsiko::about::ruleLeftTwips, tarsiko::about::ruleTopTwips,
                         tarsiko::about::ruleRightTwips - tarsiko::about::ruleLeftTwips, 0);
    Line1->setGeometry(rule.left(), rule.top(), rule.width(), 3);

    // The texts are shown as they are written, never read as markup.
    for (QLabel *label : {Label3, static_cast<QLabel *>(Label2), lblTitle,
                          static_cast<QLabel *>(Description), Label9, Label1})
        label->setTextFormat(Qt::PlainText);
    // Without a mail program the click shows nothing; the address can still
    // be selected and copied, with the mouse or the keyboard. The Tab key
    // reaches it, and Space there opens the mail program as a click does;
    // Enter and Escape close the box from there as from the OK button.
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Label2->setFocusPolicy(Qt::StrongFocus);
    Label2->setCursor(Qt::UpArrowCursor);

    // The keyboard goes through the focusable controls in the table's order.
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const tarsiko::about::Control &c : tarsiko::about::aboutControls()) {
        auto *w =
            client_->findChild<QWidget *>(QString::fromLatin1(c.name), Qt::FindDirectChildrenOnly);
        if (w && w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(c.tabIndex, w);
    }
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    cmdOK->setFocus();
}

frmAbout *frmAbout::instance()
{
    return current;
}

bool frmAbout::showOpenInstance()
{
    if (current) {
        // Still sliding in or already sliding out: that slide decides.
        if (current->loading_ || current->unloading_)
            return true;
        // The window manager may have minimised it (some offer that even
        // without the button); showing it again means bringing it back.
        if (current->isMinimized())
            current->setWindowState(current->windowState() & ~Qt::WindowMinimized);
        current->show();
        current->raise();
        current->activateWindow();
        return true;
    }
    return false;
}

void frmAbout::load(frmAbout *made)
{
    current = made;
    made->Form_Load();
}

void frmAbout::Form_Load()
{
    loading_ = true;
    Description->setText(QString::fromUtf8(kTextPicture));
    Label1->setText(QString::fromUtf8(kDescription));
    placeDescription();

    // Centred by its outer size, its own title strip included: the window
    // manager gives it no frame. Where the compositor places windows, this
    // asks nothing of it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(tarsiko::about::centredTopLeft(screen->geometry(), size()));

    randomSource().seedFromClock();
    table_ = tarsiko::about::animationTable();
    drawSlideIndex();
    slide(SlideWay::In);
    repaint();
    loading_ = false;

    // A close request that came while sliding in is served now, from the
    // event loop, after the opening has returned.
    if (closeRequested_)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void frmAbout::placeDescription()
{
    // The text picture keeps its centre in the free space between the picture
    // box, the dialog's right edge, the credit line and the description box;
    // a font too large for that space is made smaller until it fits.
    const QRect free(QPoint(picIcon->geometry().right() + 1, Label9->geometry().bottom() + 1),
                     QPoint(client_->width() - 1, Label1->geometry().top() - 1));
    QFont font = Description->font();
    while (font.pixelSize() > 6) {
        const QSize need = Description->textSize();
        if (need.width() <= free.width() && need.height() <= free.height())
            break;
        font.setPixelSize(font.pixelSize() - 1);
        Description->setFont(font);
    }
    Description->setGeometry(tarsiko::about::placeInFreeSpace(Description->textSize(), free));
}

void frmAbout::drawSlideIndex()
{
    index_ = tarsiko::about::drawIndex([this] { return randomSource().next(); });
}

void frmAbout::slide(SlideWay way)
{
    sliding_ = true;
    const int flags = table_[std::size_t(index_)];
    overlay_->hide();
    ensurePolished();
    overlay_->setContent(grab(rect()));
    overlay_->setGeometry(rect());
    overlay_->raise();
    const auto step = [this, flags, way](double t) {
        overlay_->setFrame(tarsiko::about::slideFrame(flags, way, t, size()));
        slideStepShown(SlideStep{flags, way, t});
    };
    step(0.0);
    overlay_->show();
    if (way == SlideWay::In) {
        show();
        activateWindow();
    }

    // The opening and the closing wait for their slide; meanwhile the window
    // keeps painting, but clicks and keys wait until the slide has ended.
    tarsiko::InputHold hold;
    const int ms = slideMilliseconds();
    QElapsedTimer clock;
    clock.start();
    hold.waitUntil(std::chrono::milliseconds(16), [&] {
        const double t = ms > 0 ? std::min(1.0, double(clock.elapsed()) / ms) : 1.0;
        if (t > 0.0) // the first frame is on show already
            step(t);
        return t >= 1.0;
    });
    if (overlay_->frame() != tarsiko::about::slideFrame(flags, way, 1.0, size()))
        step(1.0);

    if (way == SlideWay::In)
        overlay_->hide();
    sliding_ = false;
}

void frmAbout::Form_Unload()
{
    // What comes while the box slides out follows its release.
    tarsiko::InputHold hold;
    unloading_ = true;
    drawSlideIndex();
    slide(SlideWay::Out);
    // Released: the next opening makes a new instance.
    if (current == this)
        current = nullptr;
    deleteLater();
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    if (loading_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    if (unloading_) {
        // Already on its way out: this request is the same close.
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmAbout::done(int)
{
    // Escape (and any accept or reject) closes the box the same way as the
    // OK button and the close box do.
    close();
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::Label2_Click()
{
    const QString address = Label2->text();
    openMail(QStringLiteral("mailto:") + address);
}

void frmAbout::openMail(const QString &url)
{
    // The desktop hands the address to the user's mail program; when there
    // is none nothing happens, and nothing is shown.
    QDesktopServices::openUrl(QUrl(url));
}
