// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// A power cut at every point of a job, an undo and a redo: every state the
// disk may be left in, then a start and an undo. Every file's bytes end under
// its old name, or in a report of what stays and why; nothing is lost and
// nothing replaced.
#include "core/folder/current_folder.h"
#include "core/rename/folder_history.h"
#include "core/rename/rename_job.h"
#include "power_cut_fs.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <set>

using namespace tarsiko;
using tarsiko::test::PowerCutFileSystem;

namespace {

const QByteArray folderPath = "/home/user/photos";
// Made by the first job, as in a new user's home.
const QByteArray stateFolder = "/home/user/.local/state/Tarsiko";
const QByteArray machine = "power-cut-machine";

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
                  {folderPath, QStringLiteral("txt"), templ, &names, names.folderDevice(),
                   names.folderInode()},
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

// A job as the window runs it: under the folder's lock, with a journal of
// the folder's history.
RenameReport jobWithHistory(FileSystem &fs, const QString &templ)
{
    FolderHistory history(fs, stateFolder, machine);
    const Result<FolderKey> key = folderKeyOf(fs, folderPath);
    if (!key)
        return {};
    auto lock = history.lock(*key);
    if (!lock)
        return {};
    std::unique_ptr<RenameJournal> journal = history.fresh();
    RenameReport report = runJob(fs, journal.get(), templ);
    if (report.journalled > 0 && !report.journalError)
        history.jobWritten(*key, *journal);
    return report;
}

FolderHistory::Outcome act(FileSystem &fs, FolderHistory::Action action)
{
    FolderHistory history(fs, stateFolder, machine);
    const Result<FolderKey> key = folderKeyOf(fs, folderPath);
    if (!key)
        return {};
    return history.run(*key, action);
}

// After a start and an undo: every file's bytes under its old name, or
// named in the undo's report of what it left and why (an empty file of the
// program's own in its way is no reason); nothing lost, nothing replaced, and
// no empty file of the program's left behind. Empty when that holds.
QString notRecovered(const PowerCutFileSystem &fs, const FolderHistory::Outcome &undo)
{
    if (const QString wrong = lostOrReplaced(fs); !wrong.isEmpty())
        return wrong;
    const auto files = fs.files(folderPath);
    QStringList wrong;
    for (const auto &[path, file] : files) {
        if (file.bytes.isEmpty())
            wrong << QStringLiteral("an empty file left: %1").arg(QString::fromUtf8(path));
    }
    for (const auto &[name, bytes] : originals()) {
        const auto under = files.find(folderPath + '/' + name);
        if (under != files.end() && under->second.bytes == bytes)
            continue;
        QByteArray now;
        for (const auto &[path, file] : files) {
            if (file.bytes == bytes)
                now = path.mid(folderPath.size() + 1);
        }
        const bool told =
            std::any_of(undo.report.leftEntries.begin(), undo.report.leftEntries.end(),
                        [&](const KeptEntry &k) { return k.entry == now; });
        if (!told)
            wrong << QStringLiteral("%1 is under %2 and the undo (%3) says nothing of it")
                         .arg(QString::fromUtf8(name), QString::fromUtf8(now),
                              outcomeStatusText(FolderHistory::Action::Undo, undo));
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamesAlone_data();
    void renamesAlone();
    void cutAndStartAgain_data();
    void cutAndStartAgain();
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

void TestPowerCut::cutAndStartAgain_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<int>("cutIn"); // 0: the job, 1: its undo, 2: its redo
    QTest::addColumn<PowerCutFileSystem::Durability>("durability");
    const struct {
        const char *name;
        Path path;
        const char *templ;
    } paths[] = {{"atomic", Path::Atomic, "P"},
                 {"link then unlink", Path::LinkThenUnlink, "P"},
                 {"placeholder", Path::Placeholder, "P"},
                 {"case step", Path::CaseStep, "upper%0"}};
    for (const auto &p : paths) {
        for (int cut = 0; cut < 3; ++cut) {
            for (const auto d :
                 {PowerCutFileSystem::Durability::Ordered, PowerCutFileSystem::Durability::Strict})
                QTest::addRow("%s, cut in the %s, %s", p.name,
                              cut == 0   ? "job"
                              : cut == 1 ? "undo"
                                         : "redo",
                              d == PowerCutFileSystem::Durability::Strict ? "strict" : "ordered")
                    << p.path << QString::fromLatin1(p.templ) << cut << d;
        }
    }
}

// A power cut anywhere in a job, an undo or a redo, then a start of the
// program and an undo: every file comes back under its old name, or the undo
// says which stays and why.
void TestPowerCut::cutAndStartAgain()
{
    QFETCH(Path, path);
    QFETCH(QString, templ);
    QFETCH(int, cutIn);
    QFETCH(PowerCutFileSystem::Durability, durability);
    PowerCutFileSystem fs(optionsFor(path));
    QVERIFY(setUp(fs));
    if (cutIn == 0)
        fs.startRecording();
    const RenameReport job = jobWithHistory(fs, templ);
    QCOMPARE(job.renamed.size(), originals().size());
    QCOMPARE(job.journalled, qsizetype(originals().size()));
    if (cutIn >= 1) {
        if (cutIn == 1)
            fs.startRecording();
        const FolderHistory::Outcome undone = act(fs, FolderHistory::Action::Undo);
        QCOMPARE(int(undone.kind), int(FolderHistory::Outcome::Kind::Done));
        QVERIFY(undone.report.complete());
    }
    if (cutIn == 2) {
        fs.startRecording();
        const FolderHistory::Outcome redone = act(fs, FolderHistory::Action::Redo);
        QCOMPARE(int(redone.kind), int(FolderHistory::Outcome::Kind::Done));
    }
    const auto states = fs.powerCutStates(durability);
    QVERIFY(states.size() > 2);
    for (const auto &state : states) {
        const FolderHistory::Outcome undo = act(*state, FolderHistory::Action::Undo);
        const QString wrong = notRecovered(*state, undo);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + "\n  after " + state->description()));
    }
}

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_power_cut.moc"
