// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/about/slide_rules.h"
#include "scripted_about.h"
#include "ui/about/about_widgets.h"
#include "ui/about/frm_about.h"
#include "ui/about/title_strip.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <deque>

using namespace tarsiko::about;

namespace {

// Hands out scripted values and counts how often it was seeded.
class ScriptedSource final : public UniformSource {
public:
    explicit ScriptedSource(std::deque<double> values) : values_(std::move(values)) {}
    void seedFromClock() override { ++seeds; }
    double next() override
    {
        ++draws;
        if (values_.empty())
            return 0.0;
        const double v = values_.front();
        values_.pop_front();
        return v;
    }
    int seeds = 0;
    int draws = 0;

private:
    std::deque<double> values_;
};

struct SlideRecord {
    int flags = 0;
    SlideWay way = SlideWay::In;
    double firstT = -1;
    double lastT = -1;
    int frames = 0;
};

// Collects the slides played, one record per slide.
class SlideLog {
public:
    SlideLog()
    {
        ScriptedAbout::setSlideObserver([this](const frmAbout::SlideStep &s) {
            if (s.t == 0.0 || slides.isEmpty() || slides.last().way != s.way ||
                slides.last().lastT == 1.0)
                slides.append({s.flags, s.way, s.t, s.t, 0});
            SlideRecord &r = slides.last();
            r.lastT = s.t;
            ++r.frames;
        });
    }
    ~SlideLog() { ScriptedAbout::setSlideObserver({}); }
    QList<SlideRecord> slides;
};

const QString kPicture = QStringLiteral("      _                         _      \r\n"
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
                                        "                ooO Ooo                \r\n");

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mailAddressCanBeCopied();

    // Rules
    void animationTable();
    void indexFromUniform_data();
    void indexFromUniform();
    void drawRedrawsAboveNine();
    void clockSourceStaysBelowOne();
    void slideFrame_data();
    void slideFrame();
    void centring();

    // Dialog
    void designLook();
    void texts();
    void textPictureFitsFreeSpace();
    void openRunsLoadSequence();
    void secondOpenKeepsInstance_data();
    void secondOpenKeepsInstance();
    void closePaths_data();
    void closePaths();
    void titleStripShowsCaptionAndOneCloseBox();
    void titleStripMovesTheBox();
    void reopenCreatesNewInstance();
    void closeWhileSlidingIn();
    void textsReadInEveryScheme_data();
    void textsReadInEveryScheme();
    void mailLink();
    void mailLinkBySpace();
    void addressShowsFocusMark();
    void realDurationBlocksUntilShown();
    void keepsProgramRunningAfterMainWindow();

private:
    std::shared_ptr<ScriptedSource> source_;
    void closeAndWait();
};

void TestAbout::init()
{
    ScriptedAbout::setSlideDuration(40);
    source_ = std::make_shared<ScriptedSource>(std::deque<double>{});
    ScriptedAbout::setRandomSource(source_);
}

void TestAbout::cleanup()
{
    if (frmAbout::instance())
        closeAndWait();
    ScriptedAbout::setRandomSource(nullptr);
    ScriptedAbout::setSlideDuration(-1);
    ScriptedAbout::setMailOpener({});
}

void TestAbout::closeAndWait()
{
    QPointer<frmAbout> box = frmAbout::instance();
    box->close();
    QTRY_VERIFY(box.isNull());
}

void TestAbout::animationTable()
{
    const std::array<int, 10> expected = {1, 2, 4, 5, 6, 8, 9, 16, 5, 16};
    QCOMPARE(tarsiko::about::animationTable(), expected);
    const auto t = tarsiko::about::animationTable();
    QCOMPARE(std::count(t.begin(), t.end(), 5), 2);
    QCOMPARE(std::count(t.begin(), t.end(), 16), 2);
    QCOMPARE(std::count(t.begin(), t.end(), 10), 0);
}

void TestAbout::indexFromUniform_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index"); // -1: drawn again

    QTest::newRow("zero gives the first entry") << 0.0 << 0;
    QTest::newRow("just below a tenth stays at 0") << std::nextafter(0.1, 0.0) << 0;
    QTest::newRow("0.35 gives 3") << 0.35 << 3;
    QTest::newRow("0.7 gives 7") << 0.7 << 7;
    QTest::newRow("just below one gives the last entry") << std::nextafter(1.0, 0.0) << 9;
    QTest::newRow("one would be 10: drawn again") << 1.0 << -1;
    QTest::newRow("above one: drawn again") << 1.5 << -1;
    QTest::newRow("negative: drawn again") << -0.01 << -1;
    QTest::newRow("not a number: drawn again") << std::nan("") << -1;
}

