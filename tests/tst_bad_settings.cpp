// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The main window started on damaged, hostile or unreachable settings: it must
// load, keep the design value wherever a stored value does not convert, never
// crash, and write back at exit whatever it still can.
#include "core/app/number_text.h"
#include "core/measure/size_text.h"
#include "core/settings/settings_store.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUtf8StringView>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace tarsiko;

namespace {

constexpr int designValue = std::numeric_limits<int>::min(); // "not applied"
// Where the stored default of 1 twip puts an edge whose key is missing.
constexpr int missing = 0;

// A settings folder of its own for one window.
class ConfigHome {
public:
    ConfigHome()
    {
        QDir().mkpath(folder());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    QString folder() const { return dir_.path() + QStringLiteral("/Tarsiko"); }
    QString file() const { return folder() + QStringLiteral("/Tarsiko.conf"); }
    bool write(const QByteArray &bytes) const
    {
        QFile f(file());
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// A tmpfs over a folder, made read-only once filled; undone on leaving.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString &folder) : path_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~ReadOnlyMount()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

// Where a new window stands before any stored position applies.
QPoint designPosition()
{
    Form1 w;
    return w.pos();
}

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

class TestBadSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loadsWhatConverts_data();
    void loadsWhatConverts();
    void positionOutsideEveryScreen_data();
    void positionOutsideEveryScreen();
    void unreadableFile();
    void rememberedFolderKeepsItsBytes_data();
    void rememberedFolderKeepsItsBytes();
    void readOnlyConfigFolder();
    void notARegularFile_data();
    void notARegularFile();
    void folderWrittenByQSettings_data();
    void folderWrittenByQSettings();

private:
    QPoint design_;
    QTemporaryDir folder_; // a folder a sound file may remember
};

void TestBadSettings::initTestCase()
{
    QVERIFY(folder_.isValid());
    ConfigHome home;
    design_ = designPosition();
    // The design position must differ from every position stored below, or
    // "kept the design value" could not be told from "applied".
    QVERIFY(design_ != QPoint(0, 0));
}

void TestBadSettings::loadsWhatConverts_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<int>("left"); // pixels, or designValue
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("check1");
    QTest::addColumn<bool>("check2");
    QTest::addColumn<bool>("check4");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<bool>("folderApplied");

    // %DIR% stands for a folder that exists.
    QTest::newRow("sound file, every value applied")
        << QByteArray("[position]\nleft=1500\ntop=750\n[directory]\ncheck=1\nvalue=%DIR%\n"
                      "[hidden]\nvalue=1\n[fail]\nvalue=1\n[type]\nvalue=jpg\n")
        << 100 << 50 << true << true << true << "jpg" << true;
    QTest::newRow("words where numbers belong")
        << QByteArray("[position]\nleft=abc\ntop=12px\n[directory]\ncheck=yes\nvalue=%DIR%\n"
                      "[hidden]\nvalue=on\n[fail]\nvalue=true\n[type]\nvalue=txt\n")
        << designValue << designValue << false << false << false << "txt" << true;
    QTest::newRow("left garbage, top still applied")
        << QByteArray("[position]\nleft=left\ntop=1500\n") << designValue << 100 << false << false
        << false << "*" << false;
    QTest::newRow("numbers past every range")
        << QByteArray("[position]\nleft=1e39\ntop=-99999999999999999999999999999999999999999\n"
                      "[directory]\ncheck=32768\n[hidden]\nvalue=1e300\n[fail]\nvalue=-1e400\n")
        << designValue << designValue << false << false << false << "*" << false;
    QTest::newRow("states that are numbers but neither 0 nor 1")
        << QByteArray("[directory]\ncheck=-1\n[hidden]\nvalue=2\n[fail]\nvalue=32767\n") << missing
        << missing << false << false << false << "*" << false;
    QTest::newRow("states as fractions round to the nearest, halves to even")
        << QByteArray("[directory]\ncheck=0.6\n[hidden]\nvalue=0.5\n[fail]\nvalue=1.5\n") << missing
        << missing << true << false << false << "*" << false;
    QTest::newRow("negative positions partly on the screen are kept")
        << QByteArray("[position]\nleft=-150\ntop=-300\n") << -10 << -20 << false << false << false
        << "*" << false;
    QTest::newRow("NaN and infinity")
        << QByteArray("[position]\nleft=nan\ntop=inf\n[directory]\ncheck=NaN\n[hidden]\n"
                      "value=-inf\n[fail]\nvalue=infinity\n")
        << designValue << designValue << false << false << false << "*" << false;
    // The quotes are those QSettings puts round a text with spaces at its
    // ends: the number inside them is read.
    QTest::newRow("hexadecimal and quoted numbers")
        << QByteArray("[position]\nleft=0x10\ntop=\" 1500 \"\n[hidden]\nvalue=0x1\n") << designValue
        << 100 << false << false << false << "*" << false;
    QTest::newRow("binary bytes everywhere")
        << QByteArray("[position]\nleft=\x01\x02\xff\xfe\ntop=\xc3\x28\n[directory]\ncheck=1\n"
                      "value=\xff\xfe/\x01\n[hidden]\nvalue=\x7f\n[fail]\nvalue=\xe2\x82\n"
                      "[type]\nvalue=txt\n")
        << designValue << designValue << true << false << false << "txt" << false;
    QTest::newRow("zero bytes inside values")
        << QByteArray("[position]\nleft=15\0"
                      "00\ntop=1\n[type]\nvalue=a\0b\n",
                      40)
        << designValue << missing << false << false << false << "*" << false;
    // Lists and typed values of other settings files are plain text here:
    // none of them is a number, and the extension is exactly what was typed.
    // A byte array holds text, as QSettings reads it.
    QTest::newRow("lists and typed values are text")
        << QByteArray("[position]\nleft=1500, 750\ntop=@ByteArray(750)\n[directory]\n"
                      "check=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\nvalue=@Rect(1 2 3 4)\n"
                      "[hidden]\nvalue=@Variant(garbage)\n[fail]\nvalue=@Size(1 1)\n"
                      "[type]\nvalue=jpg, png\n")
        << designValue << 50 << false << false << false << "jpg, png" << false;
    QTest::newRow("sections and keys mangled")
        << QByteArray("position]\nleft=1500\n[[type]]\nvalue=x\n[type\nvalue\n=jpg\n"
                      "[hidden]\nvalue\n[fail]\n=1\n")
        << missing << missing << false << false << false << "*" << false;
    QTest::newRow("a very long extension is cut to the box's limit")
        << (QByteArray("[type]\nvalue=") + QByteArray(100000, 'e') + '\n') << missing << missing
        << false << false << false << QString(255, QLatin1Char('e')) << false;
    // No path holds a NUL; the system would read the folder's name only up
    // to it, and open another folder.
    QTest::newRow("a stored folder with a NUL byte")
        << QByteArray("[directory]\ncheck=1\nvalue=%DIR%\0/sub\n", 37) << missing << missing << true
        << false << false << "*" << false;
    QTest::newRow("a stored folder with a NUL byte, as QSettings writes it")
        << QByteArray("[directory]\ncheck=1\nvalue=@String(%DIR%\\0/sub)\n") << missing << missing
        << true << false << false << "*" << false;
    QTest::newRow("a stored folder that does not exist")
        << QByteArray("[directory]\ncheck=1\nvalue=/nonexistent/"
                      "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0\n")
        << missing << missing << true << false << false << "*" << false;
}

void TestBadSettings::loadsWhatConverts()
{
    QFETCH(QByteArray, conf);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, check1);
    QFETCH(bool, check2);
    QFETCH(bool, check4);
    QFETCH(QString, text1);
    QFETCH(bool, folderApplied);

