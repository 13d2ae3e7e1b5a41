// The settings store and the number texts it keeps.
#include "app/number_text.h"
#include "app/settings_store.h"
#include "app/window_place.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsiko;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeFollowsConfigHome();
    void readWriteAndDefaults();
    void deleteSection();
    void unwritableStoreFailsQuietly();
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