void TestAbout::indexFromUniform()
{
    QFETCH(double, value);
    QFETCH(int, index);
    QCOMPARE(tarsiko::about::indexFromUniform(value).value_or(-1), index);
}

void TestAbout::drawRedrawsAboveNine()
{
    std::deque<double> values = {1.0, 1.0, 0.95};
    int calls = 0;
    const int index = drawIndex([&] {
        ++calls;
        const double v = values.front();
        values.pop_front();
        return v;
    });
    QCOMPARE(index, 9);
    QCOMPARE(calls, 3);

    // Every tenth of [0, 1) reaches its own index, and every index reached
    // names a direction of the table other than up-left.
    QSet<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int drawn = drawIndex([i] { return i / 1000.0; });
        QVERIFY(drawn >= 0 && drawn <= 9);
        QVERIFY(tarsiko::about::animationTable()[std::size_t(drawn)] != 10);
        seen.insert(drawn);
    }
    QCOMPARE(seen.size(), 10);
}

void TestAbout::clockSourceStaysBelowOne()
{
    const auto source = makeClockSeededSource();
    source->seedFromClock();
    QSet<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const double v = source->next();
        QVERIFY(v >= 0.0 && v < 1.0);
        seen.insert(*tarsiko::about::indexFromUniform(v));
    }
    QCOMPARE(seen.size(), 10);
}

void TestAbout::slideFrame_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("t");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QPoint>("offset");

    const QRect all(0, 0, 100, 60);
    QTest::newRow("right, in, start: nothing shown")
        << 1 << true << 0.0 << QRect() << QPoint(-100, 0);
    QTest::newRow("right, in, half: right half at the left")
        << 1 << true << 0.5 << QRect(0, 0, 50, 60) << QPoint(-50, 0);
    QTest::newRow("right, in, end: in place") << 1 << true << 1.0 << all << QPoint(0, 0);
    QTest::newRow("right, out, half: moved right")
        << 1 << false << 0.5 << QRect(50, 0, 50, 60) << QPoint(50, 0);
    QTest::newRow("right, out, end: gone") << 1 << false << 1.0 << QRect() << QPoint(100, 0);
    QTest::newRow("left, in, quarter: enters at the right")
        << 2 << true << 0.25 << QRect(75, 0, 25, 60) << QPoint(75, 0);
    QTest::newRow("left, out, quarter: moved left")
        << 2 << false << 0.25 << QRect(0, 0, 75, 60) << QPoint(-25, 0);
    QTest::newRow("down, in, half") << 4 << true << 0.5 << QRect(0, 0, 100, 30) << QPoint(0, -30);
    QTest::newRow("up, in, half") << 8 << true << 0.5 << QRect(0, 30, 100, 30) << QPoint(0, 30);
    QTest::newRow("up, out, half") << 8 << false << 0.5 << QRect(0, 0, 100, 30) << QPoint(0, -30);
    QTest::newRow("down-right, in, half: from the top-left corner")
        << 5 << true << 0.5 << QRect(0, 0, 50, 30) << QPoint(-50, -30);
    QTest::newRow("down-left, in, half: from the top-right corner")
        << 6 << true << 0.5 << QRect(50, 0, 50, 30) << QPoint(50, -30);
    QTest::newRow("up-right, out, half: towards the top-right")
        << 9 << false << 0.5 << QRect(50, 0, 50, 30) << QPoint(50, -30);
    QTest::newRow("centre, in, start: nothing") << 16 << true << 0.0 << QRect() << QPoint(0, 0);
    QTest::newRow("centre, in, half: middle half")
        << 16 << true << 0.5 << QRect(25, 15, 50, 30) << QPoint(0, 0);
    QTest::newRow("centre, in, end: all") << 16 << true << 1.0 << all << QPoint(0, 0);
    QTest::newRow("centre, out, start: all") << 16 << false << 0.0 << all << QPoint(0, 0);
    QTest::newRow("centre, out, three quarters: middle quarter")
        << 16 << false << 0.75 << QRect(37, 22, 25, 15) << QPoint(0, 0);
    QTest::newRow("centre, out, end: nothing") << 16 << false << 1.0 << QRect() << QPoint(0, 0);
    QTest::newRow("progress beyond the end is the end") << 1 << true << 1.5 << all << QPoint(0, 0);
}

