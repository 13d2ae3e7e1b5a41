// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Rename jobs on real folders while things go wrong: taken names, files that
// vanish or appear in the middle of the job, the folder removed or replaced,
// names at the length limit, odd bytes and scripts, links, a read-only file
// system, a failing disk, and a folder of 100,000 files. After every job the
// folder must hold exactly what a faithful, never-replacing job leaves, no
// file's bytes may be lost, nothing outside the folder may change, and the
// window must still work.
#include "core/fs/faulty_file_system.h"
#include "folder_snapshot.h"
#include "loaded_window.h"
#include "temp_folder.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarsiko;

namespace {

// Something the test does to the folder at the moment of one rename call,
// before that call goes through (or instead of it, for a failure).
struct Event {
    enum Kind {
        VanishSource,   // the file about to be renamed is deleted
        VanishLater,    // the source of a later call is deleted
        AppearAtTarget, // a new file takes the name about to be given
        AppearAtLater,  // a new file takes the target of a later call
        Fail,           // the call fails with `error`
        MoveFolderAway, // the shown folder is moved aside (gone for the job)
        ReplaceFolder,  // moved aside and a new folder with the same names made
    };
    Kind kind;
    int call = 0;  // index of the rename call, from 0
    int other = 0; // for the "later" kinds: how many calls later
    int error = 0; // for Fail
};

struct Call {
    QByteArray from, to; // names inside the folder
};

// Totals over the whole run, for the record at the end.
struct Figures {
    int jobs = 0;
    long long files = 0;
    long long renameCalls = 0;
    int faults = 0;
    long long lost = 0;
} figures;

// The name a faithful job gives an entry, worked out here from the rules as
// a user reads them, not with the program's own: the case templates map the
// whole name (names that are not UTF-8 stay as they are); any other template
// is followed by the list position and then the entry's extension from its
// last dot ("*") or a dot and the typed extension. Nothing when the result
// could not be one plain name in the folder.
std::optional<QByteArray> expectedName(const QByteArray &entry, const QString &templateText,
                                       const QString &extension, qsizetype index)
{
    QByteArray name;
    if (templateText == QLatin1String("upper%0") || templateText == QLatin1String("lower%0")) {
        const QString text = QString::fromUtf8(entry);
        if (text.toUtf8() != entry)
            return entry;
        const QLocale neutral = QLocale::c();
        name = (templateText.startsWith(QLatin1Char('u')) ? neutral.toUpper(text)
                                                          : neutral.toLower(text))
                   .toUtf8();
        if (name.isEmpty() || name == "." || name == "..")
            return std::nullopt;
    } else {
        QByteArray tail;
        if (extension == QLatin1String("*")) {
            const qsizetype dot = entry.lastIndexOf('.');
            if (dot >= 0)
                tail = entry.mid(dot);
        } else {
            tail = '.' + extension.toUtf8();
        }
        name = templateText.toUtf8() + QByteArray::number(index) + tail;
    }
    if (name.contains('/') || name.contains('\0'))
        return std::nullopt;
    return name;
}

// Random choices that do not depend on the standard library's distributions.
class Dice {
public:
    explicit Dice(unsigned seed) : gen_(seed) {}
    int below(int n) { return n <= 0 ? 0 : int(gen_() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N> const T &pick(const T (&items)[N])
    {
        return items[size_t(below(int(N)))];
    }

private:
    std::mt19937 gen_;
};

} // namespace

class TestFaultSuite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cleanupTestCase();

    void randomMixes_data();
    void randomMixes();
    void takenNames_data();
    void takenNames();
    void filesVanishAndAppear_data();
    void filesVanishAndAppear();
    void folderGoneOrReplaced_data();
    void folderGoneOrReplaced();
    void nameLengthLimit();
    void oddNames_data();
    void oddNames();
    void links_data();
    void links();
    void readOnlyMount();
    void failingDisk_data();
    void failingDisk();
    void hundredThousandFiles();

private:
    struct Job {
        QString extension = QStringLiteral("*");
        QString templateText = QStringLiteral("P");
        bool hidden = false;
        std::vector<Event> events;
    };
    // Runs one job through the window and checks everything; returns false
    // (with a test failure recorded) when something is wrong.
    bool runJob(const Job &job);
    QByteArray shown() const { return root_->pathOf("shown"); }
    QByteArray aside() const { return root_->pathOf("aside"); }
    void makeFiles(const QList<QByteArray> &names);

