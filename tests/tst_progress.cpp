// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The progress display shared by the rename job and the measurement, and the
// extension of a file name.
#include "core/app/percent_text.h"
#include "core/rename/extension.h"
#include "ui/progress/progress_bar.h"
#include "ui/progress/progress_display.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

using namespace tarsiko;

namespace {

// Empty when the two pictures are alike to the eye: the same size, and no
// channel of any pixel more than one level apart; otherwise the first pixel
// that differs.
QString lookDifference(const QImage &shown, const QImage &wanted)
{
    if (shown.size() != wanted.size())
        return QStringLiteral("size %1x%2, not %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(wanted.width())
            .arg(wanted.height());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = wanted.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                std::abs(qBlue(a) - qBlue(b)) > 1 || std::abs(qAlpha(a) - qAlpha(b)) > 1)
                return QStringLiteral("pixel %1,%2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(a, 8, 16, QLatin1Char('0'))
                    .arg(b, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void percent_data();
    void percent();
    void showSetsTheThreeControls();
    void zeroMaximumKeepsTheBarsMaximum();
    void largeMaximum();
    void percentLineRewrittenAfterSummary();
    void paintsWithoutTheEventLoop();
    void firstPaintOneIntervalAfterTheStart();
    void everyControlOnScreenAfterAPaint_data();
    void everyControlOnScreenAfterAPaint();
    void valueExactAfterEveryStep();
    void barLooksLikeTheStylesBar_data();
    void barLooksLikeTheStylesBar();
    void emptyBarFollowsItsLook();
    void steppedBarLooksLikeAFreshOne_data();
    void steppedBarLooksLikeAFreshOne();
    void barIsAnnouncedWithItsValue();
    void percentLineOnScreenAsPaintedWhole_data();
    void percentLineOnScreenAsPaintedWhole();
    void extension_data();
    void extension();

private:
    // Shows the window and waits until it is on the screen and painted.
    bool shown();
    // What the screen shows of the window now, without painting anything.
    QImage screen() const;
    // Empty when the screen shows the window as painting it whole anew
    // does; otherwise the first difference.
    QString differenceFromWhole();

    QWidget *window_ = nullptr;
    ProgressBar *bar_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *percent_ = nullptr;
};

void TestProgress::init()
{
    window_ = new QWidget;
    window_->resize(300, 100);
    bar_ = new ProgressBar(window_);
    bar_->setGeometry(10, 10, 200, 16);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    status_ = new QLabel(window_);
    status_->setGeometry(10, 30, 280, 20);
    percent_ = new QLabel(window_);
    percent_->setGeometry(10, 60, 280, 20);
}

bool TestProgress::shown()
{
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_))
        return false;
    QCoreApplication::processEvents();
    return true;
}

QImage TestProgress::screen() const
{
    return window_->screen()->grabWindow(window_->winId()).toImage();
}

QString TestProgress::differenceFromWhole()
{
    const QImage before = screen();
    window_->repaint();
    return lookDifference(before, screen());
}

void TestProgress::cleanup()
{
    delete window_;
    window_ = nullptr;
}

void TestProgress::percent_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<long long>("percent");

    QTest::newRow("1 of 8: 12.5 goes down to even") << 1.0 << 8.0 << 12LL;
    QTest::newRow("3 of 8: 37.5 goes up to even") << 3.0 << 8.0 << 38LL;
    QTest::newRow("1 of 3") << 1.0 << 3.0 << 33LL;
    QTest::newRow("2 of 3 rounds up") << 2.0 << 3.0 << 67LL;
    QTest::newRow("0 of 0 counts the maximum as 1") << 0.0 << 0.0 << 0LL;
    QTest::newRow("position at maximum") << 7.0 << 7.0 << 100LL;
    QTest::newRow("beyond 16 bits") << 99999.0 << 199998.0 << 50LL;
}

void TestProgress::percent()
{
    QFETCH(double, position);
    QFETCH(double, maximum);
    QFETCH(long long, percent);
    QCOMPARE(progressPercent(position, maximum), percent);
}

void TestProgress::showSetsTheThreeControls()
{
    ProgressDisplay display(bar_, status_, percent_);
    display.show(3, 8, QStringLiteral("Переименование"));
    QCOMPARE(bar_->maximum(), 8);
    QCOMPARE(bar_->value(), 3);
    QCOMPARE(status_->text(), QStringLiteral("Переименование"));
    QCOMPARE(percent_->text(), QStringLiteral("38% готово"));

    display.show(8, 8, QStringLiteral("Переименование"));
    QCOMPARE(bar_->value(), bar_->maximum());
    QCOMPARE(percent_->text(), QStringLiteral("100% готово"));
}