void TestAbout::slideFrame()
{
    QFETCH(int, flags);
    QFETCH(bool, in);
    QFETCH(double, t);
    QFETCH(QRect, visible);
    QFETCH(QPoint, offset);
    const SlideFrame f =
        tarsiko::about::slideFrame(flags, in ? SlideWay::In : SlideWay::Out, t, QSize(100, 60));
    QCOMPARE(f.visible.isEmpty(), visible.isEmpty());
    if (!visible.isEmpty())
        QCOMPARE(f.visible, visible);
    QCOMPARE(f.offset, offset);
}

void TestAbout::centring()
{
    QCOMPARE(centredTopLeft(QRect(0, 0, 1024, 768), QSize(497, 367)), QPoint(512 - 248, 384 - 183));
    QCOMPARE(centredTopLeft(QRect(1920, 0, 1280, 1024), QSize(500, 400)), QPoint(2310, 312));
    QCOMPARE(placeInFreeSpace(QSize(100, 50), QRect(10, 20, 200, 150)), QRect(60, 70, 100, 50));
    QCOMPARE(placeInFreeSpace(QSize(300, 50), QRect(10, 20, 200, 150)), QRect(10, 70, 300, 50));
}

void TestAbout::designLook()
{
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("About MyApp"));
    QVERIFY(!box->parent());
    QVERIFY(!box->isModal());
    QVERIFY(box->testAttribute(Qt::WA_QuitOnClose));
    // No frame from the window system: the box's own title strip over the
    // client area of 497 x 367, the whole of one fixed size.
    const Qt::WindowFlags flags = box->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const int strip = TitleStrip::kHeight;
    QCOMPARE(box->titleStrip->geometry(), QRect(0, 0, 497, strip));
    QCOMPARE(box->cmdOK->parentWidget()->geometry(), QRect(0, strip, 497, 367));
    QCOMPARE(box->size(), QSize(497, 367 + strip));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QCOMPARE(box->frameGeometry(), box->geometry());

    const struct {
        const char *name;
        QRect rect;
    } places[] = {
        {"cmdOK", QRect(408, 320, 84, 31)},   {"picIcon", QRect(8, 16, 187, 241)},
        {"Label3", QRect(208, 344, 185, 17)}, {"Label2", QRect(208, 320, 185, 17)},
        {"lblTitle", QRect(200, 0, 291, 31)}, {"Label9", QRect(192, 32, 305, 25)},
        {"Label1", QRect(8, 264, 481, 48)},
    };
    for (const auto &p : places) {
        auto *w = box->findChild<QWidget *>(QString::fromLatin1(p.name));
        QVERIFY2(w, p.name);
        QCOMPARE(w->geometry(), p.rect);
    }
    QVERIFY(box->cmdOK->isDefault());
    QCOMPARE(box->picIcon->pixmap().size(), QSize(183, 237));
    QCOMPARE(box->picIcon->contentsRect().size(), QSize(183, 237));
    QCOMPARE(box->picIcon->frameShadow(), QFrame::Sunken);

    for (QLabel *link : {static_cast<QLabel *>(box->Label2), box->Label3}) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(link->cursor().shape(), Qt::UpArrowCursor);
        QVERIFY(link->alignment() & Qt::AlignHCenter);
        QVERIFY(!link->autoFillBackground());
    }
    QCOMPARE(box->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(QFontInfo(box->lblTitle->font()).styleHint(), QFont::Serif);
    QVERIFY(QFontInfo(box->Description->font()).fixedPitch());
    QCOMPARE(box->Label1->frameShape(), QFrame::Box);
    QVERIFY(box->Label1->wordWrap());
    QVERIFY(box->findChild<QWidget *>(QStringLiteral("Line1")));

    // Every text of our own is filled in.
    for (QLabel *l : {box->lblTitle, box->Label9, static_cast<QLabel *>(box->Label2), box->Label3})
        QVERIFY(!l->text().isEmpty());
}

