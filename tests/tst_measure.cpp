// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The size measurement and the summary line on the real main window, over
// real temporary folders.
#include "core/fs/faulty_file_system.h"
#include "core/measure/size_text.h"
#include "core/settings/settings_store.h"
#include "list_text.h"
#include "temp_folder.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_bar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace tarsiko;

namespace {

const QString measuring = QStringLiteral("измерение размера файлов");

// A file of `size` bytes that takes no room on the disk.
bool createSparse(TempFolder &dir, const QByteArray &name, off_t size)
{
    return dir.create(name) && ::truncate(dir.pathOf(name).constData(), size) == 0;
}

// The main window started as the program starts it, then showing `dir` with
// the extension box holding `extension`; measuring is off.
std::unique_ptr<Form1> openWindow(FileSystem &fs, const TempFolder &dir, const QString &extension)
{
    auto w = std::make_unique<Form1>(fs);
    w->Form_Load();
    w->Check4->setChecked(false);
    w->Text1->setText(extension);
    (void)w->folder().setPath(dir.pathText().toUtf8());
    return w;
}

} // namespace

class TestMeasure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void measuredAndCountLines();
    void linesShowTheFilterAsTyped_data();
    void linesShowTheFilterAsTyped();
    void progressMovesWhileMeasuring();
    void singleFileKeepsTheBarsMaximum();
    void unreadableLengthEndsTheMeasurement_data();
    void unreadableLengthEndsTheMeasurement();
    void emptyList();
    void totalBeyond32Bits();
    void linksCountWhatTheyReach();
    void moreFilesThanSixteenBitsCount();
    void startUpReadsAndMeasuresOnce_data();
    void startUpReadsAndMeasuresOnce();
};

void TestMeasure::initTestCase()
{
    // The summary follows the user's locale; these tests read it under a
    // Russian one, where the separator is a comma.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QCOMPARE(userDecimalSeparator(), QChar(u','));
}

void TestMeasure::measuredAndCountLines()
{
    TempFolder dir;
    QVERIFY(createSparse(dir, "a.txt", 2000000));
    QVERIFY(createSparse(dir, "b.txt", 2000000));
    QVERIFY(createSparse(dir, "c.txt", 1000000));
    QVERIFY(createSparse(dir, "other.dat", 7777));
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("txt"));
    QCOMPARE(w->File1->listCount(), 3);
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.txt"));

    w->Check4->setChecked(true);
    QCOMPARE(w->Label3->text(), QStringLiteral("4,7683 Мбайт в 3 файлах(-е) *.txt"));
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));
    QCOMPARE(w->ProgressBar1->value(), 0);
    QCOMPARE(w->s, 2);
    // Shown again without a new measurement, the line stays the same.
    w->ShowFileSummary();
    QCOMPARE(w->Label3->text(), QStringLiteral("4,7683 Мбайт в 3 файлах(-е) *.txt"));

    w->Check4->setChecked(false);
    QCOMPARE(w->Label3->text(), QStringLiteral("3 файл(-ов) *.txt"));
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));

    // Checked again, it measures anew.
    QVERIFY(::truncate(dir.pathOf("a.txt").constData(), 3000000) == 0);
    w->Check4->setChecked(true);
    QCOMPARE(w->Label3->text(), QStringLiteral("5,7219 Мбайт в 3 файлах(-е) *.txt"));
}

void TestMeasure::linesShowTheFilterAsTyped_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "txt" << false << "1 файл(-ов) *.txt";
    QTest::newRow("markup, unmeasured") << "<u>txt</u>" << false << "0 файл(-ов) *.<u>txt</u>";
    QTest::newRow("markup, measured") << "<b>x</b>" << true << "0 байт в 0 файлах(-е) *.<b>x</b>";
    QTest::newRow("an entity") << "&lt;" << false << "0 файл(-ов) *.&lt;";
}

void TestMeasure::linesShowTheFilterAsTyped()
{
    QFETCH(QString, extension);
    QFETCH(bool, measured);
    QFETCH(QString, line);
    TempFolder dir;
    QVERIFY(dir.create("a.txt", "a"));
    auto w = openWindow(FileSystem::real(), dir, extension);
    w->Check4->setChecked(measured);
    QCOMPARE(w->Label3->text(), line);
    // What a label shows as it holds it: plain text, or text that a label
    // would not take for markup.
    for (const QLabel *l : {w->Label1, w->Label2, w->Label3, w->Label4}) {
        QVERIFY2(l->textFormat() == Qt::PlainText ||
                     (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text())),
                 qPrintable(l->objectName()));
    }
}

