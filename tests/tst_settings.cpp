// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The settings store and the number texts it keeps.
#include "core/app/number_text.h"
#include "core/chrome/screen_place.h"
#include "core/fs/faulty_file_system.h"
#include "core/settings/settings_store.h"
#include "tmpfs_mount.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUtf8StringView>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tarsiko;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeFollowsConfigHome();
    void readWriteAndDefaults();
    void deleteSection();
    void unwritableStoreFailsQuietly();
    void handWrittenValues_data();
    void handWrittenValues();
    void roundTrip_data();
    void roundTrip();
    void notARegularFile_data();
    void notARegularFile();
    void linkToARegularFileIsFollowed();
    void keptAsWritten_data();
    void keptAsWritten();
    void writtenByQSettings_data();
    void writtenByQSettings();
    void sizeLimit_data();
    void sizeLimit();
    void linksKept_data();
    void linksKept();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void singleText_data();
    void singleText();
    void readSingle_data();
    void readSingle();
    void readState_data();
    void readState();
    void place_data();
    void place();
};

void TestSettings::storeFollowsConfigHome()
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCOMPARE(SettingsStore::defaultFile(), home.path() + "/Tarsiko/Tarsiko.conf");
    {
        SettingsStore st;
        QVERIFY(st.WriteSetting("type", "value", "jpg"));
        QVERIFY(st.sync());
    }
    QFile f(home.path() + "/Tarsiko/Tarsiko.conf");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.contains("[type]") && text.contains("value=jpg"), text.constData());
}

void TestSettings::readWriteAndDefaults()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    {
        SettingsStore st(file);
        QCOMPARE(st.ReadSetting("position", "left", "1"), QString("1"));
        QVERIFY(st.WriteSetting("type", "value", ""));
        QVERIFY(st.WriteSetting("directory", "value", "/home/ира/Фото"));
        QVERIFY(st.WriteSetting("position", "left", "-150"));
        QVERIFY(st.sync());
    }
    SettingsStore again(file);
    // A key stored with empty text reads as empty text, not as the default.
    QCOMPARE(again.ReadSetting("type", "value", "*"), QString());
    QCOMPARE(again.ReadSetting("directory", "value", "\\"), QString("/home/ира/Фото"));
    QCOMPARE(again.ReadSetting("position", "left", "1"), QString("-150"));
    QCOMPARE(again.ReadSetting("position", "top", "1"), QString("1"));
    QCOMPARE(again.ReadSetting("hidden", "value", "0"), QString("0"));
}

void TestSettings::deleteSection()
{
    QTemporaryDir dir;
    SettingsStore st(dir.filePath("Tarsiko.conf"));
    QVERIFY(st.WriteSetting("directory", "check", "1"));
    QVERIFY(st.WriteSetting("directory", "value", "/tmp"));
    QVERIFY(st.DeleteSection("directory"));
    QCOMPARE(st.ReadSetting("directory", "value", "\\"), QString("\\"));
    QCOMPARE(st.ReadSetting("directory", "check", "0"), QString("0"));
    // Removing a section that is not there is reported as a failure.
    QVERIFY(!st.DeleteSection("directory"));
    QVERIFY(!st.DeleteSection("hidden"));
}

void TestSettings::unwritableStoreFailsQuietly()
{
    // A folder where the settings file should be: nothing can be written,
    // whoever runs the test.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Tarsiko.conf"));
    SettingsStore st(dir.filePath("Tarsiko.conf"));
    st.WriteSetting("type", "value", "txt");
    QVERIFY(!st.sync());
    QCOMPARE(SettingsStore(dir.filePath("Tarsiko.conf")).ReadSetting("type", "value", "*"),
             QString("*"));
}