    std::unique_ptr<TempFolder> root_; // holds shown/, sentinel/ and nothing else
    int contentSerial_ = 0;
};

void TestFaultSuite::init()
{
    root_ = std::make_unique<TempFolder>();
    QVERIFY(root_->isValid());
    QVERIFY(root_->createFolder("shown"));
    QVERIFY(root_->createFolder("sentinel"));
    // Beside the shown folder: files whose names the job could produce, and
    // the target of links from inside.
    for (const char *n : {"P0.txt", "P1.txt", "target.txt", "Photo0.jpg"})
        QVERIFY(root_->create(QByteArray("sentinel/") + n, QByteArray("outside ") + n));
    QVERIFY(root_->create("P0.txt", "beside the folder"));
}

void TestFaultSuite::cleanup()
{
    // Names that are not UTF-8 are beyond QTemporaryDir's own clean-up.
    for (const QByteArray &n : root_->names())
        removeTree(root_->pathOf(n)) || ::unlink(root_->pathOf(n).constData());
    root_.reset();
}

void TestFaultSuite::cleanupTestCase()
{
    // The record of this run (the README's reliability figures come from it).
    qInfo("fault suite: %d jobs, %lld files, %lld rename calls, %d faults injected, %lld files "
          "lost",
          figures.jobs, figures.files, figures.renameCalls, figures.faults, figures.lost);
}

void TestFaultSuite::makeFiles(const QList<QByteArray> &names)
{
    for (const QByteArray &n : names) {
        // Every content unique, so each file can be followed to its new name.
        const QByteArray content = "file " + QByteArray::number(++contentSerial_) + ' ' + n;
        QVERIFY2(root_->create("shown/" + n, content), n.toPercentEncoding().constData());
    }
}

bool TestFaultSuite::runJob(const Job &job)
{
    LoadedWindow window;
    FaultyFileSystem &faulty = window.fs;
    Form1 &w = window.w;
    w.Check2->setChecked(job.hidden);
    (void)w.folder().setPath(shown());
    [&] { QCOMPARE(w.Dir1->pathBytes(), shown()); }();
    if (QTest::currentTestFailed())
        return false;
    w.Text1->setText(job.extension);
    w.Text2->setText(job.templateText);

    // The calls a faithful job makes, in order: one per listed entry whose
    // new name is a plain name different from the old one.
    std::vector<Call> calls;
    for (qsizetype i = 0; i < w.File1->listCount(); ++i) {
        const QByteArray entry = w.File1->listBytes(i);
        const std::optional<QByteArray> to =
            expectedName(entry, w.Text2->text(), w.Text1->text(), i);
        if (to && *to != entry)
            calls.push_back({entry, *to});
    }

    const QByteArrayList skipped{"shown", "aside"};
    const FolderSnapshot before = snapshotOf(shown());
    const FolderSnapshot outside = snapshotOf(root_->path(), skipped);

    // Replays the events on a model of the folder as they really happen.
    FolderSnapshot model = before;
    FolderSnapshot asideModel;
    // The job works in the folder it opened: moved aside, it follows it there.
    FolderSnapshot *jobModel = &model;
    bool folderAway = false;
    int made = 0;
    QList<QByteArray> seen;
    QByteArrayList added; // contents the test itself put in
    QByteArrayList removed;
    int callIndex = 0;
    faulty.setRule([&](FaultyFileSystem::Call kind, const QByteArray &path) {
        if (kind != FaultyFileSystem::Call::Rename)
            return 0;
        const int k = callIndex++;
        seen << path;
        int error = 0;
        for (const Event &e : job.events) {
            if (e.call != k)
                continue;
            // The call an event is about: this one, or one `other` calls on.
            const bool self = e.kind == Event::VanishSource || e.kind == Event::AppearAtTarget;
            const size_t j = size_t(k + (self ? 0 : e.other));
            const Call *c = j < calls.size() ? &calls[j] : nullptr;
            switch (e.kind) {
            case Event::VanishSource:
            case Event::VanishLater:
                if (c && !folderAway && model.count(c->from) &&
                    ::unlink((shown() + '/' + c->from).constData()) == 0) {
                    removed << model[c->from];
                    model.erase(c->from);
                    ++figures.faults;
                }
                break;
            case Event::AppearAtTarget:
            case Event::AppearAtLater: {
                const QByteArray content = "appeared " + QByteArray::number(++made);
                if (c && !folderAway && createExclusive(shown() + '/' + c->to, content)) {
                    model[c->to] = fileWhat(content);
                    added << fileWhat(content);
                    ++figures.faults;
                }
                break;
            }
            case Event::Fail:
                error = e.error;
                break;
            case Event::MoveFolderAway:
            case Event::ReplaceFolder:
                if (::rename(shown().constData(), aside().constData()) == 0) {
                    ++figures.faults;
                    asideModel = model;
                    model.clear();
                    jobModel = &asideModel;
                    folderAway = true;
                    if (e.kind == Event::ReplaceFolder && ::mkdir(shown().constData(), 0755) == 0) {
                        folderAway = false;
                        // The same names again, with other contents.
                        for (const auto &[name, what] : asideModel) {
                            const QByteArray content = "replacement " + name;
                            if (what.startsWith("f:") &&
                                createExclusive(shown() + '/' + name, content)) {
                                model[name] = fileWhat(content);
                                added << fileWhat(content);
                            }
                        }
                    }
                }
                break;
            }
        }
        figures.faults += error != 0;
        if (error == 0 && size_t(k) < calls.size()) {
            // What the real call does on a sound disk: a move within the
            // folder the job opened, never over another entry, never past
            // the name limit.
            const Call &c = calls[size_t(k)];
            FolderSnapshot &m = *jobModel;
            if (m.count(c.from) && !m.count(c.to) && c.to.size() <= 255) {
                m[c.to] = m[c.from];
                m.erase(c.from);
            }
        }
        return error;
    });
    w.Command2->click();
    faulty.clear();

    ++figures.jobs;
    figures.files += qsizetype(before.size());
    figures.renameCalls += callIndex;

    // The job made exactly the calls of a faithful job, in list order.
    const auto sameCalls = [&] {
        if (seen.size() != qsizetype(calls.size()))
            return false;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (seen[qsizetype(i)] != shown() + '/' + calls[i].from)
                return false;
        }
        return true;
    }();

