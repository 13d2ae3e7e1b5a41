// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The rename job and the measurement as engine objects, without a window:
// what they do to a real folder, what they report, and when they call back.
#include "core/fs/faulty_file_system.h"
#include "core/measure/measurement.h"
#include "core/rename/rename_job.h"
#include "names.h"
#include "temp_folder.h"

#include <QTest>

#include <cerrno>

using namespace tarsiko;

namespace {

QList<qsizetype> indexesOf(const std::vector<KeptEntry> &kept)
{
    QList<qsizetype> out;
    for (const KeptEntry &k : kept)
        out << k.index;
    return out;
}

} // namespace

class TestRenameCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsWhatBecameOfEachEntry();
    void hooksInOrder_data();
    void hooksInOrder();
    void measurementTotalAndFailure();
};

// Renamed, unchanged, refused and failed entries, each with its index and,
// for a failure, the file system's error.
void TestRenameCore::reportsWhatBecameOfEachEntry()
{
    TempFolder dir;
    QVERIFY(dir.create("a.txt", "a") && dir.create("P1.txt", "p1") && dir.create("c.txt", "c") &&
            dir.create("P3.txt", "taken"));
    // b.txt is listed but gone before its turn.
    const Names names({"a.txt", "P1.txt", "b.txt", "c.txt"});
    FaultyFileSystem fs;
    RenameJob job(fs, {dir.path(), QStringLiteral("txt"), QStringLiteral("P"), &names});
    const RenameReport report = job.run();

    QCOMPARE(QList<qsizetype>(report.renamed.begin(), report.renamed.end()), QList<qsizetype>{0});
    // The new name of each renamed entry, and of no other.
    QCOMPARE(report.newNames.size(), qsizetype(1));
    QCOMPARE(report.newNames.at(0), QByteArrayView("P0.txt"));
    QCOMPARE(report.unchanged, qsizetype(1)); // P1.txt is already its own new name
    QVERIFY(report.refused.empty());
    QCOMPARE(indexesOf(report.failed), (QList<qsizetype>{2, 3}));
    QCOMPARE(report.failed[0].entry, QByteArray("b.txt"));
    QCOMPARE(report.failed[0].error->code, ENOENT);
    QCOMPARE(report.failed[1].error->code, EEXIST); // P3.txt was taken: nothing replaced
    QCOMPARE(dir.names(), (QByteArrayList{"P0.txt", "P1.txt", "P3.txt", "c.txt"}));
    QCOMPARE(dir.content("P3.txt"), QByteArray("taken"));
    QVERIFY(fs.callCount(FaultyFileSystem::Call::Rename) <= 3); // no entry tried twice
}

void TestRenameCore::hooksInOrder_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");
    // One step for every listed entry, in list order, whatever became of it.
    QTest::newRow("any extension") << QStringLiteral("*") << QStringList{"done 0", "done 1"};
    QTest::newRow("given extension") << QStringLiteral("txt") << QStringList{"done 0", "done 1"};
}

void TestRenameCore::hooksInOrder()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    TempFolder dir;
    QVERIFY(dir.create("a.txt") && dir.create("b.txt"));
    const Names names({"a.txt", "b.txt"});
    QStringList heard;
    RenameJob job(FileSystem::real(), {dir.path(), extension, QStringLiteral("N"), &names});
    job.run({[&](qsizetype i) { heard << QStringLiteral("done %1").arg(i); }});
    QCOMPARE(heard, expected);
}

void TestRenameCore::measurementTotalAndFailure()
{
    TempFolder dir;
    QVERIFY(dir.create("a", QByteArray(1000, 'x')) && dir.create("b", QByteArray(24, 'y')) &&
            dir.create("c", QByteArray(5, 'z')));
    const Names names({"a", "b", "c"});
    FaultyFileSystem fs;
    QList<qsizetype> steps;
    Measurement all(fs, dir.path(), names);
    QVERIFY(all.run([&](qsizetype i) { steps << i; }));
    QCOMPARE(all.total(), 1029.0);
    QCOMPARE(steps, (QList<qsizetype>{0, 1, 2}));

    // A length that cannot be read ends it there, with the bytes so far.
    fs.failWhenPathContains(FaultyFileSystem::Call::FileLength, "/c", EIO);
    steps.clear();
    Measurement partial(fs, dir.path(), names);
    const Status measured = partial.run([&](qsizetype i) { steps << i; });
    QVERIFY(!measured);
    QCOMPARE(measured.error().code, EIO);
    QCOMPARE(partial.total(), 1024.0);
    QCOMPARE(steps, (QList<qsizetype>{0, 1}));
}

QTEST_GUILESS_MAIN(TestRenameCore)
#include "tst_rename_core.moc"