    ConfigHome home;
    conf.replace("%DIR%", QFile::encodeName(folder_.path()));
    QVERIFY(home.write(conf));

    auto w = std::make_unique<Form1>();
    const QString startFolder = w->Dir1->path();
    w->Form_Load();

    QCOMPARE(w->x(), left == designValue ? design_.x() : left);
    QCOMPARE(w->y(), top == designValue ? design_.y() : top);
    QCOMPARE(w->Check1->isChecked(), check1);
    QCOMPARE(w->Check2->isChecked(), check2);
    QCOMPARE(w->Check4->isChecked(), check4);
    QCOMPARE(w->Text1->text(), text1);
    if (folderApplied) {
        QCOMPARE(w->Dir1->path(), folder_.path());
    } else {
        // The root for a missing folder; the start folder for one that does
        // not open.
        QVERIFY2(w->Dir1->path() == QStringLiteral("/") || w->Dir1->path() == startFolder,
                 qPrintable(w->Dir1->path()));
    }
    // The load ran to its end: the summary was shown.
    QCOMPARE(w->Label4->text(), QStringLiteral("Готово"));

    // The window still works after such a start: a new extension relists.
    w->Text1->setText(QStringLiteral("none-such"));
    QVERIFY(w->Label3->text().endsWith(QStringLiteral("*.none-such")));