void TestAbout::texts()
{
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QCOMPARE(box->Label1->text(),
             QStringLiteral("Программа переименовывает файлы в последовательность FileName0, "
                            "FileName1, ..."));
    QCOMPARE(box->Description->text(), kPicture);

    const QStringList rows = box->Description->text().split(QStringLiteral("\r\n"));
    QCOMPARE(rows.size(), 15);
    QVERIFY(rows.last().isEmpty());
    for (int i = 0; i < 14; ++i)
        QVERIFY2(rows[i].size() == 39, qPrintable(QString::number(i)));
    QVERIFY(!box->Description->text().contains(QStringLiteral("\n\n")));

    // Fourteen rows of picture and one empty row under them.
    const QFontMetrics fm(box->Description->font());
    QCOMPARE(box->Description->lines().size(), 15);
    QCOMPARE(box->Description->height(), 15 * fm.lineSpacing());
    QCOMPARE(box->Description->width(), fm.horizontalAdvance(rows.first()));
}

void TestAbout::textPictureFitsFreeSpace()
{
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    const QRect d = box->Description->geometry();
    QVERIFY(d.left() >= box->picIcon->geometry().right() + 1);
    QVERIFY(d.right() <= box->width() - 1);
    QVERIFY(d.top() >= box->Label9->geometry().bottom() + 1);
    QVERIFY(d.bottom() < box->Label1->geometry().top());
}

void TestAbout::openRunsLoadSequence()
{
    SlideLog log;
    source_ = std::make_shared<ScriptedSource>(std::deque<double>{1.0, 0.35});
    ScriptedAbout::setRandomSource(source_);

    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(source_->seeds, 1);
    QCOMPARE(source_->draws, 2); // 1.0 gave 10, so it was drawn again
    QCOMPARE(box->slideIndex(), 3);
    const std::array<int, 10> table = {1, 2, 4, 5, 6, 8, 9, 16, 5, 16};
    QCOMPARE(box->animationTable(), table);

    // The slide-in in the drawn direction played from start to end before
    // the opening returned, and the real controls show afterwards.
    QCOMPARE(log.slides.size(), 1);
    QCOMPARE(log.slides[0].flags, 5);
    QCOMPARE(log.slides[0].way, SlideWay::In);
    QCOMPARE(log.slides[0].firstT, 0.0);
    QCOMPARE(log.slides[0].lastT, 1.0);
    QVERIFY(!box->isSliding());
    auto *overlay = box->findChild<SlideOverlay *>();
    QVERIFY(overlay);
    QVERIFY(!overlay->isVisible());
    QVERIFY(box->cmdOK->isVisible());

    // Centred on the screen: half the screen less half the window, as large
    // as it is while loading (the window system adds its frame on showing).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = box->size();
    QCOMPARE(box->frameGeometry().topLeft(), QPoint(screen.width() / 2 - outer.width() / 2,
                                                    screen.height() / 2 - outer.height() / 2));
}

void TestAbout::secondOpenKeepsInstance_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden") << false;
    // The window manager may offer to minimise the box even without the
    // button; opening it again must bring it back into view.
    QTest::newRow("minimised") << true;
}

void TestAbout::secondOpenKeepsInstance()
{
    QFETCH(bool, minimise);
    SlideLog log;
    ScriptedAbout::showInstance();
    QPointer<frmAbout> first = frmAbout::instance();
    first->Label1->setText(QStringLiteral("changed"));
    if (minimise) {
        first->setWindowState(first->windowState() | Qt::WindowMinimized);
        QVERIFY(first->isMinimized());
    } else {
        first->hide();
    }

    ScriptedAbout::showInstance();
    QCOMPARE(frmAbout::instance(), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(!first->isMinimized());
    QCOMPARE(first->Label1->text(), QStringLiteral("changed")); // not loaded again
    QCOMPARE(source_->seeds, 1);
    QCOMPARE(log.slides.size(), 1); // not animated again
}

void TestAbout::closePaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("onAddress"); // the focus on the e-mail address
    QTest::newRow("OK button clicked") << QStringLiteral("ok") << false;
    QTest::newRow("Enter") << QStringLiteral("enter") << false;
    QTest::newRow("Return") << QStringLiteral("return") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
    QTest::newRow("the window system's close") << QStringLiteral("close") << false;
    QTest::newRow("the strip's close box") << QStringLiteral("close box") << false;
    QTest::newRow("the close box, the focus on the address") << QStringLiteral("close box") << true;
    QTest::newRow("Enter on the address") << QStringLiteral("enter") << true;
    QTest::newRow("Return on the address") << QStringLiteral("return") << true;
    QTest::newRow("Escape on the address") << QStringLiteral("escape") << true;
}