    const FolderSnapshot after = snapshotOf(shown());
    const FolderSnapshot afterAside = snapshotOf(aside());
    // Lost: contents that were there (or put there) and are in neither folder.
    QByteArrayList expectedContents = contentsOf(before) + added;
    for (const QByteArray &r : removed)
        expectedContents.removeOne(r);
    QByteArrayList found = contentsOf(after) + contentsOf(afterAside);
    long long lost = 0;
    for (const QByteArray &c : expectedContents) {
        if (!found.removeOne(c))
            ++lost;
    }
    figures.lost += lost;

    bool ok = true;
    [&] {
        QCOMPARE(lost, 0LL);
        QVERIFY2(
            sameCalls,
            qPrintable(
                QStringLiteral("%1 rename calls, %2 expected").arg(seen.size()).arg(calls.size())));
        QVERIFY2(after == model, describeDifference(model, after).constData());
        QVERIFY2(afterAside == asideModel, describeDifference(asideModel, afterAside).constData());
        const FolderSnapshot outsideAfter = snapshotOf(root_->path(), skipped);
        QVERIFY2(outsideAfter == outside, describeDifference(outside, outsideAfter).constData());

        // The window finished the job and still answers.
        QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
        w.Text1->setText(QStringLiteral("none-such"));
        QCOMPARE(w.File1->listCount(), 0);
        QCOMPARE(w.Label3->text(), QStringLiteral("0 файл(-ов) *.none-such"));
    }();
    ok = !QTest::currentTestFailed();
    // Leave nothing aside for the next job of the same test.
    if (ok && QFile::exists(QFile::decodeName(aside())))
        QDir(QFile::decodeName(aside())).removeRecursively();
    return ok;
}