void TestProgress::zeroMaximumKeepsTheBarsMaximum()
{
    ProgressDisplay display(bar_, status_, percent_);
    display.show(10, 50, QStringLiteral("измерение размера файлов"));
    display.show(0, 0, QStringLiteral("измерение размера файлов"));
    QCOMPARE(bar_->maximum(), 50);
    QCOMPARE(bar_->value(), 0);
    QCOMPARE(percent_->text(), QStringLiteral("0% готово"));
}

void TestProgress::largeMaximum()
{
    ProgressDisplay display(bar_, status_, percent_);
    display.show(150000, 200000, QStringLiteral("Переименование"));
    QCOMPARE(bar_->maximum(), 200000);
    QCOMPARE(bar_->value(), 150000);
    QCOMPARE(percent_->text(), QStringLiteral("75% готово"));
    // Beyond what the bar can count, it stands full rather than failing.
    display.show(5e9, 5e9, QStringLiteral("Переименование"));
    QCOMPARE(bar_->value(), bar_->maximum());
    QCOMPARE(percent_->text(), QStringLiteral("100% готово"));
}

void TestProgress::percentLineRewrittenAfterSummary()
{
    // Between two jobs the same label shows the summary line; the next job's
    // first step must replace it even though its percentage did not change.
    ProgressDisplay display(bar_, status_, percent_);
    display.show(0, 4, QStringLiteral("Переименование"));
    percent_->setText(QStringLiteral("5 файл(-ов) *.txt"));
    status_->setText(QStringLiteral("Готово"));
    display.show(0, 4, QStringLiteral("Переименование"));
    QCOMPARE(percent_->text(), QStringLiteral("0% готово"));
    QCOMPARE(status_->text(), QStringLiteral("Переименование"));
}

void TestProgress::paintsWithoutTheEventLoop()
{
    QVERIFY(shown());
    ProgressDisplay display(bar_, status_, percent_);
    // The first change is on the screen at once, inside the call.
    display.show(1, 8, QStringLiteral("Переименование"));
    QCOMPARE(differenceFromWhole(), QString());
    // A new value within the paint interval is taken but waits for the
    // paint; the end of the work paints it.
    const QImage before = screen();
    display.show(2, 8, QStringLiteral("Переименование"));
    QCOMPARE(percent_->text(), QStringLiteral("25% готово"));
    QCOMPARE(bar_->value(), 2);
    QVERIFY(screen() == before);
    display.flush();
    QVERIFY(screen() != before);
    QCOMPARE(differenceFromWhole(), QString());
}

void TestProgress::firstPaintOneIntervalAfterTheStart()
{
    QVERIFY(shown());
    const QImage before = screen();
    // Work that has just begun paints nothing yet: a short job is painted
    // once, at its end.
    ProgressDisplay display(bar_, status_, percent_);
    QElapsedTimer sinceBegin; // started first: never behind the display's own clock
    sinceBegin.start();
    display.begin();
    display.show(1, 8, QStringLiteral("Переименование"));
    QCOMPARE(percent_->text(), QStringLiteral("12% готово")); // taken at once all the same
    if (sinceBegin.elapsed() < 32) // a very slow machine may be past the interval already
        QVERIFY(screen() == before);
    // The same step, shown again and again, is on the screen as soon as the
    // interval has passed, and not before. (No events are handled meanwhile,
    // so whatever reached the screen is the display's own paint.)
    bool painted = false;
    while (!painted && sinceBegin.elapsed() < 10000) {
        display.show(1, 8, QStringLiteral("Переименование"));
        painted = screen() != before;
    }
    QVERIFY(painted);
    QVERIFY(sinceBegin.elapsed() >= 32);
    QCOMPARE(differenceFromWhole(), QString());

    // A first step that comes later than the interval is painted at once.
    QElapsedTimer later;
    display.begin();
    later.start(); // started after: never ahead of the display's own clock
    while (later.elapsed() < 33) {
    }
    const QImage again = screen();
    display.show(2, 8, QStringLiteral("Переименование"));
    QVERIFY(screen() != again);
    QCOMPARE(differenceFromWhole(), QString());
}

