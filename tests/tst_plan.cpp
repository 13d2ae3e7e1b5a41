// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The plan of a job, worked out from the listed names and the rule alone:
// which entries get which names, which pass through a temporary name, which
// stay as they are. No disk is involved.
#include "core/rename/rename_plan.h"
#include "names.h"

#include <QTest>

using namespace tarsiko;

namespace {

// "index new-name", and " via temporary-name" where one is planned.
QByteArrayList stepsOf(const RenamePlan &plan)
{
    QByteArrayList out;
    for (qsizetype k = 0; k < plan.size(); ++k) {
        QByteArray step =
            QByteArray::number(plan.indexes[size_t(k)]) + ' ' + plan.newNames.at(k).toByteArray();
        if (!plan.caseTemps.at(k).isEmpty())
            step += " via " + plan.caseTemps.at(k).toByteArray();
        out << step;
    }
    return out;
}

} // namespace

class TestPlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plan_data();
    void plan();
};

void TestPlan::plan_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<int>("unchanged");
    QTest::addColumn<QList<qsizetype>>("refused");

    const QList<qsizetype> none;
    QTest::newRow("numbered, given extension")
        << QByteArrayList{"a.txt", "b.TXT"} << "Photo"
        << "txt" << QByteArrayList{"0 Photo0.txt", "1 Photo1.txt"} << 0 << none;
    // One pass, no collision avoidance: the first rename will find its name
    // taken, and the numbers stay list positions.
    QTest::newRow("taken by a later entry")
        << QByteArrayList{"a.txt", "Photo0.txt"} << "Photo"
        << "txt" << QByteArrayList{"0 Photo0.txt", "1 Photo1.txt"} << 0 << none;
    QTest::newRow("any extension, two dots")
        << QByteArrayList{"a.jpg", "c.tar.gz"} << "Img"
        << "*" << QByteArrayList{"0 Img0.jpg", "1 Img1.gz"} << 0 << none;
    QTest::newRow("any extension, no dot") << QByteArrayList{"README"} << "Img"
                                           << "*" << QByteArrayList{"0 Img0"} << 0 << none;
    QTest::newRow("empty template: bare numbers")
        << QByteArrayList{"a.txt"} << ""
        << "txt" << QByteArrayList{"0 0.txt"} << 0 << none;
    QTest::newRow("template with a slash is refused")
        << QByteArrayList{"a.txt", "b.txt"} << "a/b"
        << "txt" << QByteArrayList{} << 0 << QList<qsizetype>{0, 1};
    QTest::newRow("extension with a slash is refused")
        << QByteArrayList{"a.txt"} << "P"
        << "t/x" << QByteArrayList{} << 0 << QList<qsizetype>{0};
    QTest::newRow("the same job run again changes nothing")
        << QByteArrayList{"P0.txt", "P1.txt"} << "P"
        << "txt" << QByteArrayList{} << 2 << none;
    QTest::newRow("case change on a case-insensitive folder")
        << QByteArrayList{"a.txt", "Фото.jpg"} << "upper%0"
        << "*"
        << QByteArrayList{"0 A.TXT via A.TXT.tarsiko-case", "1 ФОТО.JPG via ФОТО.JPG.tarsiko-case"}
        << 0 << none;
    QTest::newRow("lower case, names already lower kept")
        << QByteArrayList{"A.TXT", "b.txt"} << "lower%0"
        << "txt" << QByteArrayList{"0 a.txt via a.txt.tarsiko-case"} << 1 << none;
    QTest::newRow("case template differing by case is a numbered one")
        << QByteArrayList{"a.txt"} << "Upper%0"
        << "txt" << QByteArrayList{"0 Upper%00.txt"} << 0 << none;
    QTest::newRow("a name that is not UTF-8 keeps its case")
        << QByteArrayList{"\xff.txt"} << "upper%0"
        << "*" << QByteArrayList{} << 1 << none;
}

void TestPlan::plan()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QString, templ);
    QFETCH(QString, extension);
    QFETCH(QByteArrayList, steps);
    QFETCH(int, unchanged);
    QFETCH(QList<qsizetype>, refused);
    const RenamePlan plan = planRenames(Names(entries), NameRule(templ, extension));
    QCOMPARE(stepsOf(plan), steps);
    QCOMPARE(plan.unchanged, qsizetype(unchanged));
    QCOMPARE(QList<qsizetype>(plan.refused.begin(), plan.refused.end()), refused);
}

QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"
