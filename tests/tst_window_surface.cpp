// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// How the window's outline reaches the screen on each platform, what the
// window paints on a translucent background, which platforms let the window
// know its position, and how its size hints make room for one pixel more.

#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"
#include "ui/platform/shadow_hints.h"
#include "ui/platform/window_place.h"
#include "ui/platform/window_surface.h"

#include "temp_folder.h"
#include "xdg_home.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    void focusMarkLeavesTextAlone_data();
    void focusMarkLeavesTextAlone();
    void sizeHintsWidened_data();
    void sizeHintsWidened();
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
        QVERIFY2(qAlpha(shot.pixel(p)) == 0,
                 qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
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

void TestWindowSurface::focusMarkLeavesTextAlone_data()
{
    QTest::addColumn<QString>("control");
    // The thirteen controls that take the focus, in tab order.
    for (const char *name : {"File1", "Drive1", "Dir1", "Text1", "Text2", "Command3", "Command4",
                             "Command2", "Check1", "Check2", "Command1", "Command5", "Check4"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

namespace {

// Dark pixels: the letters (and a picture's lines) on the light surfaces the
// controls are drawn on; not the window's blue frame, painted over them.
bool ink(QRgb c)
{
    return qGray(c) < 110 && c != qRgb(0, 0, 255);
}

} // namespace

void TestWindowSurface::focusMarkLeavesTextAlone()
{
    QFETCH(QString, control);
    XdgHome home;
    QVERIFY(home.isValid());
    TempFolder folder;
    // Descenders, underscores and a name as wide as the list.
    for (const QByteArray name : {"g_y_j.txt", "Qqpy.txt", "______________________________.txt"})
        QVERIFY(folder.create(name));
    QVERIFY(folder.createFolder("gjpqy_"));
    auto form = loadedForm(false);
    QVERIFY(form->folder().setPath(folder.pathText().toUtf8()));
    form->Text1->setText(QStringLiteral("txt"));
    form->Text2->setText(QStringLiteral("g_y_"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    auto *target = form->findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(target);
    // Away from the control: the exit button, or the rename button for it.
    QWidget *elsewhere =
        target == form->Command3 ? static_cast<QWidget *>(form->Command2) : form->Command3;
    const QRect around = target->geometry().adjusted(-3, -3, 3, 3);
    const auto shot = [&] {
        QCoreApplication::processEvents();
        return form->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    };
    elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), elsewhere);
    const QImage without = shot();
    target->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    const QImage with = shot();

    // A box's own text cursor is drawn by the box, over or beside a letter.
    QRect cursor = QApplication::focusWidget()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (!cursor.isNull())
        cursor =
            QRect(QApplication::focusWidget()->mapTo(form.get(), cursor.topLeft()), cursor.size())
                .adjusted(-1, -1, 1, 1)
                .translated(-around.topLeft());
    const QRect inside = target->geometry().translated(-around.topLeft());
    int letters = 0, changed = 0;
    for (int y = 0; y < without.height(); ++y) {
        for (int x = 0; x < without.width(); ++x) {
            const QRgb before = without.pixel(x, y), after = with.pixel(x, y);
            changed += before != after;
            if (!inside.contains(x, y) || !ink(before) || cursor.contains(x, y))
                continue;
            ++letters;
            if (after != before)
                QFAIL(
                    qPrintable(QStringLiteral("the letter pixel at (%1, %2) of the control changed")
                                   .arg(x - inside.x())
                                   .arg(y - inside.y())));
        }
    }
    QVERIFY2(letters > 0, "the control shows no letters to compare");
    QVERIFY2(changed > 0, "the focus does not show");
}

namespace {

// WM_NORMAL_HINTS: flags, x, y, width, height, minimum and maximum width and
// height, size steps, aspects, base size, gravity.
QList<quint32> sizeHints(quint32 flags, quint32 minW, quint32 minH, quint32 maxW, quint32 maxH)
{
    return {flags, 0, 0, 0, 0, minW, minH, maxW, maxH, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

constexpr quint32 kMin = 1u << 4, kMax = 1u << 5, kUserPos = 1u << 0;

} // namespace

void TestWindowSurface::sizeHintsWidened_data()
{
    QTest::addColumn<QList<quint32>>("hints");
    QTest::addColumn<quint32>("width");
    QTest::addColumn<QList<quint32>>("expected");
    const quint32 both = kUserPos | kMin | kMax;
    QTest::newRow("fixed size: the maximum width alone grows")
        << sizeHints(both, 602, 341, 602, 341) << 603u << sizeHints(both, 602, 341, 603, 341);
    QTest::newRow("fixed size, narrower: the minimum width alone shrinks")
        << sizeHints(both, 602, 341, 602, 341) << 601u << sizeHints(both, 601, 341, 602, 341);
    QTest::newRow("room enough already")
        << sizeHints(both, 100, 100, 900, 700) << 603u << sizeHints(both, 100, 100, 900, 700);
    QTest::newRow("sizes without their flags are not limits")
        << sizeHints(kUserPos, 602, 341, 602, 341) << 603u
        << sizeHints(kUserPos, 602, 341, 602, 341);
    QTest::newRow("a minimum alone")
        << sizeHints(kMin, 602, 341, 0, 0) << 603u << sizeHints(kMin, 602, 341, 0, 0);
    QTest::newRow("hints too short for the maximum")
        << QList<quint32>{kMax, 0, 0, 0, 0, 602, 341} << 603u
        << QList<quint32>{kMax, 0, 0, 0, 0, 602, 341};
    QTest::newRow("no hints") << QList<quint32>{} << 603u << QList<quint32>{};
}

void TestWindowSurface::sizeHintsWidened()
{
    QFETCH(QList<quint32>, hints);
    QFETCH(quint32, width);
    QFETCH(QList<quint32>, expected);
    QCOMPARE(sizeHintsAllowingWidth(hints, width), expected);
}

QTEST_MAIN(TestWindowSurface)
#include "tst_window_surface.moc"