// --- Random mixes

void TestFaultSuite::randomMixes_data()
{
    QTest::addColumn<unsigned>("seed");
    // Seeds that once found a fault stay here by name; the rest are a fixed
    // sweep, so every run tries the same mixes.
    for (unsigned s = 1; s <= 60; ++s)
        QTest::addRow("seed %u", s) << s;
    // A folder and a file of the same name wanted in one mix.
    for (unsigned s : {229u, 348u, 362u, 400u, 556u, 606u, 720u, 1351u, 1400u, 1667u, 2327u, 2346u,
                       2624u, 2827u, 2996u})
        QTest::addRow("seed %u, once failed: folder over a file's name", s) << s;
    // More seeds on request: TARSIKO_FAULT_SEEDS=first-last.
    const QByteArray more = qgetenv("TARSIKO_FAULT_SEEDS");
    if (const qsizetype dash = more.indexOf('-'); dash > 0) {
        const unsigned first = more.left(dash).toUInt(), last = more.mid(dash + 1).toUInt();
        for (unsigned s = first; s <= last && s >= first; ++s)
            QTest::addRow("extra seed %u", s) << s;
    }
}

void TestFaultSuite::randomMixes()
{
    QFETCH(unsigned, seed);
    Dice dice(seed);
    static const char *const stems[] = {"a", "A", "b",   "P", "p", "Photo", "photo", "Фото", "фото",
                                        "ß", "İ", "x y", " ", "é", "日本",  "P1",    "P0"};
    static const char *const digits[] = {"", "", "0", "1", "2", "10", "01"};
    static const char *const exts[] = {".txt", ".TXT", ".jpg", "", ".tar.gz", ".", ".Txt"};
    static const char *const templates[] = {"P",       "p",        "Photo", "",      "upper%0",
                                            "lower%0", "Фото",     "a b",   "../up", "x/y",
                                            "Upper%0", "upper%0 ", "P.",    "."};
    static const char *const extensions[] = {"*", "*", "txt", "TXT", "jpg", "", "gz"};
    static const int errors[] = {EIO, EACCES, EBUSY, EROFS, ENOSPC, EPERM, EXDEV};

    QList<QByteArray> names;
    const int count = 5 + dice.below(40);
    while (names.size() < count) {
        const QByteArray n =
            QByteArray(dice.pick(stems)) + dice.pick(digits) + QByteArray(dice.pick(exts));
        if (!names.contains(n) && n != "." && n != "..")
            names << n;
    }
    makeFiles(names);
    if (dice.chance(20) && !names.contains("P2.txt"))
        QVERIFY(root_->createFolder("shown/P2.txt")); // a folder in the way

    Job job;
    job.templateText = QString::fromUtf8(dice.pick(templates));
    job.extension = QString::fromUtf8(dice.pick(extensions));
    const int events = dice.below(6);
    for (int e = 0; e < events; ++e) {
        Event ev{Event::Kind(dice.below(5)), dice.below(count), 1 + dice.below(5), 0};
        if (ev.kind == Event::Fail)
            ev.error = dice.pick(errors);
        job.events.push_back(ev);
    }
    runJob(job);
}

// --- Fixed cases