    // At exit everything is written again in sound form.
    w->Check2->setChecked(true);
    const QPoint at = w->pos();
    w->Command3->click();
    w.reset();
    SettingsStore st(home.file());
    const auto number = [&](const char *key) {
        return textToSingle(st.ReadSetting("position", key, "x"), userDecimalSeparator());
    };
    QCOMPARE(number("left"), std::optional<float>(float(at.x() * 15)));
    QCOMPARE(number("top"), std::optional<float>(float(at.y() * 15)));
    QCOMPARE(st.ReadSetting("type", "value", "gone"), QStringLiteral("none-such"));
    QCOMPARE(st.ReadSetting("hidden", "value", "gone"), QStringLiteral("1"));
    QCOMPARE(st.ReadSetting("fail", "value", "gone"),
             check4 ? QStringLiteral("1") : QStringLiteral("gone"));
    QCOMPARE(st.ReadSetting("directory", "check", "gone"),
             check1 ? QStringLiteral("1") : QStringLiteral("gone"));
}

void TestBadSettings::positionOutsideEveryScreen_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("top");
    QTest::newRow("far right and below") << QByteArray("150000") << QByteArray("150000");
    QTest::newRow("far left") << QByteArray("-90000") << QByteArray("300");
    QTest::newRow("far above") << QByteArray("300") << QByteArray("-90000");
    QTest::newRow("largest single") << QByteArray("3.402823e38") << QByteArray("-3.402823e38");
    QTest::newRow("just past the right edge") << QByteArray("%RIGHT%") << QByteArray("0");
}

void TestBadSettings::positionOutsideEveryScreen()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, top);
    const QRect screen = screenRect();
    left.replace("%RIGHT%", QByteArray::number((screen.right() + 1) * 15));

    ConfigHome home;
    QVERIFY(home.write("[position]\nleft=" + left + "\ntop=" + top + "\n"));
    {
        Form1 w;
        w.Form_Load();
        const QRect shown(w.pos(), w.size());
        // Brought whole onto the screen, since it fits there.
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("window at %1,%2 on %3x%4")
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));
        w.Command3->click();
    }
    // Not moved by the user: the position of the screen that is missing
    // today is stored again exactly as it was.
    SettingsStore kept(home.file());
    QCOMPARE(kept.ReadSetting("position", "left", "gone").toUtf8(), left);
    QCOMPARE(kept.ReadSetting("position", "top", "gone").toUtf8(), top);

    // Moved by the user: where it now stands is stored.
    Form1 w;
    w.Form_Load();
    w.move(w.pos() + QPoint(7, 3));
    const QPoint moved = w.pos();
    w.Command3->click();
    SettingsStore after(home.file());
    QCOMPARE(after.ReadSetting("position", "left", "gone"), QString::number(moved.x() * 15));
    QCOMPARE(after.ReadSetting("position", "top", "gone"), QString::number(moved.y() * 15));

    // One pixel of the window on the screen is enough to keep it exactly.
    ConfigHome again;
    const int x = screen.right(); // the window's left column is the screen's last
    const int y = 1 - w.height(); // and its bottom row the screen's first
    QVERIFY(again.write("[position]\nleft=" + QByteArray::number(x * 15) +
                        "\ntop=" + QByteArray::number(y * 15) + "\n"));
    Form1 w2;
    w2.Form_Load();
    QCOMPARE(w2.pos(), QPoint(x, y));
}