void TestAbout::closePaths()
{
    QFETCH(QString, how);
    QFETCH(bool, onAddress);
    SlideLog log;
    QStringList opened;
    ScriptedAbout::setMailOpener([&](const QString &url) { opened.append(url); });
    // Opens with index 1 (right to left), closes with index 6 (up-right).
    source_ = std::make_shared<ScriptedSource>(std::deque<double>{0.15, 0.61});
    ScriptedAbout::setRandomSource(source_);
    ScriptedAbout::showInstance();
    QPointer<frmAbout> box = frmAbout::instance();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QSignalSpy destroyed(box.data(), &QObject::destroyed);
    QWidget *focus = box->cmdOK;
    if (onAddress) {
        focus = box->Label2;
        focus->setFocus(Qt::TabFocusReason);
    }
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    if (how == QLatin1String("ok"))
        QTest::mouseClick(box->cmdOK, Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == QLatin1String("return"))
        QTest::keyClick(focus, Qt::Key_Return);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(focus, Qt::Key_Escape);
    else if (how == QLatin1String("close box"))
        QTest::mouseClick(box->titleStrip->closeBox(), Qt::LeftButton);
    else
        box->close();

    QTRY_VERIFY(box.isNull());
    QCOMPARE(destroyed.size(), 1);
    QCOMPARE(frmAbout::instance(), nullptr);
    QCOMPARE(opened, QStringList()); // no key here opens the mail program
    QCOMPARE(source_->seeds, 1);     // the closing draws without seeding again
    QCOMPARE(source_->draws, 2);
    QCOMPARE(log.slides.size(), 2);
    QCOMPARE(log.slides[0].flags, 2);
    QCOMPARE(log.slides[1].flags, 9);
    QCOMPARE(log.slides[1].way, SlideWay::Out);
    QCOMPARE(log.slides[1].firstT, 0.0);
    QCOMPARE(log.slides[1].lastT, 1.0);
}

namespace {

// The strip as drawn, with the pointer away from its close box.
QImage stripImage(const frmAbout *box)
{
    return box->titleStrip->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns of `area` in which anything but the strip's face is drawn.
QList<int> inkedColumns(const QImage &image, const QRect &area)
{
    QList<int> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != TitleStrip::face().rgb()) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

} // namespace

void TestAbout::titleStripShowsCaptionAndOneCloseBox()
{
    frmAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    TitleStrip *strip = box->titleStrip;
    CloseBox *closeBox = strip->closeBox();
    const QImage shot = stripImage(box);

    // The caption at the left, as wide as the title's letters.
    const QList<int> caption = inkedColumns(shot, strip->captionRect());
    QVERIFY(!caption.isEmpty());
    QFont bold = strip->font();
    bold.setPixelSize(12);
    bold.setBold(true);
    const int advance = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
    QVERIFY2(std::abs(caption.last() - caption.first() + 1 - advance) <= 3,
             qPrintable(QStringLiteral("%1 to %2 for %3")
                            .arg(caption.first())
                            .arg(caption.last())
                            .arg(advance)));
    QVERIFY(caption.first() < 12);

    // Between the caption and the close box, where other buttons would
    // stand, only the strip's face; in the close box one cross.
    const QRect gap(caption.last() + 1, 0, closeBox->x() - caption.last() - 1, strip->height());
    QCOMPARE(inkedColumns(shot, gap), QList<int>());
    QCOMPARE(closeBox->geometry().right(), strip->width() - 1);
    const QList<int> cross = inkedColumns(shot, closeBox->geometry());
    QVERIFY(cross.size() >= 8 && cross.size() <= 14);
    QCOMPARE(cross.last() - cross.first() + 1, cross.size()); // one glyph, not two
    QVERIFY(std::abs((cross.first() + cross.last()) / 2 - closeBox->geometry().center().x()) <= 1);

    // A screen reader hears the strip as the title bar and the close box as
    // a button by its name; the keyboard passes it by, as before.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(strip);
    QCOMPARE(bar->role(), QAccessible::TitleBar);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("About MyApp"));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(closeBox);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Закрыть"));
    QCOMPARE(closeBox->focusPolicy(), Qt::NoFocus);
    QList<QWidget *> tabStops;
    for (QWidget *w = box->cmdOK->nextInFocusChain(); w != box->cmdOK; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            tabStops.append(w);
    }
    QCOMPARE(tabStops, QList<QWidget *>{box->Label2});
}