void TestFaultSuite::takenNames_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArrayList>("expected"); // after the first job
    QTest::newRow("a later entry holds the first new name")
        << QByteArrayList{"a.txt", "P0.txt"} << "P"
        << "txt" << QByteArrayList{"P1.txt", "a.txt"};
    QTest::newRow("every new name taken by a later entry")
        << QByteArrayList{"a.txt", "b.txt", "c.txt", "Q0.txt", "Q1.txt", "Q2.txt"} << "Q"
        << "txt" << QByteArrayList{"Q3.txt", "Q4.txt", "Q5.txt", "a.txt", "b.txt", "c.txt"};
    QTest::newRow("each target freed just before by the entry ahead")
        << QByteArrayList{"P1.txt", "P2.txt", "P3.txt", "z.txt"} << "P"
        << "txt" << QByteArrayList{"P0.txt", "P1.txt", "P2.txt", "P3.txt"};
    QTest::newRow("case template onto a name in the other case")
        << QByteArrayList{"a.txt", "A.TXT", "b.txt"} << "upper%0"
        << "*" << QByteArrayList{"A.TXT", "B.TXT", "a.txt"};
    QTest::newRow("lower case onto an existing lower-case name")
        << QByteArrayList{"READ.ME", "read.me"} << "lower%0"
        << "*" << QByteArrayList{"READ.ME", "read.me"};
    QTest::newRow("numbers run on past refused entries")
        << QByteArrayList{"x.txt", "P1.txt", "y.txt", "P3.txt"} << "P"
        << "txt" << QByteArrayList{"P0.txt", "P1.txt", "P2.txt", "P3.txt"};
    QTest::newRow("a name taken by a folder")
        << QByteArrayList{"a.txt", "b.txt"} << "dir"
        << "txt" << QByteArrayList{"a.txt", "dir0.txt", "dir1.txt"};
    QTest::newRow("names already as the job would give them")
        << QByteArrayList{"P0.txt", "P1.txt", "P2.txt"} << "P"
        << "txt" << QByteArrayList{"P0.txt", "P1.txt", "P2.txt"};
}

void TestFaultSuite::takenNames()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QString, templateText);
    QFETCH(QString, extension);
    QFETCH(QByteArrayList, expected);
    makeFiles(names);
    if (templateText == QLatin1String("dir"))
        QVERIFY(root_->createFolder("shown/dir0.txt"));
    Job job;
    job.templateText = templateText;
    job.extension = extension;
    QVERIFY(runJob(job));
    QByteArrayList now;
    for (const auto &[name, what] : snapshotOf(shown()))
        now << name;
    QCOMPARE(now, expected);
    // Once more on what the first job left: nothing may go either.
    QVERIFY(runJob(job));
}

void TestFaultSuite::filesVanishAndAppear_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("other");
    QTest::newRow("the file about to be renamed vanishes") << int(Event::VanishSource) << 2 << 0;
    QTest::newRow("a later file vanishes") << int(Event::VanishLater) << 1 << 3;
    QTest::newRow("a file appears under the name about to be given")
        << int(Event::AppearAtTarget) << 2 << 0;
    QTest::newRow("a file appears under a later target") << int(Event::AppearAtLater) << 0 << 4;
    QTest::newRow("the last file vanishes at the last call") << int(Event::VanishSource) << 9 << 0;
}

void TestFaultSuite::filesVanishAndAppear()
{
    QFETCH(int, kind);
    QFETCH(int, call);
    QFETCH(int, other);
    QList<QByteArray> names;
    for (int i = 0; i < 10; ++i)
        names << "f" + QByteArray::number(i) + ".dat";
    makeFiles(names);
    Job job;
    job.templateText = QStringLiteral("Photo");
    job.events = {{Event::Kind(kind), call, other, 0}};
    QVERIFY(runJob(job));
}

void TestFaultSuite::folderGoneOrReplaced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("call");
    QTest::newRow("removed before the first rename") << int(Event::MoveFolderAway) << 0;
    QTest::newRow("removed in the middle of the job") << int(Event::MoveFolderAway) << 4;
    QTest::newRow("replaced before the first rename") << int(Event::ReplaceFolder) << 0;
    QTest::newRow("replaced in the middle of the job") << int(Event::ReplaceFolder) << 5;
}