void TestBadSettings::unreadableFile()
{
    ConfigHome home;
    // A folder where the file should be cannot be read or replaced, root or not.
    QVERIFY(QDir().mkpath(home.file()));
    QFile keep(home.file() + "/keep");
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("kept") == 4);
    keep.close();
    {
        Form1 w;
        w.Form_Load();
        QCOMPARE(w.pos(), QPoint(missing, missing));
        QVERIFY(!w.Check1->isChecked());
        QCOMPARE(w.Text1->text(), QStringLiteral("*"));
        QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
        w.Check2->setChecked(true);
        w.Text1->setText(QStringLiteral("png"));
        w.Command3->click();
    }
    // Nothing was replaced: the folder and what it holds are still there.
    QVERIFY(QFileInfo(home.file()).isDir());
    QVERIFY(QFileInfo::exists(home.file() + "/keep"));
}

void TestBadSettings::rememberedFolderKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a byte that is not UTF-8, beside its lookalike") << QByteArray("u8/\xff");
    QTest::newRow("a line break") << QByteArray("line\nbreak");
    QTest::newRow("a cut-off sequence and a backslash") << QByteArray("\xd0\\x");
    QTest::newRow("Cyrillic, stored as it is") << QByteArray("\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe");
}

void TestBadSettings::rememberedFolderKeepsItsBytes()
{
    QFETCH(QByteArray, name);
    QTemporaryDir tree;
    const QByteArray root = QFile::encodeName(tree.path());
    const QByteArray folder = root + '/' + name;
    QVERIFY(QDir().mkpath(QFile::decodeName(root + "/u8")));
    // The folder that a lossy decoding of "u8/\xff" would name.
    QVERIFY(QDir().mkpath(QFile::decodeName(root + "/u8/\xef\xbf\xbd")));
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);

    ConfigHome home;
    {
        Form1 w;
        w.Form_Load();
        QVERIFY(w.folder().setPath(folder));
        w.Check1->setChecked(true);
        w.Command3->click();
    }
    if (!QUtf8StringView(name).isValidUtf8() || name.contains('\n'))
        QVERIFY2(!home.read().contains(name), home.read().constData());
    else
        QVERIFY2(home.read().contains("value=" + folder + '\n'), home.read().constData());
    Form1 again;
    again.Form_Load();
    QCOMPARE(again.Dir1->pathBytes(), folder);
    QVERIFY(again.Check1->isChecked());
}

void TestBadSettings::readOnlyConfigFolder()
{
    ConfigHome home;
    ReadOnlyMount mount(home.folder());
    if (!mount.mounted())
        QSKIP("no right to mount a read-only folder here");
    const QByteArray conf =
        "[position]\nleft=1500\ntop=750\n[hidden]\nvalue=1\n[type]\nvalue=jpg\n";
    QVERIFY(home.write(conf));
    QVERIFY(mount.makeReadOnly());
    QVERIFY(!QFile(home.folder() + "/probe").open(QIODevice::WriteOnly));
    {
        Form1 w;
        w.Form_Load();
        QCOMPARE(w.pos(), QPoint(100, 50));
        QVERIFY(w.Check2->isChecked());
        QCOMPARE(w.Text1->text(), QStringLiteral("jpg"));
        w.Text1->setText(QStringLiteral("png"));
        w.Check2->setChecked(false);
        w.Command3->click();
    }
    // The writes failed quietly and the stored file is as it was.
    QCOMPARE(home.read(), conf);
}