void TestAbout::titleStripMovesTheBox()
{
    frmAbout::showInstance();
    QPointer<frmAbout> box = frmAbout::instance();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    TitleStrip *strip = box->titleStrip;
    const QPoint start = box->pos();
    const QPoint grip(120, TitleStrip::kHeight / 2);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(strip->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(strip, &e);
    };

    // A click, a click with a tremble below the drag distance and a double
    // click leave the box open where it stands.
    QTest::mouseClick(strip, Qt::LeftButton, {}, grip);
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(1, 0), Qt::LeftButton);
    QVERIFY(!strip->dragging());
    send(QEvent::MouseButtonRelease, grip + QPoint(1, 0), Qt::NoButton);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, grip);
    QVERIFY(!box.isNull());
    QVERIFY(box->isVisible());
    QCOMPARE(box->pos(), start);
    QCOMPARE(box->size(), QSize(497, 367 + TitleStrip::kHeight));

    // A drag moves it with the pointer: by the window system where it can,
    // here (no window manager) by itself.
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    const QPoint pressGlobal = strip->mapToGlobal(grip);
    for (const QPoint step : {QPoint(10, 5), QPoint(40, 25), QPoint(-30, 60)}) {
        // Each movement is told where the pointer is on the screen now.
        QMouseEvent e(QEvent::MouseMove, QPointF(grip + step), QPointF(pressGlobal + step),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &e);
        QVERIFY(strip->dragging());
        QVERIFY(!strip->draggedBySystem());
        QCOMPARE(box->pos(), start + step);
    }
    send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
    QVERIFY(!strip->dragging());
    const QPoint moved = box->pos();
    // Movements after the release are the pointer's alone.
    send(QEvent::MouseMove, grip + QPoint(50, 50), Qt::NoButton);
    QCOMPARE(box->pos(), moved);
    QVERIFY(box->isVisible());
}

void TestAbout::reopenCreatesNewInstance()
{
    SlideLog log;
    ScriptedAbout::showInstance();
    QPointer<frmAbout> first = frmAbout::instance();
    first->Label1->setText(QStringLiteral("changed"));
    closeAndWait();

    ScriptedAbout::showInstance();
    frmAbout *second = frmAbout::instance();
    QVERIFY(second);
    QVERIFY(first.isNull());
    QVERIFY(second->Label1->text().startsWith(QStringLiteral("Программа")));
    QCOMPARE(source_->seeds, 2);
    QCOMPARE(log.slides.size(), 3);
    QCOMPARE(log.slides[2].way, SlideWay::In);
}

void TestAbout::closeWhileSlidingIn()
{
    // A close request (the close box; clicks and keys wait anyway) that comes
    // while the box is still sliding in closes it once, after the slide-in.
    ScriptedAbout::setSlideDuration(200);
    SlideLog log;
    int opensDuringSlide = 0;
    ScriptedAbout::setSlideObserver([&](const frmAbout::SlideStep &s) {
        if (s.way == SlideWay::In && s.t > 0.0 && s.t < 1.0 && frmAbout::instance()) {
            frmAbout::instance()->close();
            frmAbout::instance()->close();
            ScriptedAbout::showInstance();
            ++opensDuringSlide;
        }
    });
    ScriptedAbout::showInstance();
    QPointer<frmAbout> box = frmAbout::instance();
    QVERIFY(box);
    QVERIFY(opensDuringSlide > 0);
    QVERIFY(box->isVisible());
    QTRY_VERIFY(box.isNull());
    QCOMPARE(frmAbout::instance(), nullptr);
    QCOMPARE(source_->seeds, 1);
    QCOMPARE(source_->draws, 2); // one draw in, one out: closed once
}