void TestFaultSuite::folderGoneOrReplaced()
{
    QFETCH(int, kind);
    QFETCH(int, call);
    QList<QByteArray> names;
    for (int i = 0; i < 12; ++i)
        names << "n" + QByteArray::number(i) + ".txt";
    makeFiles(names);
    Job job;
    job.events = {{Event::Kind(kind), call, 0, 0}};
    QVERIFY(runJob(job));

    // Removed while shown, outside the job: the window still copes.
    QDir(QFile::decodeName(shown())).removeRecursively();
    LoadedWindow window;
    Form1 &w = window.w;
    QVERIFY(root_->createFolder("shown"));
    makeFiles({"late.txt"});
    (void)w.folder().setPath(shown());
    QVERIFY(QDir(QFile::decodeName(shown())).removeRecursively());
    w.Command2->click();
    QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
    QCOMPARE(w.File1->listCount(), 0);
    QVERIFY(!QFile::exists(QFile::decodeName(shown()))); // nothing made in its place
}

void TestFaultSuite::nameLengthLimit()
{
    // Names of exactly 255 bytes, and a template that reaches the limit at
    // one-digit numbers and passes it at two.
    QList<QByteArray> names;
    for (int i = 0; i < 12; ++i)
        names << QByteArray(i < 6 ? 251 : 100, char('a' + i)) + ".txt";
    names << QByteArray(125, 'x') + QByteArray("Я").repeated(63) + ".txt"; // 255 bytes
    makeFiles(names);
    Job job;
    job.templateText = QString(250, QLatin1Char('T'));
    job.extension = QStringLiteral("txt");
    QVERIFY(runJob(job));
    int numbered = 0, kept = 0;
    for (const auto &[name, what] : snapshotOf(shown())) {
        if (name.startsWith(QByteArray(250, 'T')))
            ++numbered;
        else
            ++kept;
        QVERIFY(name.size() <= 255);
    }
    QCOMPARE(numbered, 10); // T…T0.txt to T…T9.txt: 255 bytes
    QCOMPARE(kept, 3);      // numbers 10 to 12 would need 256

    // A Cyrillic template of 250 bytes, a letter being two.
    Job cyrillic;
    cyrillic.templateText = QString(125, QChar(0x0416));
    cyrillic.extension = QStringLiteral("*");
    QVERIFY(runJob(cyrillic));
}

void TestFaultSuite::oddNames_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("numbered, any extension") << "N"
                                             << "*" << false;
    QTest::newRow("numbered, hidden files too") << "N"
                                                << "*" << true;
    QTest::newRow("numbered, given extension") << "N"
                                               << "txt" << true;
    QTest::newRow("upper case") << "upper%0"
                                << "*" << true;
    QTest::newRow("lower case") << "lower%0"
                                << "*" << true;
    QTest::newRow("template with a newline and spaces") << " a\nb "
                                                        << "*" << true;
    QTest::newRow("template of another script") << "写真"
                                                << "*" << false;
}

void TestFaultSuite::oddNames()
{
    QFETCH(QString, templateText);
    QFETCH(QString, extension);
    QFETCH(bool, hidden);
    makeFiles({"line\nbreak.txt", "two  spaces .txt", " lead.txt",     "trail .txt",
               ".hidden.txt",     "..two.txt",        ".txt",          "Фото Мая.JPG",
               "ёжик.txt",        "Ελληνικά.txt",     "ǅungla.txt",    "straße.txt",
               "İstanbul.txt",    "ﬁle.txt",          "日本語.txt",    "العربية.txt",
               "😀.txt",           "e\xcc\x81.txt",    "\xff\xfe.txt",  "caf\xe9.txt",
               "\xc3\x28.txt",    "\x80.txt",         "tab\there.txt", "star*.txt",
               "q?.txt",          "back\\slash.txt",  "no extension",  "dot at end."});
    Job job;
    job.templateText = templateText;
    job.extension = extension;
    job.hidden = hidden;
    QVERIFY(runJob(job));
    // Bytes that are not UTF-8 were renamed from their own bytes, not from
    // their shown text: no name holds a replacement character that no
    // original had.
    for (const auto &[name, what] : snapshotOf(shown()))
        QVERIFY2(!name.contains("\xef\xbf\xbd"), name.toPercentEncoding().constData());
}

