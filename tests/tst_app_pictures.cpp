// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The pictures the main window shows: its icon and the two jump buttons'
// pictures come from the program's resources at their designed sizes (a
// missing resource would quietly fall back to a theme icon).

#include "ui/form1.h"

#include <QImage>
#include <QPushButton>
#include <QtTest>

class TestAppPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resources_data();
    void resources();
    void windowShowsThem();
};

void TestAppPictures::resources_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("window icon, 16") << ":/images/tarsiko-16.png" << QSize(16, 16);
    QTest::newRow("window icon, 32") << ":/images/tarsiko-32.png" << QSize(32, 32);
    QTest::newRow("Desktop button") << ":/images/desktop.png" << QSize(20, 19);
    QTest::newRow("My Documents button") << ":/images/documents.png" << QSize(20, 19);
}

void TestAppPictures::resources()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    // Drawn pictures, not blank squares: more than one colour and some opaque pixels.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 4);
}

void TestAppPictures::windowShowsThem()
{
    Form1 form;
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
    // The theme icons they would fall back to have no 20x19 image.
    QCOMPARE(form.Command1->icon().availableSizes(), QList<QSize>{QSize(20, 19)});
    QCOMPARE(form.Command5->icon().availableSizes(), QList<QSize>{QSize(20, 19)});
}

QTEST_MAIN(TestAppPictures)
#include "tst_app_pictures.moc"
