// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The window's outline: the rectangles round the controls, the rounded
// rectangle regions they become, their union and the frame along its inside.

#include "core/app/design.h"
#include "core/chrome/window_outline.h"

#include <QTest>

#include <cstring>

using namespace tarsiko;

Q_DECLARE_METATYPE(tarsiko::RoundRect)

namespace {

TwipsRect designRect(const char *name)
{
    const design::Control &c = design::mainWindowControl(name);
    return TwipsRect{double(c.left), double(c.top), double(c.width), double(c.height)};
}

const OutlinePiece &piece(const char *name)
{
    for (const OutlinePiece &p : outlinePieces()) {
        if (std::strcmp(p.name, name) == 0)
            return p;
    }
    qFatal("no outline piece %s", name);
}

// The outline of the window as designed.
QRegion designOutline(double twipsPerPixel)
{
    return windowOutline([](const char *name) { return std::optional(designRect(name)); },
                         PixelDensity{twipsPerPixel, twipsPerPixel});
}

QRect edges(const RoundRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

} // namespace

class TestOutline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rectangles_data();
    void rectangles();
    void labelBottomIsStretched();
    void roundRectEdges();
    void roundRectCorners();
    void roundRectIsSymmetric_data();
    void roundRectIsSymmetric();
    void outlinePoints_data();
    void outlinePoints();
    void missingControls();
    void frameOfRectangle_data();
    void frameOfRectangle();
    void frameAlongOutline_data();
    void frameAlongOutline();
};

void TestOutline::rectangles_data()
{
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QRect>("expected"); // left, top, right, bottom as corners

    const auto row = [](double tpp, const char *name, int l, int t, int r, int b) {
        QTest::addRow("%s at %g", name, tpp)
            << tpp << QString::fromLatin1(name) << QRect(QPoint(l, t), QPoint(r, b));
    };
    row(15, "ProgressBar1", 5, 316, 598, 342);
    row(15, "Dir1", 5, 43, 221, 311);
    row(15, "File1", 225, 40, 449, 313);
    row(15, "Check1", 461, 277, 597, 309);
    row(15, "Check2", 461, 245, 597, 269);
    row(15, "Check4", 461, 205, 597, 237);
    row(15, "Drive1", 5, 5, 157, 33);
    row(15, "Command5", 160, 8, 186, 30);
    row(15, "Command1", 192, 8, 218, 30);
    row(15, "cap", 228, 0, 445, 58);
    row(15, "Label1", 460, 6, 535, 28);
    row(15, "Text1", 532, 6, 598, 34);
    row(15, "Label2", 460, 36, 562, 70);
    row(15, "Text2", 460, 52, 598, 80);
    row(15, "Command2", 464, 88, 594, 114);
    row(15, "Command4", 464, 128, 594, 154);
    row(15, "Command3", 464, 168, 594, 194);
    // 54.5 rounds to the even 54.
    row(12, "Dir1", 7, 54, 275, 388);
    // 746.5 and 426.5 round to the even 746 and 426.
    row(12, "ProgressBar1", 7, 396, 746, 426);
    // 8.5 rounds to 8, 667.5 to 668.
    row(12, "Label1", 576, 8, 668, 34);
    row(12, "cap", 285, 0, 557, 92);
}

void TestOutline::rectangles()
{
    QFETCH(double, twipsPerPixel);
    QFETCH(QString, piece);
    QFETCH(QRect, expected);
    const OutlinePiece &p = ::piece(piece.toLatin1().constData());
    const RoundRect r =
        outlineRect(p, designRect(p.control), PixelDensity{twipsPerPixel, twipsPerPixel});
    QCOMPARE(edges(r), expected);
}

void TestOutline::labelBottomIsStretched()
{
    const OutlinePiece &stretched = piece("Label2");
    OutlinePiece plain = stretched;
    plain.rule = OutlineRule::Margins;
    const TwipsRect label = designRect("Label2");
    QCOMPARE(outlineRect(stretched, label, {}).bottom, 70);
    QCOMPARE(outlineRect(plain, label, {}).bottom, 58);
}