namespace {

constexpr qint64 hundredGB = qint64(100) << 30;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestSettings::handWrittenValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("commas") << QByteArray("value=a,b") << "a,b";
    QTest::newRow("comma and space") << QByteArray("value=jpg, png") << "jpg, png";
    QTest::newRow("quotes") << QByteArray("value=\"txt\"") << "\"txt\"";
    QTest::newRow("spaces and tabs round a value are the line's layout")
        << QByteArray("value= \t a b \t ") << "a b";
    QTest::newRow("spaces round the equals sign") << QByteArray("value = jpg") << "jpg";
    QTest::newRow("a folder after spaces")
        << QByteArray("value =  /home/ира/Фото") << "/home/ира/Фото";
    QTest::newRow("quoted spaces are the value's")
        << QByteArray("value = \"  a b  \"") << "  a b  ";
    QTest::newRow("backslashes") << QByteArray("value=C:\\new\\x41\\") << "C:\\new\\x41\\";
    QTest::newRow("leading @") << QByteArray("value=@Invalid()") << "@Invalid()";
    QTest::newRow("a doubled @, as QSettings writes a leading one")
        << QByteArray("value=@@x") << "@x";
    QTest::newRow("a byte array as QSettings writes one")
        << QByteArray("value=@ByteArray(txt)") << "txt";
    QTest::newRow("an escape that is not this store's")
        << QByteArray("value=@ByteArray(\\xFF)") << "@ByteArray(\\xFF)";
    QTest::newRow("this program's earlier form of a line break")
        << QByteArray("value=@ByteArray(/tmp/a\\x0ab\\\\c)") << "/tmp/a\nb\\c";
    QTest::newRow("its earlier form beside Cyrillic")
        << QByteArray("value=@ByteArray(\xd1\x84\xd0\xbe\\x0a)") << "фо\n";
    QTest::newRow("semicolon and hash inside") << QByteArray("value=a;b#c") << "a;b#c";
    QTest::newRow("a second equals sign") << QByteArray("value=a=b") << "a=b";
    QTest::newRow("Windows line end") << QByteArray("value=jpg\r") << "jpg";
    QTest::newRow("empty") << QByteArray("value=") << "";
    QTest::newRow("Cyrillic") << QByteArray("value=\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe") << "фото";
}

void TestSettings::handWrittenValues()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    QVERIFY(writeFile(file, "; written by hand\n[position]\nleft=15\n\n[type]\n" + line +
                                "\n[hidden]\nvalue=1\n"));
    SettingsStore st(file);
    QCOMPARE(st.ReadSetting("type", "value", "*"), text);
    QCOMPARE(st.readBytes("type", "value", "*"), text.toUtf8());
    // The lines round it are read as ever.
    QCOMPARE(st.ReadSetting("position", "left", "1"), QString("15"));
    QCOMPARE(st.ReadSetting("hidden", "value", "0"), QString("1"));
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("asWritten"); // the file holds the value as it is
    QTest::newRow("a UTF-8 path is stored as it is") << QByteArray("/home/ира/Фото") << true;
    QTest::newRow("commas, quotes, spaces and a leading @")
        << QByteArray("@ \"a,b\" ; c ") << false;
    QTest::newRow("backslashes") << QByteArray("C:\\x41\\\\") << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("a byte that is not UTF-8") << QByteArray("u8/\xff") << false;
    QTest::newRow("what that byte's lookalike would be") << QByteArray("u8/\xef\xbf\xbd") << true;
    QTest::newRow("a cut-off sequence and a backslash")
        << QByteArray("/tmp/\xd0\\x/\xe2\x82") << false;
    QTest::newRow("a line break") << QByteArray("/tmp/a\nb") << false;
    QTest::newRow("a carriage return at the end") << QByteArray("/tmp/a\r") << false;
    QTest::newRow("text that looks like the escaped form")
        << QByteArray("@ByteArray(\\xff)") << false;
}

