// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// How the window's outline reaches the screen on each platform, what the
// window paints on a translucent background, and which platforms let the
// window know its position.

#include "app/form1.h"
#include "app/window_place.h"
#include "browse/file_list.h"
#include "chrome/window_surface.h"

#include "xdg_home.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace tarsiko;

Q_DECLARE_METATYPE(tarsiko::OutlineSurface)

class TestWindowSurface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void surfaceForPlatform_data();
    void surfaceForPlatform();
    void globalPositions_data();
    void globalPositions();
    void translucentWindowPaintsOnlyItsOutline();
    void shapedWindowKeepsOpaqueBackground();
};

void TestWindowSurface::surfaceForPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<OutlineSurface>("expected");
    const auto T = OutlineSurface::Translucent, S = OutlineSurface::ShapeMask;
    QTest::newRow("wayland") << "wayland" << false << T;
    QTest::newRow("wayland with EGL") << "wayland-egl" << false << T;
    QTest::newRow("X11 with a compositing manager") << "xcb" << true << T;
    QTest::newRow("X11 without one keeps the shape") << "xcb" << false << S;
    QTest::newRow("offscreen") << "offscreen" << true << S;
    QTest::newRow("a name that only contains wayland") << "xwayland-ish" << false << S;
}

void TestWindowSurface::surfaceForPlatform()
{
    QFETCH(QString, platform);
    QFETCH(bool, compositor);
    QFETCH(OutlineSurface, expected);
    QCOMPARE(outlineSurfaceFor(platform, compositor), expected);
}

void TestWindowSurface::globalPositions_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11") << "xcb" << true;
    QTest::newRow("offscreen") << "offscreen" << true;
    QTest::newRow("wayland") << "wayland" << false;
    QTest::newRow("wayland with EGL") << "wayland-egl" << false;
}

void TestWindowSurface::globalPositions()
{
    QFETCH(QString, platform);
    QFETCH(bool, expected);
    QCOMPARE(platformHasGlobalPositions(platform), expected);
}

namespace {

// Places in window coordinates, as the screen scripts use them: outside the
// outline, inside it on the window's own surface, and on the frame.
const QPoint kOutside[] = {{222, 150}, {2, 2}, {600, 2}, {2, 339}, {600, 339}, {452, 20}};
const QPoint kBackground(7, 150);
const QPoint kFrame[] = {{5, 150}, {6, 150}};

std::unique_ptr<Form1> loadedForm(bool translucent)
{
    auto form = std::make_unique<Form1>();
    form->setTranslucentOutline(translucent);
    form->Form_Load();
    return form;
}

} // namespace

void TestWindowSurface::translucentWindowPaintsOnlyItsOutline()
{
    XdgHome home;
    QVERIFY(home.isValid());
    auto form = loadedForm(true);
    QVERIFY(form->translucentOutline());
    QVERIFY(form->testAttribute(Qt::WA_TranslucentBackground));
    // The outline is still the input region.
    QCOMPARE(form->mask(), form->outline());

    // A summary line long enough to wrap far down: its text must not show
    // where the outline is cut away.
    form->Label3->setText(QString(400, QLatin1Char('W')));
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint p : kOutside)
        QVERIFY2(qAlpha(shot.pixel(p)) == 0, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    // Nothing at all is painted outside the outline...
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!form->outline().contains(QPoint(x, y)) && qAlpha(shot.pixel(x, y)) != 0)
                QFAIL(qPrintable(QStringLiteral("painted outside at (%1, %2)").arg(x).arg(y)));
        }
    }
    // ...and inside it the window is opaque, in its own colour, with its frame.
    QCOMPARE(shot.pixelColor(kBackground), form->palette().window().color());
    for (const QPoint p : kFrame)
        QCOMPARE(shot.pixelColor(p), QColor(0, 0, 255));
    QCOMPARE(qAlpha(shot.pixel(form->File1->geometry().center())), 255);
}

void TestWindowSurface::shapedWindowKeepsOpaqueBackground()
{
    XdgHome home;
    QVERIFY(home.isValid());
    auto form = loadedForm(false);
    QVERIFY(!form->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(form->mask(), form->outline());
    // The shape alone cuts the window; its pixels stay a plain opaque
    // rectangle, as an X server without a compositor expects.
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(shot.pixel(kOutside[0])), 255);
    QCOMPARE(shot.pixelColor(kBackground), form->palette().window().color());
}

QTEST_MAIN(TestWindowSurface)
#include "tst_window_surface.moc"
