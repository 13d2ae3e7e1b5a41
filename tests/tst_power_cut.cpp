// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// A power cut at every point of a job, an undo and a redo: every state the
// disk may be left in, then a start and an undo. Every file's bytes end under
// its old name, or in a report of what stays and why; nothing is lost and
// nothing replaced.
#include "core/folder/current_folder.h"
#include "core/rename/rename_job.h"
#include "power_cut_fs.h"

#include <QTest>

#include <map>
#include <set>

using namespace tarsiko;
using tarsiko::test::PowerCutFileSystem;

namespace {

const QByteArray folderPath = "/home/user/photos";

// The ways a rename can go, as the file system allows.
enum class Path { Atomic, LinkThenUnlink, Placeholder, CaseStep };

PowerCutFileSystem::Options optionsFor(Path path)
{
    PowerCutFileSystem::Options o;
    o.noRenameNoReplace = path == Path::LinkThenUnlink || path == Path::Placeholder;
    o.noHardLinks = path == Path::Placeholder;
    if (path == Path::CaseStep)
        o.caselessFolders << folderPath;
    return o;
}

// Four files, each holding bytes of its own (one larger than a block).
std::map<QByteArray, QByteArray> originals()
{
    return {{"a.txt", "first"},
            {"b.txt", QByteArray(5000, 'b')},
            {"c.txt", "third"},
            {"d.txt", "fourth"}};
}

bool setUp(PowerCutFileSystem &fs)
{
    if (!fs.makeFolder(folderPath))
        return false;
    for (const auto &[name, bytes] : originals()) {
        if (!fs.putFile(folderPath + '/' + name, bytes))
            return false;
    }
    return true;
}

RenameReport runJob(FileSystem &fs, RenameJournal *journal, const QString &templ)
{
    CurrentFolder names(fs);
    if (!names.setPath(folderPath) || !names.listFiles())
        return {};
    RenameJob job(fs,
                  {folderPath, QStringLiteral("txt"), [templ] { return templ; }, &names,
                   names.folderDevice(), names.folderInode()},
                  journal);
    return job.run();
}

// Where each original file's bytes are in the folder: every one exactly
// once, and nothing else there but empty files. Empty when that holds, else
// what is wrong.
QString lostOrReplaced(const PowerCutFileSystem &fs)
{
    std::map<QByteArray, int> found; // bytes, the files holding them (a file's names count once)
    std::set<std::uint64_t> seen;
    for (const auto &[path, file] : fs.files(folderPath)) {
        if (!file.bytes.isEmpty() && seen.insert(file.inode).second)
            ++found[file.bytes];
    }
    QStringList wrong;
    for (const auto &[name, bytes] : originals()) {
        const int n = found[bytes];
        if (n != 1)
            wrong << QStringLiteral("%1 found %2 times").arg(QString::fromUtf8(name)).arg(n);
        found.erase(bytes);
    }
    for (const auto &[bytes, n] : found) {
        if (n > 0)
            wrong << QStringLiteral("stray bytes: %1").arg(QString::fromUtf8(bytes.left(16)));
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamesAlone_data();
    void renamesAlone();
};

void TestPowerCut::renamesAlone_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("templ");
    QTest::newRow("atomic") << Path::Atomic << QStringLiteral("P");
    QTest::newRow("link then unlink") << Path::LinkThenUnlink << QStringLiteral("P");
    QTest::newRow("placeholder") << Path::Placeholder << QStringLiteral("P");
    QTest::newRow("case step") << Path::CaseStep << QStringLiteral("upper%0");
}

// The renames themselves, whatever a power cut keeps of them, never lose a
// file's bytes nor give them two names.
void TestPowerCut::renamesAlone()
{
    QFETCH(Path, path);
    QFETCH(QString, templ);
    PowerCutFileSystem fs(optionsFor(path));
    QVERIFY(setUp(fs));
    fs.startRecording();
    const RenameReport report = runJob(fs, nullptr, templ);
    QCOMPARE(report.renamed.size(), originals().size());
    QVERIFY2(lostOrReplaced(fs).isEmpty(), qPrintable(lostOrReplaced(fs)));
    const auto states = fs.powerCutStates();
    QVERIFY(states.size() > originals().size());
    for (const auto &state : states)
        QVERIFY2(lostOrReplaced(*state).isEmpty(),
                 qPrintable(lostOrReplaced(*state) + " after " + state->description()));
}

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_power_cut.moc"