void TestSettings::roundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, asWritten);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    {
        SettingsStore st(file);
        QVERIFY(st.writeBytes("directory", "value", value));
        QVERIFY(st.WriteSetting("directory", "check", "1"));
        QVERIFY(st.sync());
    }
    SettingsStore again(file);
    QCOMPARE(again.readBytes("directory", "value", "\\"), value);
    QCOMPARE(again.ReadSetting("directory", "check", "0"), QString("1"));

    // The file stays text a person can read: UTF-8, one line per key, and
    // the value as it is wherever it can stand on its line.
    const QByteArray text = readFile(file);
    QVERIFY2(QUtf8StringView(text).isValidUtf8(), text.constData());
    QCOMPARE(text.count('\n'), 3);
    QCOMPARE(text.contains("\nvalue=" + value + '\n'), asWritten);
    // Another reader of such files finds the same sections and keys.
    QSettings ini(file, QSettings::IniFormat);
    QCOMPARE(ini.childGroups(), QStringList{"directory"});
    QCOMPARE(ini.value("directory/check").toString(), QString("1"));
}

void TestSettings::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a device") << "device";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a link to the endless zero device") << "link to zero";
    QTest::newRow("a sparse file of 100 GB") << "sparse";
    QTest::newRow("a link to a sparse file of 100 GB") << "link to sparse";
}