void TestProgress::everyControlOnScreenAfterAPaint_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("position");

    QTest::newRow("fewer steps than pixels") << 100.0 << 30.0;
    QTest::newRow("more steps than pixels") << 100000.0 << 50000.0;
}

// One paint shows all three controls as they now stand, and a change of the
// caption alone reaches the screen too.
void TestProgress::everyControlOnScreenAfterAPaint()
{
    QFETCH(double, maximum);
    QFETCH(double, position);
    QVERIFY(shown());
    ProgressDisplay display(bar_, status_, percent_);
    display.show(position, maximum, QStringLiteral("Переименование"));
    QCOMPARE(bar_->value(), int(position));
    QCOMPARE(bar_->maximum(), int(maximum));
    QCOMPARE(status_->text(), QStringLiteral("Переименование"));
    QCOMPARE(differenceFromWhole(), QString());

    const QImage before = screen();
    display.show(position, maximum, QStringLiteral("измерение размера файлов"));
    display.flush();
    const QRect status = status_->geometry();
    QVERIFY(screen().copy(status) != before.copy(status));
    QCOMPARE(differenceFromWhole(), QString());
}

void TestProgress::valueExactAfterEveryStep()
{
    QVERIFY(shown());
    ProgressDisplay display(bar_, status_, percent_);
    // Far more steps than pixels, far faster than the paint interval: every
    // step is the bar's value at once, and the end shows the last.
    const int last = 5000;
    for (int i = 0; i <= last; ++i) {
        display.show(i, 100000, QStringLiteral("Переименование"));
        if (bar_->value() != i)
            QFAIL(
                qPrintable(QStringLiteral("step %1: the bar holds %2").arg(i).arg(bar_->value())));
    }
    QCOMPARE(bar_->maximum(), 100000);
    QCOMPARE(percent_->text(), QStringLiteral("5% готово"));
    display.flush();
    QCOMPARE(differenceFromWhole(), QString());
}

void TestProgress::barLooksLikeTheStylesBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    // The bar is painted in strips; the window's bar is 586 pixels wide, and
    // the odd widths end in a narrow strip.
    QTest::newRow("empty") << 200 << 0;
    QTest::newRow("a third") << 200 << 33;
    QTest::newRow("full") << 200 << 100;
    QTest::newRow("window's width, a third") << 586 << 33;
    QTest::newRow("window's width, full") << 586 << 100;
    QTest::newRow("one strip and a pixel, half") << 65 << 50;
    QTest::newRow("narrower than a strip, half") << 40 << 50;
}

void TestProgress::barLooksLikeTheStylesBar()
{
    QFETCH(int, width);
    QFETCH(int, value);
    window_->resize(width + 20, 100);
    QProgressBar plain(window_);
    plain.setGeometry(10, 40, width, 16);
    plain.setTextVisible(false);
    plain.setRange(0, 100);
    plain.setValue(value);
    bar_->setGeometry(10, 10, width, 16);
    bar_->setValue(value);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    const QString difference = lookDifference(bar_->grab().toImage(), plain.grab().toImage());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestProgress::emptyBarFollowsItsLook()
{
    // The empty bar's picture is kept between paints; whatever it depends on
    // changes it.
    QProgressBar plain(window_);
    plain.setTextVisible(false);
    plain.setRange(0, 100);
    plain.setValue(0);
    plain.setGeometry(10, 40, 200, 16);
    QVERIFY(shown());
    QImage before = bar_->grab().toImage();
    const auto check = [&](const char *what) {
        const QImage now = bar_->grab().toImage();
        const QString difference = lookDifference(now, plain.grab().toImage());
        if (!difference.isEmpty())
            return QStringLiteral("%1: %2").arg(QLatin1String(what), difference);
        if (now == before)
            return QStringLiteral("%1: the bar looks as before").arg(QLatin1String(what));
        before = now;
        return QString();
    };

    QPalette palette = window_->palette();
    palette.setColor(QPalette::Base, QColor(250, 230, 120));
    palette.setColor(QPalette::Window, QColor(40, 60, 90));
    bar_->setPalette(palette);
    plain.setPalette(palette);
    QString failure = check("another palette");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    bar_->resize(120, 24);
    plain.resize(120, 24);
    failure = check("another size");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QStyle *other = QStyleFactory::create(QStringLiteral("Windows"));
    QVERIFY(other);
    other->setParent(window_); // outlives both bars
    bar_->setStyle(other);
    plain.setStyle(other);
    failure = check("another style");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Full and back to empty: the picture kept is the empty one.
    bar_->setValue(100);
    bar_->setValue(0);
    QVERIFY(bar_->grab().toImage() == before);
}

void TestProgress::steppedBarLooksLikeAFreshOne_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::newRow("fusion") << "Fusion";
    QTest::newRow("windows") << "Windows";
}