void TestOutline::roundRectEdges()
{
    // Square corners: the pixels from left to right - 2 and top to bottom - 2.
    const QRegion square = roundRectRegion({10, 20, 30, 40, 1, 1});
    QCOMPARE(square, QRegion(10, 20, 19, 19));
    QVERIFY(square.contains(QPoint(28, 38)));
    QVERIFY(!square.contains(QPoint(29, 38)));
    QVERIFY(!square.contains(QPoint(28, 39)));

    // The edges may come in either order.
    QCOMPARE(roundRectRegion({30, 40, 10, 20, 1, 1}), square);
    // Nothing is left of a rectangle one pixel wide.
    QVERIFY(roundRectRegion({10, 20, 11, 40, 10, 10}).isEmpty());

    // Rounded corners keep the same bounds, and the ellipse is shrunk to fit.
    QCOMPARE(roundRectRegion({228, 0, 445, 58, 150, 100}).boundingRect(), QRect(228, 0, 216, 57));
}

void TestOutline::roundRectCorners()
{
    // A 10 by 5 ellipse in a 10 by 5 shape: only the first and last row are
    // cut, by the two pixels whose centres lie outside the ellipse.
    const QRegion r = roundRectRegion({0, 0, 11, 6, 10, 5});
    QRegion expected = QRegion(0, 1, 10, 3);
    expected += QRect(2, 0, 6, 1);
    expected += QRect(2, 4, 6, 1);
    QCOMPARE(r, expected);

    // The large dome over the file list is narrow at the window's top edge.
    const QRegion cap = roundRectRegion({228, 0, 445, 58, 150, 100});
    QVERIFY(!cap.contains(QPoint(240, 0)));
    QVERIFY(cap.contains(QPoint(336, 0)));
    QVERIFY(cap.contains(QPoint(228, 28)));
}

void TestOutline::roundRectIsSymmetric_data()
{
    QTest::addColumn<RoundRect>("rect");
    QTest::addRow("10x5 corners") << RoundRect{5, 316, 598, 342, 10, 5};
    QTest::addRow("20x10 corners") << RoundRect{460, 6, 535, 28, 20, 10};
    QTest::addRow("ellipse taller than the shape") << RoundRect{228, 0, 445, 58, 150, 100};
    QTest::addRow("odd sizes") << RoundRect{3, 7, 20, 19, 7, 9};
}

void TestOutline::roundRectIsSymmetric()
{
    QFETCH(RoundRect, rect);
    const QRegion region = roundRectRegion(rect);
    const int sumX = rect.left + rect.right - 2, sumY = rect.top + rect.bottom - 2;
    QRegion mirrored;
    for (const QRect &r : region) {
        mirrored += QRect(QPoint(sumX - r.right(), r.top()), QPoint(sumX - r.left(), r.bottom()));
    }
    QCOMPARE(mirrored, region);
    QRegion flipped;
    for (const QRect &r : region) {
        flipped += QRect(QPoint(r.left(), sumY - r.bottom()), QPoint(r.right(), sumY - r.top()));
    }
    QCOMPARE(flipped, region);
    // The corner pixel itself is always cut.
    QVERIFY(!region.contains(QPoint(rect.left, rect.top)));
}

void TestOutline::outlinePoints_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inside");
    for (const OutlinePiece &p : outlinePieces()) {
        if (std::strcmp(p.name, p.control) != 0)
            continue;
        const QRect px = design::toPixels(design::mainWindowControl(p.control));
        QTest::addRow("centre of %s", p.control) << px.center() << true;
    }
    QTest::addRow("strip between folder and file list") << QPoint(222, 150) << false;
    QTest::addRow("below the dome, beside the file list") << QPoint(223, 60) << false;
    QTest::addRow("inside the dome, above the file list") << QPoint(336, 10) << true;
    QTest::addRow("window's top-left corner") << QPoint(0, 0) << false;
    QTest::addRow("window's bottom-right corner") << QPoint(601, 340) << false;
    QTest::addRow("between the picture buttons") << QPoint(188, 20) << false;
    QTest::addRow("between extension and template label") << QPoint(470, 31) << false;
}