void TestSettings::notARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    const QByteArray path = QFile::encodeName(file);
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("Tarsiko.conf"));
    else if (kind == "device") {
        // A device node of the test's own (the null device), never one of
        // the system's: a store that wrote through it must harm nothing.
        if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no right to make a device node here");
    } else if (kind == "link to fifo") {
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0 && ::symlink("pipe", path.constData()) == 0);
    } else if (kind == "link to zero") {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    } else {
        QFile f(kind == "sparse" ? file : dir.filePath("big"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[type]\nvalue=jpg\n") == 17);
        QVERIFY(f.resize(hundredGB));
        if (kind != "sparse")
            QCOMPARE(::symlink("big", path.constData()), 0);
    }

    // Run where a blocked open cannot hang the test: give it five seconds.
    QString read;
    bool wrote = true, synced = true;
    QThread *worker = QThread::create([&] {
        SettingsStore st(file);
        read = st.ReadSetting("type", "value", "*");
        wrote = st.WriteSetting("type", "value", "jpg");
        synced = st.sync();
    });
    worker->start();
    const bool finished = worker->wait(QDeadlineTimer(5000));
    if (!finished) {
        // Let the blocked open through so the thread can end.
        for (const QByteArray &p : {path, fifo}) {
            const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        worker->wait();
    }
    delete worker;
    QVERIFY2(finished, "the store blocked on the settings file");
    QCOMPARE(read, QString("*"));
    QVERIFY(!wrote);
    QVERIFY(!synced);

    // What stood there still stands, and nothing else was made beside it.
    struct stat st;
    QCOMPARE(::lstat(path.constData(), &st), 0);
    if (kind == "fifo")
        QVERIFY(S_ISFIFO(st.st_mode));
    else if (kind == "folder")
        QVERIFY(S_ISDIR(st.st_mode));
    else if (kind == "device")
        QVERIFY(S_ISCHR(st.st_mode));
    else if (kind == "sparse")
        QVERIFY(S_ISREG(st.st_mode));
    else
        QVERIFY(S_ISLNK(st.st_mode));
    QStringList expected{"Tarsiko.conf"};
    if (kind == "link to fifo")
        expected.append("pipe");
    if (kind.contains("sparse")) {
        // Neither cut nor rewritten.
        const QString big = kind == "sparse" ? file : dir.filePath("big");
        QCOMPARE(QFileInfo(big).size(), hundredGB);
        QFile f(big);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(17), QByteArray("[type]\nvalue=jpg\n"));
        if (kind != "sparse")
            expected.append("big");
    }
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

void TestSettings::linkToARegularFileIsFollowed()
{
    // Settings kept in a dotfiles folder, linked into the config folder.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("dotfiles"));
    const QString target = dir.filePath("dotfiles/Tarsiko.conf");
    const QString file = dir.filePath("Tarsiko.conf");
    QVERIFY(writeFile(target, "[type]\nvalue=png\n"));
    QCOMPARE(::symlink("dotfiles/Tarsiko.conf", QFile::encodeName(file).constData()), 0);
    {
        SettingsStore st(file);
        QCOMPARE(st.ReadSetting("type", "value", "*"), QString("png"));
        QVERIFY(st.WriteSetting("type", "value", "jpg"));
        QVERIFY(st.sync());
    }
    QVERIFY(QFileInfo(file).isSymLink());
    QCOMPARE(readFile(target), QByteArray("[type]\nvalue=jpg\n"));
}

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void TestSettings::keptAsWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("steps"); // "set|section|key|value", "delete|section", "sync",
                                            // "edit|bytes" (another program writes the file)
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("comments, blank lines and unknown keys stay; a value changes in place")
        << QByteArray("; by hand\n\n[position]\n# where it stood\nleft=15\ntop=30\nmine=kept\n\n"
                      "[other program]\nx=1\n[type]\nvalue=txt\n")
        << QStringList{"set|position|left|150", "set|type|value|jpg"}
        << QByteArray("; by hand\n\n[position]\n# where it stood\nleft=150\ntop=30\nmine=kept\n\n"
                      "[other program]\nx=1\n[type]\nvalue=jpg\n");
    QTest::newRow("a new key goes after its section's last key")
        << QByteArray("[directory]\ncheck=1\n\n[type]\nvalue=*\n")
        << QStringList{"set|directory|value|/tmp"}
        << QByteArray("[directory]\ncheck=1\nvalue=/tmp\n\n[type]\nvalue=*\n");
    QTest::newRow("a new section at the end, after a blank line")
        << QByteArray("[type]\nvalue=*") << QStringList{"set|hidden|value|1"}
        << QByteArray("[type]\nvalue=*\n\n[hidden]\nvalue=1\n");
    QTest::newRow("a section goes with its lines, its comments stay")
        << QByteArray("[hidden]\n; why\nvalue=1\n\n[type]\nvalue=*\n")
        << QStringList{"delete|hidden"} << QByteArray("; why\n[type]\nvalue=*\n");
    QTest::newRow("removed and written again, run after run, the file does not grow")
        << QByteArray("[type]\nvalue=*\n\n[hidden]\nvalue=1\n")
        << QStringList{"delete|hidden", "sync", "set|hidden|value|1", "sync",
                       "delete|hidden", "sync", "set|hidden|value|1"}
        << QByteArray("[type]\nvalue=*\n\n[hidden]\nvalue=1\n");
    QTest::newRow("Windows line ends and a byte-order mark stay")
        << QByteArray("\xef\xbb\xbf[type]\r\nvalue=*\r\n")
        << QStringList{"set|type|value|jpg", "set|hidden|value|1"}
        << QByteArray("\xef\xbb\xbf[type]\r\nvalue=jpg\r\n\r\n[hidden]\r\nvalue=1\r\n");
    QTest::newRow("a value written again as it was keeps its hand-written form")
        << QByteArray("[type]\nvalue=a,b\n") << QStringList{"set|type|value|a,b"}
        << QByteArray("[type]\nvalue=a,b\n");
    QTest::newRow("a changed value takes the form QSettings reads")
        << QByteArray("[type]\nvalue=a,b\n") << QStringList{"set|type|value|c,d"}
        << QByteArray("[type]\nvalue=\"c,d\"\n");
    QTest::newRow("of a key given twice, the last line changes")
        << QByteArray("[type]\nvalue=a\n[type]\nvalue=b\n") << QStringList{"set|type|value|c"}
        << QByteArray("[type]\nvalue=a\n[type]\nvalue=c\n");
    QTest::newRow("the spaces round a changed value stay")
        << QByteArray("[position]\nleft = 15 \n") << QStringList{"set|position|left|30"}
        << QByteArray("[position]\nleft = 30 \n");
    QTest::newRow("spaced values written again as they were stay as they were")
        << QByteArray("[position]\nleft = 0\n\ttop\t=\t0\n[directory]\ncheck = 1\n")
        << QStringList{"set|position|left|0", "set|position|top|0", "set|directory|check|1"}
        << QByteArray("[position]\nleft = 0\n\ttop\t=\t0\n[directory]\ncheck = 1\n");
    QTest::newRow("a line another program wrote meanwhile stays")
        << QByteArray("[type]\nvalue=*\n")
        << QStringList{"set|type|value|jpg", "edit|[type]\nvalue=*\n[theirs]\nkey=1\n"}
        << QByteArray("[type]\nvalue=jpg\n[theirs]\nkey=1\n");
}

void TestSettings::keptAsWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    QVERIFY(writeFile(file, before));
    // Unusual permissions, which the new copy must keep.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(file, permissions));
    // As root, saving a file of another user's leaves it that user's.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 4321, 4322), 0);
    auto st = std::make_unique<SettingsStore>(file);
    for (const QString &step : steps) {
        const QStringList a = step.split('|');
        if (a[0] == "set") {
            QVERIFY(st->WriteSetting(a[1], a[2], a[3]));
            QCOMPARE(st->ReadSetting(a[1], a[2], "gone"), a[3]);
        } else if (a[0] == "delete") {
            QVERIFY(st->DeleteSection(a[1]));
        } else if (a[0] == "edit") {
            QVERIFY(writeFile(file, a[1].toUtf8()));
        } else {
            QVERIFY(st->sync());
            st = std::make_unique<SettingsStore>(file); // the next run
        }
    }
    QVERIFY(st->sync());
    QCOMPARE(readFile(file), after);
    QCOMPARE(entries(dir.path()), QStringList{"Tarsiko.conf"});
    QCOMPARE(QFile::permissions(file), permissions);
    if (root) {
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(4321));
        QCOMPARE(after.st_gid, gid_t(4322));
    }
}

