// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// A window started on a folder handed over (the command line's folder, or a
// second window set aside): what start-up reads, shows and writes back.

#include "core/fs/faulty_file_system.h"
#include "list_text.h"
#include "temp_folder.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarsiko;

class TestStartFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void givenFolderIsTheOneRead_data();
    void givenFolderIsTheOneRead();
    void offsetKeepsTheStoredPosition();

private:
    QString configFile() const { return home_->path() + "/Tarsiko/Tarsiko.conf"; }

    std::unique_ptr<QTemporaryDir> home_;
    QString oldCurrent_;
};

void TestStartFolder::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path()));
    oldCurrent_ = QDir::currentPath();
}

void TestStartFolder::cleanup()
{
    QDir::setCurrent(oldCurrent_);
}

void TestStartFolder::givenFolderIsTheOneRead_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("remembering on, any extension") << true << "*" << QStringList{"a.txt", "b.jpg"};
    QTest::newRow("remembering off, the stored extension filters")
        << false << "txt" << QStringList{"a.txt"};
}

void TestStartFolder::givenFolderIsTheOneRead()
{
    QFETCH(bool, remember);
    QFETCH(QString, extension);
    QFETCH(QStringList, listed);

    TempFolder t;
    QVERIFY(t.createFolder("given") && t.create("given/a.txt") && t.create("given/b.jpg") &&
            t.createFolder("remembered") && t.create("remembered/r.txt") &&
            t.createFolder("working") && t.create("working/w.txt"));
    {
        QSettings s(configFile(), QSettings::NativeFormat);
        s.setValue("directory/value", t.pathText() + "/remembered");
        s.setValue("directory/check", remember ? "1" : "0");
        s.setValue("type/value", extension);
        s.setValue("hidden/value", "1");
    }
    QVERIFY(QDir::setCurrent(t.pathText() + "/working"));

    FaultyFileSystem fs;
    QByteArrayList read;
    fs.setRule([&read](FaultyFileSystem::Call call, const QByteArray &path) {
        if (call == FaultyFileSystem::Call::OpenFolder)
            read << path;
        return 0;
    });
    const QByteArray given = t.pathOf("given");
    Result<FolderHandle> handed = fs.openFolder(given);
    QVERIFY(handed);
    auto w = std::make_unique<Form1>(fs, nullptr, Form1Start{std::move(*handed), {}});
    w->Form_Load();

    QCOMPARE(w->Dir1->pathBytes(), given);
    QCOMPARE(shown(*w->File1), listed);
    QCOMPARE(w->Drive1->drive(), QFile::decodeName(fs.volumeRoot(given)));
    // The other settings come as they were stored.
    QCOMPARE(w->Text1->text(), extension);
    QCOMPARE(w->Check1->isChecked(), remember);
    QVERIFY(w->Check2->isChecked());
    // Neither the remembered folder nor the working folder was opened.
    for (const QByteArray &path : read)
        QVERIFY2(path.startsWith(given), path.constData());

    // At exit the folder on show is remembered only when remembering is on.
    w->close();
    QSettings s(configFile(), QSettings::NativeFormat);
    QCOMPARE(s.value("directory/value").toString(),
             remember ? QString::fromUtf8(given) : QString());
    QCOMPARE(s.value("type/value").toString(), extension);
}

void TestStartFolder::offsetKeepsTheStoredPosition()
{
    {
        QSettings s(configFile(), QSettings::NativeFormat);
        s.setValue("position/left", "1500"); // 100 pixels
        s.setValue("position/top", "1500");
    }
    auto w = std::make_unique<Form1>(FileSystem::real(), nullptr,
                                     Form1Start{std::nullopt, QPoint(24, 24)});
    w->Form_Load();
    QCOMPARE(w->pos(), QPoint(124, 124));
    // Left where it was put, the window keeps the first window's position.
    w->close();
    {
        QSettings s(configFile(), QSettings::NativeFormat);
        QCOMPARE(s.value("position/left").toString(), QString("1500"));
        QCOMPARE(s.value("position/top").toString(), QString("1500"));
    }
    // Moved by the user, it is its own.
    w = std::make_unique<Form1>(FileSystem::real(), nullptr,
                                Form1Start{std::nullopt, QPoint(24, 24)});
    w->Form_Load();
    w->move(200, 210);
    w->close();
    QSettings s(configFile(), QSettings::NativeFormat);
    QCOMPARE(s.value("position/left").toString(), QString("3000"));
    QCOMPARE(s.value("position/top").toString(), QString("3150"));
}

QTEST_MAIN(TestStartFolder)
#include "tst_start_folder.moc"