void TestOutline::outlinePoints()
{
    QFETCH(QPoint, point);
    QFETCH(bool, inside);
    QCOMPARE(designOutline(15).contains(point), inside);
}

void TestOutline::missingControls()
{
    const auto without = [](const char *missing) {
        return windowOutline(
            [missing](const char *name) -> std::optional<TwipsRect> {
                if (std::strcmp(name, missing) == 0)
                    return std::nullopt;
                return designRect(name);
            },
            {});
    };
    const QRegion full = designOutline(15);
    // Without the folder list nothing can be joined: no outline at all.
    QVERIFY(without("Dir1").isEmpty());
    // A missing button only loses its own piece.
    const QRegion noButton = without("Command2");
    QVERIFY(!noButton.contains(QPoint(529, 100)));
    QCOMPARE(noButton + roundRectRegion(outlineRect(piece("Command2"), designRect("Command2"), {})),
             full);
    // A missing label takes its text box's piece with it, as the text box was
    // joined into the label's.
    QVERIFY(!without("Label1").contains(QPoint(570, 20)));
    QVERIFY(full.contains(QPoint(570, 20)));
}

void TestOutline::frameOfRectangle_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRegion>("expected");
    QTest::addRow("2 by 2") << 2 << 2 << (QRegion(0, 0, 10, 8) - QRegion(2, 2, 6, 4));
    QTest::addRow("3 wide, 1 high") << 3 << 1 << (QRegion(0, 0, 10, 8) - QRegion(3, 1, 4, 6));
    QTest::addRow("thicker than the shape") << 5 << 5 << QRegion(0, 0, 10, 8);
}

void TestOutline::frameOfRectangle()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRegion, expected);
    QCOMPARE(frameRegion(QRegion(0, 0, 10, 8), width, height), expected);
}

void TestOutline::frameAlongOutline_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("framed");
    // Folder list, left and right side at y 150: its piece covers x 5 to 219.
    QTest::addRow("folder list, outermost left") << QPoint(5, 150) << true;
    QTest::addRow("folder list, second left") << QPoint(6, 150) << true;
    QTest::addRow("folder list, third left") << QPoint(7, 150) << false;
    QTest::addRow("folder list, outermost right") << QPoint(219, 150) << true;
    QTest::addRow("folder list, second right") << QPoint(218, 150) << true;
    QTest::addRow("folder list, third right") << QPoint(217, 150) << false;
    // Progress bar, top and bottom at x 300: its piece covers y 316 to 340.
    QTest::addRow("progress bar, top row") << QPoint(300, 316) << true;
    QTest::addRow("progress bar, second row") << QPoint(300, 317) << true;
    QTest::addRow("progress bar, third row") << QPoint(300, 318) << false;
    QTest::addRow("progress bar, bottom row") << QPoint(300, 340) << true;
    QTest::addRow("progress bar, second from bottom") << QPoint(300, 339) << true;
    QTest::addRow("progress bar, third from bottom") << QPoint(300, 338) << false;
    QTest::addRow("outside the outline") << QPoint(4, 150) << false;
    // Where the file list meets its dome the outline goes on: no frame there.
    QTest::addRow("file list under its dome") << QPoint(336, 40) << false;
}

void TestOutline::frameAlongOutline()
{
    QFETCH(QPoint, point);
    QFETCH(bool, framed);
    const QRegion outline = designOutline(15);
    const QRegion frame = frameRegion(outline, 2, 2);
    QCOMPARE(frame.contains(point), framed);
    QCOMPARE(frame - outline, QRegion());
}

QTEST_APPLESS_MAIN(TestOutline)
#include "tst_outline.moc"