void TestSettings::writtenByQSettings_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("bytes");      // given to QSettings as a byte array, not as a text
    QTest::addColumn<QByteArray>("line"); // what stands after "value=" in the file
    QTest::newRow("a comma") << QByteArray("a,b") << false << QByteArray("\"a,b\"");
    QTest::newRow("a semicolon") << QByteArray("a;b") << false << QByteArray("\"a;b\"");
    QTest::newRow("an equals sign") << QByteArray("a=b") << false << QByteArray("\"a=b\"");
    QTest::newRow("a hash") << QByteArray("#a") << false << QByteArray("#a");
    QTest::newRow("double quotes")
        << QByteArray("say \"hi\"") << false << QByteArray("say \\\"hi\\\"");
    QTest::newRow("backslashes") << QByteArray("C:\\dir\\") << false << QByteArray("C:\\\\dir\\\\");
    QTest::newRow("spaces at both ends") << QByteArray(" jpg ") << false << QByteArray("\" jpg \"");
    QTest::newRow("a leading @") << QByteArray("@home") << false << QByteArray("@@home");
    QTest::newRow("a tab and a line break")
        << QByteArray("a\tb\nc") << false << QByteArray("a\\tb\\nc");
    QTest::newRow("a digit after a control character") << QByteArray("\x01"
                                                                     "2")
                                                       << false << QByteArray("\\x1\\x32");
    QTest::newRow("a Cyrillic folder with a comma")
        << QByteArray("/home/\xd0\xb8\xd1\x80\xd0\xb0/2024, \xd0\xbb\xd0\xb5\xd1\x82\xd0\xbe")
        << false
        << QByteArray("\"/home/\xd0\xb8\xd1\x80\xd0\xb0/2024, \xd0\xbb\xd0\xb5\xd1\x82\xd0\xbe\"");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("/tmp/\xff") << true << QByteArray("@ByteArray(/tmp/\\xff)");
    QTest::newRow("a byte that is not UTF-8 before a hex digit")
        << QByteArray("/\xff"
                      "a,")
        << true << QByteArray("\"@ByteArray(/\\xff\\x61,)\"");
}