void TestAbout::mailLink()
{
    QStringList opened;
    ScriptedAbout::setMailOpener([&](const QString &url) { opened.append(url); });
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();

    QTest::mouseClick(box->Label2, Qt::LeftButton);
    QCOMPARE(opened, QStringList{QStringLiteral("mailto:") + box->Label2->text()});

    // The address is passed as it stands, not checked and not encoded.
    box->Label2->setText(QStringLiteral("кто-то @ где-то?subject=a b"));
    QTest::mouseClick(box->Label2, Qt::LeftButton);
    QCOMPARE(opened.last(), QStringLiteral("mailto:кто-то @ где-то?subject=a b"));

    // The web address has no click action.
    QTest::mouseClick(box->Label3, Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    QVERIFY(box->isVisible());
}

namespace {

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette scheme(const QColor &text, const QColor &window, const QColor &base, const QColor &link)
{
    QPalette p(text, window, window.lighter(130), window.darker(130), window.darker(115), text,
               base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Link, link);
    return p;
}

} // namespace

void TestAbout::textsReadInEveryScheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("default") << QApplication::palette();
    QTest::newRow("dark") << scheme(QColor(230, 230, 230), QColor(49, 54, 59), QColor(35, 38, 41),
                                    QColor(41, 128, 185));
    QTest::newRow("high contrast") << scheme(Qt::white, Qt::black, Qt::black, Qt::yellow);
}

void TestAbout::textsReadInEveryScheme()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(box);
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QApplication::setPalette(before);

    // Each text against the colour most of its place shows: the letters'
    // own colour is the one that stands out most from it.
    // The title strip's caption keeps its own colours as well.
    for (QWidget *w :
         std::initializer_list<QWidget *>{box->lblTitle, box->Label9, box->Description, box->Label1,
                                          box->Label2, box->Label3, box->cmdOK, box->titleStrip}) {
        const QRect inBox(w->mapTo(box, QPoint(0, 0)), w->size());
        const QRect place = w == box->cmdOK        ? inBox.adjusted(6, 6, -6, -6)
                            : w == box->titleStrip ? box->titleStrip->captionRect()
                                                   : inBox.adjusted(1, 1, -1, -1);
        QHash<QRgb, int> counts;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                ++counts[shot.pixel(x, y)];
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(background))
                background = it.key();
        }
        double best = 1;
        int letters = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double c = contrast(it.key(), background);
            best = std::max(best, c);
            letters += c > 2 ? it.value() : 0;
        }
        QVERIFY2(best >= 4.5,
                 qPrintable(
                     QStringLiteral("%1 reads at %2:1").arg(w->objectName()).arg(best, 0, 'f', 2)));
        QVERIFY2(letters > 20, qPrintable(w->objectName() + QStringLiteral(" shows no text")));
    }
}