void TestFaultSuite::links_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::newRow("numbered") << "L";
    QTest::newRow("upper case") << "upper%0";
}

void TestFaultSuite::links()
{
    QFETCH(QString, templateText);
    makeFiles({"a.txt", "b.txt"});
    QVERIFY(root_->createLink("shown/inside.txt", "a.txt"));
    QVERIFY(root_->createLink("shown/outside.txt", "../sentinel/target.txt"));
    QVERIFY(root_->createLink("shown/absolute.txt", root_->pathOf("sentinel/P0.txt")));
    QVERIFY(root_->createLink("shown/dangling.txt", "nowhere.txt"));
    QVERIFY(root_->createLink("shown/loop.txt", "loop.txt"));
    QVERIFY(root_->createLink("shown/folder-link", "../sentinel"));
    Job job;
    job.templateText = templateText;
    QVERIFY(runJob(job)); // checks targets unchanged (sentinel) and links kept as links

    // Every link is still a link with its own target, the folder link under
    // its old name (folders are not listed), and no link became a file.
    const FolderSnapshot after = snapshotOf(shown());
    int links = 0;
    for (const auto &[name, what] : after)
        links += what.startsWith("l:");
    QCOMPARE(links, 6);
    QCOMPARE(after.at("folder-link"), linkWhat("../sentinel"));
    QCOMPARE(contentsOf(after).size(), 2);
}

void TestFaultSuite::readOnlyMount()
{
    const QByteArray folder = shown();
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=4m") != 0)
        QSKIP("no right to mount a file system here; the seam's EROFS row stands in");
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{folder};
    makeFiles({"a.txt", "b.txt", "P0.txt", "Фото.jpg"});
    QVERIFY(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    QVERIFY(!createExclusive(folder + "/probe", "x"));
    const FolderSnapshot before = snapshotOf(folder);

    // The model assumes renames work; here every one fails for real, so the
    // folder must simply stay as it was.
    LoadedWindow window;
    FaultyFileSystem &fs = window.fs;
    Form1 &w = window.w;
    (void)w.folder().setPath(folder);
    w.Text1->setText(QStringLiteral("*"));
    for (const char *t : {"P", "upper%0", "lower%0"}) {
        w.Text2->setText(QString::fromUtf8(t));
        w.Command2->click();
        QVERIFY(fs.callCount(FaultyFileSystem::Call::Rename) > 0);
        QCOMPARE(snapshotOf(folder), before);
        QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
        QCOMPARE(w.File1->listCount(), 4);
        ++figures.jobs;
        figures.files += 4;
    }
}

void TestFaultSuite::failingDisk_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("every"); // every n-th call fails
    QTest::newRow("read-only file system, every call") << EROFS << 1;
    QTest::newRow("input/output error, every other call") << EIO << 2;
    QTest::newRow("no space, every third call") << ENOSPC << 3;
    QTest::newRow("device gone, every call") << ENODEV << 1;
}

void TestFaultSuite::failingDisk()
{
    QFETCH(int, error);
    QFETCH(int, every);
    QList<QByteArray> names;
    for (int i = 0; i < 9; ++i)
        names << "d" + QByteArray::number(i) + ".bin";
    makeFiles(names);
    Job job;
    for (int k = 0; k < 9; k += every)
        job.events.push_back({Event::Fail, k, 0, error});
    QVERIFY(runJob(job));
}

void TestFaultSuite::hundredThousandFiles()
{
    QList<QByteArray> names;
    names.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        names << "img_" + QByteArray::number(i) + (i % 3 ? ".jpg" : ".png");
    // A few of the new names already taken, by files of the same folder.
    names << "Photo17.jpg"
          << "Photo50000.png";
    makeFiles(names);
    Job job;
    job.templateText = QStringLiteral("Photo");
    job.events = {{Event::VanishLater, 100, 5000, 0},
                  {Event::AppearAtLater, 200, 60000, 0},
                  {Event::Fail, 300, 0, EIO}};
    QVERIFY(runJob(job));
}

QTEST_MAIN(TestFaultSuite)
#include "tst_fault_suite.moc"