// Files of earlier versions, written through QSettings' INI format, read as
// QSettings reads them; what this store writes is what QSettings would have
// written, so each reads the other's.
void TestSettings::writtenByQSettings()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, bytes);
    QFETCH(QByteArray, line);
    const QVariant asGiven = bytes ? QVariant(value) : QVariant(QString::fromUtf8(value));
    QTemporaryDir dir;
    const QString older = dir.filePath("older.conf");
    {
        QSettings ini(older, QSettings::IniFormat);
        ini.setValue("position/left", "15");
        ini.setValue("type/value", asGiven);
    }
    QVERIFY2(readFile(older).contains("\nvalue=" + line + '\n'), readFile(older).constData());
    const SettingsStore fromOlder(older);
    QCOMPARE(fromOlder.readBytes("type", "value", "gone"), value);
    QCOMPARE(fromOlder.ReadSetting("position", "left", "gone"), QString("15"));

    const QString newer = dir.filePath("newer.conf");
    {
        SettingsStore st(newer);
        QVERIFY(st.writeBytes("type", "value", value));
        QVERIFY(st.sync());
    }
    QCOMPARE(readFile(newer), "[type]\nvalue=" + line + '\n');
    QCOMPARE(SettingsStore(newer).readBytes("type", "value", "gone"), value);
    const QVariant read = QSettings(newer, QSettings::IniFormat).value("type/value");
    QCOMPARE(read, asGiven);
}

void TestSettings::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("usable");
    QTest::newRow("exactly 1 MiB is read") << qint64(SettingsStore::largestFile) << true;
    QTest::newRow("a byte more is left alone") << qint64(SettingsStore::largestFile + 1) << false;
}

void TestSettings::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, usable);
    const QByteArray head = "[type]\nvalue=jpg\n; ";
    const QByteArray conf = head + QByteArray(size - head.size() - 1, 'x') + '\n';
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    QVERIFY(writeFile(file, conf));
    SettingsStore st(file);
    QCOMPARE(st.ReadSetting("type", "value", "*"), usable ? QString("jpg") : QString("*"));
    QCOMPARE(st.WriteSetting("type", "value", "png"), usable);
    QCOMPARE(st.sync(), usable);
    QByteArray expected = conf;
    if (usable)
        expected.replace("value=jpg", "value=png");
    QCOMPARE(readFile(file), expected);
}

void TestSettings::linksKept_data()
{
    QTest::addColumn<bool>("symbolic"); // the settings name is a symbolic link to the file
    QTest::addColumn<bool>("hard");     // the file has a second hard link
    QTest::newRow("a symbolic link") << true << false;
    QTest::newRow("a hard link") << false << true;
    QTest::newRow("a symbolic link to a file with a hard link") << true << true;
}