void TestMeasure::progressMovesWhileMeasuring()
{
    TempFolder dir;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(dir.create(name, "12345"));
    FaultyFileSystem fs;
    auto w = openWindow(fs, dir, QStringLiteral("txt"));

    // What the window shows each time a length is asked for.
    QStringList status, percent;
    QList<int> values, maxima;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &) {
        if (call == FaultyFileSystem::Call::FileLength) {
            status << w->Label4->text();
            percent << w->Label3->text();
            values << w->ProgressBar1->value();
            maxima << w->ProgressBar1->maximum();
        }
        return 0;
    });
    w->Check4->setChecked(true);
    fs.clear();

    QVERIFY(fs.callCount(FaultyFileSystem::Call::FileLength) <= 3); // one look a file at most
    QCOMPARE(percent.mid(1), QStringList({"0% готово", "50% готово"}));
    QCOMPARE(status.mid(1), QStringList({measuring, measuring}));
    QCOMPARE(values.mid(1), QList<int>({0, 1}));
    QCOMPARE(maxima.mid(1), QList<int>({2, 2}));
    QCOMPARE(w->Label3->text(), QStringLiteral("15 байт в 3 файлах(-е) *.txt"));
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));
    QCOMPARE(w->ProgressBar1->value(), 0);
}

void TestMeasure::singleFileKeepsTheBarsMaximum()
{
    TempFolder dir;
    QVERIFY(dir.create("only.txt", QByteArray(1536, 'x')));
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("txt"));
    w->ProgressBar1->setMaximum(77);
    w->Check4->setChecked(true);
    QCOMPARE(w->Label3->text(), QStringLiteral("1,5 Кбайт в 1 файлах(-е) *.txt"));
    QCOMPARE(w->ProgressBar1->maximum(), 77);
    QCOMPARE(w->ProgressBar1->value(), 0);
}

void TestMeasure::unreadableLengthEndsTheMeasurement_data()
{
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<int>("code");
    QTest::newRow("file removed after the list was read") << true << ENOENT;
    QTest::newRow("file that cannot be reached") << false << EACCES;
}

void TestMeasure::unreadableLengthEndsTheMeasurement()
{
    QFETCH(bool, removeFile);
    QFETCH(int, code);

    TempFolder dir;
    QVERIFY(dir.create("a.txt", QByteArray(100, 'a')));
    QVERIFY(dir.create("b.txt", QByteArray(200, 'b')));
    QVERIFY(dir.create("c.txt", QByteArray(300, 'c')));
    FaultyFileSystem fs;
    auto w = openWindow(fs, dir, QStringLiteral("txt"));
    QCOMPARE(w->File1->listCount(), 3);
    if (removeFile)
        QVERIFY(dir.remove("b.txt"));
    else
        fs.failWhenPathContains(FaultyFileSystem::Call::FileLength, "/b.txt", code);

    // Started by the check box, it ends quietly: the progress lines stay.
    const int before = fs.callCount(FaultyFileSystem::Call::FileLength);
    w->Check4->setChecked(true);
    // It ends at the failure: the file after it is not looked at.
    QVERIFY(fs.callCount(FaultyFileSystem::Call::FileLength) - before <= 2);
    QCOMPARE(w->Label3->text(), QStringLiteral("0% готово"));
    QCOMPARE(w->Label4->text(), measuring);

    // The failure reaches the caller; the total so far stays in bytes.
    const Status measured = w->MeasureListedFiles();
    QVERIFY(!measured);
    QCOMPARE(measured.error().code, code);
    QCOMPARE(measured.error().path, dir.pathOf("b.txt"));
    QCOMPARE(w->flsize, 100.0);
    QCOMPARE(w->s, 0);
    // As at start-up, a summary shown after the failure names that partial total.
    w->ShowFileSummary();
    QCOMPARE(w->Label3->text(), QStringLiteral("100 байт в 3 файлах(-е) *.txt"));
}

void TestMeasure::emptyList()
{
    TempFolder dir;
    QVERIFY(dir.create("picture.jpg", "x"));
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("txt"));
    QCOMPARE(w->Label3->text(), QStringLiteral("0 файл(-ов) *.txt"));
    w->Check4->setChecked(true);
    QCOMPARE(w->Label3->text(), QStringLiteral("0 байт в 0 файлах(-е) *.txt"));
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));
    // An empty extension box ends the line in "*.".
    w->Text1->setText(QString());
    QCOMPARE(w->Label3->text(), QStringLiteral("0 байт в 0 файлах(-е) *."));
}

void TestMeasure::totalBeyond32Bits()
{
    TempFolder dir;
    QVERIFY(createSparse(dir, "disk1.img", off_t(3) << 30));
    QVERIFY(createSparse(dir, "disk2.img", off_t(3) << 29));
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("img"));
    w->Check4->setChecked(true);
    // 4.5 GiB; a 32-bit total would wrap to 512 MiB.
    QCOMPARE(w->Label3->text(), QStringLiteral("4,5 Гбайт в 2 файлах(-е) *.img"));
}

void TestMeasure::linksCountWhatTheyReach()
{
    TempFolder dir;
    QVERIFY(dir.create("data.txt", QByteArray(400, 'd')));
    QVERIFY(dir.createLink("link.txt", "data.txt"));
    QVERIFY(dir.createLink("stale.txt", "missing")); // its own length: 7
    // Links that lead nowhere for other reasons than a missing target: a
    // loop, and a path through a file. Each counts its own length too.
    QVERIFY(dir.createLink("loop.txt", "loop.txt"));     // 8
    QVERIFY(dir.createLink("via.txt", "data.txt/more")); // 13
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("txt"));
    QCOMPARE(w->File1->listCount(), 5);
    w->Check4->setChecked(true);
    // 400 through the link, 400 for the file, 7 + 8 + 13 for the links that
    // lead nowhere.
    QCOMPARE(w->Label3->text(), QStringLiteral("828 байт в 5 файлах(-е) *.txt"));
}