// A bar stepped along, painted at once as during a job and now and then by
// the event loop, shows on the screen what a bar painted once at its last
// value shows.
void TestProgress::steppedBarLooksLikeAFreshOne()
{
    QFETCH(QString, styleName);
    QStyle *style = QStyleFactory::create(styleName);
    QVERIFY(style);
    style->setParent(window_); // outlives the bars
    auto *fresh = new ProgressBar(window_);
    fresh->setGeometry(10, 40, 200, 16);
    for (ProgressBar *b : {bar_, fresh}) {
        b->setStyle(style);
        b->setRange(0, 1000);
    }
    bar_->setValue(10);
    QVERIFY(shown());
    for (int v = 10; v <= 990; v += 35) {
        bar_->setValue(v);
        if (v % 2)
            QCoreApplication::processEvents();
        else
            bar_->repaint();
    }
    bar_->setValue(990);
    QCoreApplication::processEvents();
    fresh->setValue(990);
    QCoreApplication::processEvents();
    const QImage shot = screen();
    QCOMPARE(shot.copy(bar_->geometry()), shot.copy(fresh->geometry()));
}

void TestProgress::barIsAnnouncedWithItsValue()
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar_);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    bar_->setValue(42);
    QAccessibleValueInterface *value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 42);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("42"));
}

void TestProgress::percentLineOnScreenAsPaintedWhole_data()
{
    QTest::addColumn<QString>("before"); // the summary line, between two jobs
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second"); // of 8

    const QString summary = QStringLiteral("100 файл(-ов) *.txt");
    QTest::newRow("one percentage after another") << summary << 1.0 << 3.0;
    QTest::newRow("two digits to three") << summary << 7.0 << 8.0;
    QTest::newRow("three digits to one: the display used again") << summary << 8.0 << 0.0;
    QTest::newRow("after a summary over two lines")
        << QStringLiteral("2 345 678 файл(-ов) *.jpeg, *.jpg, *.png, *.tiff, *.gif, *.bmp") << 1.0
        << 3.0;
}

// What is on the screen is what painting the whole window anew shows: no
// stroke of the old text or of the new is left out, nor the control that the
// line's edge lies under.
void TestProgress::percentLineOnScreenAsPaintedWhole()
{
    QFETCH(QString, before);
    QFETCH(double, first);
    QFETCH(double, second);
    // As in the main window: a centred, wrapping line whose bottom edge lies
    // under a framed control raised over it, which the window shows through.
    percent_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    percent_->setWordWrap(true);
    percent_->setGeometry(10, 60, 140, percent_->fontMetrics().height() + 6);
    auto *below = new QFrame(window_);
    below->setFrameShape(QFrame::StyledPanel);
    below->setGeometry(0, percent_->geometry().bottom() - 1, 300, 22);
    below->raise();
    percent_->setText(before);
    QVERIFY(shown());

    ProgressDisplay display(bar_, status_, percent_);
    display.show(first, 8, QStringLiteral("Переименование"));
    display.flush();
    QCOMPARE(percent_->text(), percentText(progressPercent(first, 8)));
    QCOMPARE(differenceFromWhole(), QString());

    display.show(second, 8, QStringLiteral("Переименование"));
    display.flush();
    QCOMPARE(percent_->text(), percentText(progressPercent(second, 8)));
    QCOMPARE(differenceFromWhole(), QString());
}

void TestProgress::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");

    QTest::newRow("plain") << "photo.jpg"
                           << ".jpg";
    QTest::newRow("two dots: the last one counts") << "archive.tar.gz"
                                                   << ".gz";
    QTest::newRow("only a leading dot: the whole name") << ".profile"
                                                        << ".profile";
    QTest::newRow("ending in a dot: the dot alone") << "notes."
                                                    << ".";
    QTest::newRow("no dot at all: empty") << "README"
                                          << "";
    QTest::newRow("Cyrillic name") << "фото.ЖПГ"
                                   << ".ЖПГ";
}

void TestProgress::extension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(extensionOf(name), extension);
    QCOMPARE(extensionOf(QByteArrayView(name.toUtf8())), QByteArrayView(extension.toUtf8()));
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