void TestSettings::linksKept()
{
    QFETCH(bool, symbolic);
    QFETCH(bool, hard);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("dotfiles"));
    const QString real = dir.filePath("dotfiles/tarsiko.conf");
    const QString file = dir.filePath("Tarsiko.conf");
    const QString second = dir.filePath("dotfiles/backup.conf");
    QVERIFY(writeFile(real, "; mine\n[type]\nvalue=png\n"));
    const QByteArray realPath = QFile::encodeName(real);
    if (symbolic)
        QCOMPARE(::symlink("dotfiles/tarsiko.conf", QFile::encodeName(file).constData()), 0);
    else
        QCOMPARE(::link(realPath.constData(), QFile::encodeName(file).constData()), 0);
    if (hard && symbolic)
        QCOMPARE(::link(realPath.constData(), QFile::encodeName(second).constData()), 0);
    struct stat before;
    QCOMPARE(::stat(realPath.constData(), &before), 0);
    {
        SettingsStore st(file);
        QCOMPARE(st.ReadSetting("type", "value", "*"), QString("png"));
        QVERIFY(st.WriteSetting("type", "value", "jpg"));
        QVERIFY(st.sync());
    }
    QCOMPARE(QFileInfo(file).isSymLink(), symbolic);
    QStringList names{file, real};
    if (hard && symbolic)
        names << second;
    for (const QString &name : names) {
        QCOMPARE(readFile(name), QByteArray("; mine\n[type]\nvalue=jpg\n"));
        struct stat now;
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &now), 0);
        QCOMPARE(now.st_nlink, before.st_nlink);
        if (hard)
            QCOMPARE(now.st_ino, before.st_ino); // written in place: still one file
    }
    QCOMPARE(entries(dir.filePath("dotfiles")).size(), hard && symbolic ? 2 : 1);
    QCOMPARE(entries(dir.path()), (QStringList{"Tarsiko.conf", "dotfiles"}));
}

void TestSettings::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<FaultyFileSystem::Call>("call");
    QTest::addColumn<bool>("hard"); // the file has a second hard link
    QTest::newRow("the new copy fails half-way") << FaultyFileSystem::Call::WriteNewFile << false;
    QTest::newRow("the rename over the old file fails") << FaultyFileSystem::Call::Replace << false;
    QTest::newRow("writing in place fails") << FaultyFileSystem::Call::OverwriteFile << true;
}

void TestSettings::failedSaveKeepsTheOldFile()
{
    QFETCH(FaultyFileSystem::Call, call);
    QFETCH(bool, hard);
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarsiko.conf");
    const QByteArray old = "; mine\n[type]\nvalue=png\n";
    QVERIFY(writeFile(file, old));
    if (hard)
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath("linked.conf")).constData()),
                 0);
    const QStringList names = entries(dir.path());
    FaultyFileSystem fs;
    fs.failWhenPathContains(call, "Tarsiko.conf", ENOSPC);
    SettingsStore st(file, fs);
    QVERIFY(st.WriteSetting("type", "value", "jpg"));
    QVERIFY(!st.sync());
    QVERIFY(fs.callCount(call) > 0); // the fault was met
    QCOMPARE(readFile(file), old);
    QCOMPARE(entries(dir.path()), names); // nothing half-written left beside it
    // Once the fault is gone, the same changes are written.
    fs.clear();
    QVERIFY(st.sync());
    QCOMPARE(readFile(file), QByteArray("; mine\n[type]\nvalue=jpg\n"));
    QCOMPARE(entries(dir.path()), names);
}

void TestSettings::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("hard"); // written in place, the file having a second hard link
    QTest::newRow("a new copy") << false;
    QTest::newRow("in place") << true;
}

void TestSettings::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, hard);
    QTemporaryDir dir;
    TmpfsMount mount;
    if (!mount.mount(dir.path()))
        QSKIP("no right to mount a tmpfs here");
    const QString file = dir.filePath("Tarsiko.conf");
    // Nearly a page of its own; the new content needs a second one.
    const QByteArray old = "; " + QByteArray(4000, 'x') + "\n[type]\nvalue=*\n";
    QVERIFY(writeFile(file, old));
    if (hard)
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath("linked.conf")).constData()),
                 0);
    {
        QFile filler(dir.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
    }
    const QStringList names = entries(dir.path());
    SettingsStore st(file);
    QVERIFY(st.WriteSetting("type", "value", QString(300, 'e')));
    QVERIFY(!st.sync());
    QCOMPARE(readFile(file), old);
    QCOMPARE(entries(dir.path()), names);

    QVERIFY(QFile::remove(dir.filePath("filler")));
    QVERIFY(st.sync());
    QCOMPARE(readFile(file),
             "; " + QByteArray(4000, 'x') + "\n[type]\nvalue=" + QByteArray(300, 'e') + '\n');
    if (hard)
        QCOMPARE(readFile(dir.filePath("linked.conf")), readFile(file));
}