void TestMeasure::moreFilesThanSixteenBitsCount()
{
    TempFolder dir;
    const int count = 40000;
    for (int i = 0; i < count; ++i)
        QVERIFY(dir.create("f" + QByteArray::number(i) + ".txt", "x"));
    auto w = openWindow(FileSystem::real(), dir, QStringLiteral("txt"));
    QCOMPARE(w->Label3->text(), QStringLiteral("40000 файл(-ов) *.txt"));
    w->Check4->setChecked(true);
    // 40000 bytes: 39,0625 cut to six characters.
    QCOMPARE(w->Label3->text(), QStringLiteral("39,062 Кбайт в 40000 файлах(-е) *.txt"));
}

void TestMeasure::startUpReadsAndMeasuresOnce_data()
{
    QTest::addColumn<int>("workingFiles"); // x0.dat ... in the working folder
    QTest::addColumn<bool>("rememberedThere");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("rememberedReads");
    QTest::addColumn<int>("workingReadsWanted");

    const QStringList remembered{".c.dat", "a.dat", "b.dat"};
    const QString rememberedSummary = QStringLiteral("12 байт в 3 файлах(-е) *.dat");
    QTest::newRow("remembered folder read once")
        << 2 << true << remembered << rememberedSummary << 1 << 0;
    QTest::newRow("working folder of many files, remembered folder small")
        << 3000 << true << remembered << rememberedSummary << 1 << 0;
    QTest::newRow("remembered folder gone: the working folder, once")
        << 2 << false << QStringList{"x0.dat", "x1.dat"}
        << QStringLiteral("8 байт в 2 файлах(-е) *.dat") << 0 << 1;
}

// Start-up restores a folder, the hidden-files switch, measuring and an
// extension, each of which sets off the file list and the summary; only the
// folder shown is read, once for its files, each file is measured once, and
// the lines are those of a single measurement. The working folder the program
// starts in is read only when the remembered one cannot be shown.
void TestMeasure::startUpReadsAndMeasuresOnce()
{
    QFETCH(int, workingFiles);
    QFETCH(bool, rememberedThere);
    QFETCH(QStringList, listed);
    QFETCH(QString, summary);
    QFETCH(int, rememberedReads);
    QFETCH(int, workingReadsWanted);

    TempFolder dir, working;
    for (const char *n : {"a.dat", "b.dat", ".c.dat", "d.txt"})
        QVERIFY(dir.create(n, "1234"));
    for (int i = 0; i < workingFiles; ++i)
        QVERIFY(working.create("x" + QByteArray::number(i) + ".dat", "1234"));
    const QString remembered = rememberedThere ? dir.pathText() : dir.pathText() + "/gone";
    {
        SettingsStore st;
        QVERIFY(st.WriteSetting(QStringLiteral("directory"), QStringLiteral("check"),
                                QStringLiteral("1")));
        QVERIFY(st.WriteSetting(QStringLiteral("directory"), QStringLiteral("value"), remembered));
        QVERIFY(st.WriteSetting(QStringLiteral("hidden"), QStringLiteral("value"),
                                QStringLiteral("1")));
        QVERIFY(
            st.WriteSetting(QStringLiteral("fail"), QStringLiteral("value"), QStringLiteral("1")));
        QVERIFY(st.WriteSetting(QStringLiteral("type"), QStringLiteral("value"),
                                QStringLiteral("dat")));
        QVERIFY(st.sync());
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.pathText()));
    struct BackTo {
        QString folder;
        ~BackTo() { QDir::setCurrent(folder); }
    } backTo{before};

    FaultyFileSystem fs;
    int folderReads = 0, workingSeen = 0, workingReads = 0;
    fs.setRule([&](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::ListFolder && path == dir.path())
            ++folderReads;
        if ((call == FaultyFileSystem::Call::ListFolder ||
             call == FaultyFileSystem::Call::OpenFolder) &&
            path == working.path()) {
            ++workingSeen;
            workingReads += call == FaultyFileSystem::Call::ListFolder;
        }
        return 0;
    });
    Form1 w(fs);
    const int lengthsBefore = fs.callCount(FaultyFileSystem::Call::FileLength);
    w.Form_Load();
    QCOMPARE(shown(*w.File1), listed);
    // Once: the folder list's reading serves the file list too.
    QCOMPARE(folderReads, rememberedReads);
    QCOMPARE(workingReads, workingReadsWanted);
    if (workingReadsWanted == 0)
        QCOMPARE(workingSeen, 0); // not even opened
    // Measured once, not again for each setting restored.
    QVERIFY(fs.callCount(FaultyFileSystem::Call::FileLength) - lengthsBefore <= listed.size());
    QCOMPARE(w.Label3->text(), summary);
    QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
    QVERIFY(QFile::remove(w.settingsFile()));
}

QTEST_MAIN(TestMeasure)
#include "tst_measure.moc"