void TestAbout::mailLinkBySpace()
{
    QStringList opened;
    ScriptedAbout::setMailOpener([&](const QString &url) { opened.append(url); });
    ScriptedAbout::showInstance();
    QPointer<frmAbout> box = frmAbout::instance();
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTRY_VERIFY(box->cmdOK->hasFocus());

    // The Tab key goes from the OK button to the address.
    QTest::keyClick(box->cmdOK, Qt::Key_Tab);
    QTRY_VERIFY(box->Label2->hasFocus());
    QTest::keyClick(box->Label2, Qt::Key_Space);
    QCOMPARE(opened, QStringList{QStringLiteral("mailto:") + box->Label2->text()});
    QVERIFY(box->isVisible());
    // A held key opens it once.
    QTest::simulateEvent(box->Label2, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
    QCOMPARE(opened.size(), 1);
    // Space with a modifier is no click.
    QTest::keyClick(box->Label2, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(opened.size(), 1);

    // On the OK button Space presses the button.
    QTest::keyClick(box->Label2, Qt::Key_Tab);
    QTRY_VERIFY(box->cmdOK->hasFocus());
    QTest::keyClick(box->cmdOK, Qt::Key_Space);
    QTRY_VERIFY(box.isNull());
    QCOMPARE(opened.size(), 1);
}

void TestAbout::addressShowsFocusMark()
{
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(QTest::qWaitForWindowActive(box));
    ClickableLabel *address = box->Label2;
    const QRect mark = address->focusMarkRect();
    const QRect text = address->fontMetrics().boundingRect(
        address->contentsRect(), int(address->alignment()), address->text());
    // Beside the text, not over it, and inside the label.
    QVERIFY(mark.left() < text.left() && mark.right() > text.right());
    QVERIFY(address->rect().contains(mark));
    // Dots of the text's colour on the mark's outline.
    const auto markPixels = [&] {
        const QImage shot = address->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ink = address->palette().color(address->foregroundRole()).rgb();
        int n = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            n += (shot.pixel(mark.left(), y) == ink) + (shot.pixel(mark.right(), y) == ink);
        for (int x = mark.left() + 1; x < mark.right(); ++x)
            n += (shot.pixel(x, mark.top()) == ink) + (shot.pixel(x, mark.bottom()) == ink);
        return n;
    };
    const int outline = 2 * (mark.width() + mark.height());
    QVERIFY(box->cmdOK->hasFocus());
    QCOMPARE(markPixels(), 0);
    address->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(address->hasFocus());
    QVERIFY2(markPixels() >= outline / 10, qPrintable(QString::number(markPixels())));
    box->cmdOK->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->cmdOK->hasFocus());
    QCOMPARE(markPixels(), 0);
}

void TestAbout::mailAddressCanBeCopied()
{
    QStringList opened;
    ScriptedAbout::setMailOpener([&](const QString &url) { opened.append(url); });
    ScriptedAbout::showInstance();
    frmAbout *box = frmAbout::instance();
    QVERIFY(QTest::qWaitForWindowActive(box));
    const QString address = box->Label2->text();

    // With the keyboard: select it all and copy.
    box->Label2->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->Label2->hasFocus());
    QTest::keyClick(box->Label2, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->Label2->selectedText(), address);
    QApplication::clipboard()->clear();
    QTest::keyClick(box->Label2, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), address);
    QVERIFY(box->isVisible());

    // With the mouse: a drag across it selects and opens no mail program.
    const int y = box->Label2->height() / 2;
    QTest::mousePress(box->Label2, Qt::LeftButton, {}, QPoint(1, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(box->Label2->width() - 2, y),
                     box->Label2->mapToGlobal(QPointF(box->Label2->width() - 2, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->Label2, &move);
    QTest::mouseRelease(box->Label2, Qt::LeftButton, {}, QPoint(box->Label2->width() - 2, y));
    QVERIFY(box->Label2->hasSelectedText());
    QVERIFY(opened.isEmpty());
    // A plain click still opens it.
    QTest::mouseClick(box->Label2, Qt::LeftButton);
    QCOMPARE(opened, QStringList{QStringLiteral("mailto:") + address});

    // The box's texts are shown as written, never read as markup.
    for (QLabel *l : box->findChildren<QLabel *>()) {
        if (l != box->picIcon)
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }
}

void TestAbout::realDurationBlocksUntilShown()
{
    ScriptedAbout::setSlideDuration(-1);
    QCOMPARE(ScriptedAbout::slideDuration(), 1000);
    SlideLog log;
    ScriptedAbout::showInstance();
    // The opening returned only once the slide had reached its end.
    QCOMPARE(log.slides.size(), 1);
    QCOMPARE(log.slides[0].lastT, 1.0);
    QVERIFY(log.slides[0].frames > 2);
    ScriptedAbout::setSlideDuration(0);
}

void TestAbout::keepsProgramRunningAfterMainWindow()
{
    // Runs the application's own event loop: it ends when the last window
    // closes, so the order of events shows what kept the program running.
    QStringList events;
    auto *main = new QWidget;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    const QMetaObject::Connection last =
        connect(qApp, &QGuiApplication::lastWindowClosed, this,
                [&] { events << QStringLiteral("last window closed"); });
    QTimer::singleShot(0, this, [&] {
        ScriptedAbout::showInstance();
        main->close();
        events << QStringLiteral("main window closed");
        QTimer::singleShot(100, this, [&] {
            if (frmAbout::instance() && frmAbout::instance()->isVisible())
                events << QStringLiteral("about box still open");
            frmAbout::instance()->close();
        });
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    guard.start(20000);

    QCOMPARE(QCoreApplication::exec(), 0);
    disconnect(last);
    QCOMPARE(events, (QStringList{QStringLiteral("main window closed"),
                                  QStringLiteral("about box still open"),
                                  QStringLiteral("last window closed")}));
    QCOMPARE(frmAbout::instance(), nullptr);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