void TestSettings::singleText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("point");
    QTest::newRow("whole twips") << 1500.0f << "1500"
                                 << "1500";
    QTest::newRow("default edge") << 1.0f << "1"
                                  << "1";
    QTest::newRow("left of the primary screen") << -2400.0f << "-2400"
                                                << "-2400";
    QTest::newRow("fraction") << 12.5f << "12,5"
                              << "12.5";
    QTest::newRow("seven digits at most") << 1234567.8f << "1234568"
                                          << "1234568";
    QTest::newRow("large value, no exponent") << 123456789.0f << "123456792"
                                              << "123456792";
    QTest::newRow("zero") << 0.0f << "0"
                          << "0";
}

void TestSettings::singleText()
{
    QFETCH(float, value);
    QFETCH(QString, comma);
    QFETCH(QString, point);
    QCOMPARE(singleToText(value, QLatin1Char(',')), comma);
    QCOMPARE(singleToText(value, QLatin1Char('.')), point);
    // What is written reads back unchanged.
    QCOMPARE(textToSingle(comma, QLatin1Char(',')),
             std::optional<float>(*textToSingle(point, QLatin1Char('.'))));
}

void TestSettings::readSingle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");
    QTest::newRow("whole") << "1500" << true << 1500.0f;
    QTest::newRow("negative") << "-15" << true << -15.0f;
    QTest::newRow("comma fraction") << "7,5" << true << 7.5f;
    QTest::newRow("point fraction") << "7.5" << true << 7.5f;
    QTest::newRow("not a number") << "abc" << false << 0.0f;
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("trailing garbage") << "15px" << false << 0.0f;
    QTest::newRow("nan") << "nan" << false << 0.0f;
    QTest::newRow("infinity") << "inf" << false << 0.0f;
    QTest::newRow("beyond single range") << "1e300" << false << 0.0f;
    QTest::newRow("binary bytes") << QString::fromLatin1("\x01\xff"
                                                         "12")
                                  << false << 0.0f;
}

void TestSettings::readSingle()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(float, value);
    const auto v = textToSingle(text, QLatin1Char(','));
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

void TestSettings::readState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("checked") << "1" << true << 1;
    QTest::newRow("clear") << "0" << true << 0;
    QTest::newRow("half rounds to even, down") << "0,5" << true << 0;
    QTest::newRow("half rounds to even, up") << "1,5" << true << 2;
    QTest::newRow("fraction to nearest") << "0,7" << true << 1;
    QTest::newRow("largest 16-bit") << "32767" << true << 32767;
    QTest::newRow("past 16 bits") << "32768" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("words") << "yes" << false << 0;
}

void TestSettings::readState()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto v = textToInt16(text, QLatin1Char(','));
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

void TestSettings::place_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");
    const QSize size(602, 341);
    QTest::newRow("on screen stays") << QRect(QPoint(100, 50), size) << QPoint(100, 50);
    QTest::newRow("partly off the left stays") << QRect(QPoint(-500, 10), size) << QPoint(-500, 10);
    QTest::newRow("partly on the second screen stays")
        << QRect(QPoint(1900, 100), size) << QPoint(1900, 100);
    QTest::newRow("far right comes back to the second screen")
        << QRect(QPoint(9000, 100), size) << QPoint(3200 - 602, 100);
    QTest::newRow("far above comes to the top edge")
        << QRect(QPoint(300, -5000), size) << QPoint(300, 0);
    QTest::newRow("below both screens")
        << QRect(QPoint(500, 4000), size) << QPoint(500, 1080 - 341);
}

void TestSettings::place()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(placeOnScreens(window, screens), expected);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