void TestBadSettings::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a link to the endless zero device") << "link to zero";
    QTest::newRow("a sparse file of 100 GB") << "sparse";
}

// Whatever stands in the settings' place, the window starts with the design
// values and writes nothing there, nor through it, at exit.
void TestBadSettings::notARegularFile()
{
    QFETCH(QString, kind);
    ConfigHome home;
    const QByteArray path = QFile::encodeName(home.file());
    const QByteArray fifo = QFile::encodeName(home.folder() + "/pipe");
    constexpr qint64 size = qint64(100) << 30;
    const QByteArray head = "[type]\nvalue=jpg\n";
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "link to fifo") {
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0 && ::symlink("pipe", path.constData()) == 0);
    } else if (kind == "link to zero") {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    } else {
        QFile f(home.file());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size));
    }
    const QStringList before =
        QDir(home.folder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    {
        Form1 w;
        w.Form_Load();
        QCOMPARE(w.Text1->text(), QStringLiteral("*"));
        QVERIFY(!w.Check1->isChecked());
        QCOMPARE(w.Label4->text(), QStringLiteral("Готово"));
        w.Check2->setChecked(true);
        w.Text1->setText(QStringLiteral("png"));
        w.Command3->click();
    }
    struct stat st;
    QCOMPARE(::lstat(path.constData(), &st), 0);
    if (kind == "fifo")
        QVERIFY(S_ISFIFO(st.st_mode));
    else if (kind == "sparse")
        QVERIFY(S_ISREG(st.st_mode) && st.st_size == size);
    else
        QVERIFY(S_ISLNK(st.st_mode));
    if (kind == "sparse") {
        QFile f(home.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(head.size() + 1), head + '\0');
    }
    QCOMPARE(QDir(home.folder())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
}

void TestBadSettings::folderWrittenByQSettings_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a comma") << QByteArray("2024, summer");
    QTest::newRow("a semicolon and an equals sign") << QByteArray("a;b=c");
    QTest::newRow("a backslash and quotes") << QByteArray("C:\\ \"old\"");
    QTest::newRow("a leading @ and spaces at the end") << QByteArray("@home  ");
}

// A folder remembered by an earlier version, which wrote through QSettings'
// INI format, is found again; what this version writes back, QSettings reads.
void TestBadSettings::folderWrittenByQSettings()
{
    QFETCH(QByteArray, name);
    QTemporaryDir tree;
    const QByteArray folder = QFile::encodeName(tree.path()) + '/' + name;
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    ConfigHome home;
    {
        QSettings older(home.file(), QSettings::IniFormat);
        older.setValue("directory/check", "1");
        older.setValue("directory/value", QFile::decodeName(folder));
        older.setValue("type/value", "a,b");
    }
    {
        Form1 w;
        w.Form_Load();
        QCOMPARE(w.Dir1->pathBytes(), folder);
        QVERIFY(w.Check1->isChecked());
        QCOMPARE(w.Text1->text(), QStringLiteral("a,b"));
        w.Text1->setText(QStringLiteral("x=y"));
        w.Command3->click();
    }
    QSettings newer(home.file(), QSettings::IniFormat);
    QCOMPARE(newer.value("directory/value").toString(), QFile::decodeName(folder));
    QCOMPARE(newer.value("type/value").toString(), QStringLiteral("x=y"));
}

QTEST_MAIN(TestBadSettings)
#include "tst_bad_settings.moc"
