// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The real main window's shape and frame, and moving it with the mouse: what
// a movement over the background records, and which movements drag it.
//
// The offscreen platform has no window manager to move a window, so a drag
// here is the window's own fallback that follows the mouse until the release:
// a drag that starts shows as the window moving with the pointer.

#include "core/app/design.h"
#include "core/chrome/window_outline.h"
#include "ui/chrome/frame_overlay.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_bar.h"

#include "temp_folder.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarsiko;

namespace {

// Places on the window's own surface, inside its outline but over no control:
// the margin left of the folder list and the gap between the status line and
// the summary line under the dome.
const QPoint kBackground(6, 150);
const QPoint kUnderDome(336, 20);

const QString kUnset = QStringLiteral("unset");

} // namespace

class TestDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void outlineIsTheWindowsShape();
    void frameStaysAboveControls();
    void backgroundMoveRecords_data();
    void backgroundMoveRecords();
    void controlMoveRecordsNothing();
    void keyboardFolderChangeKeepsRecord();
    void dragStarts_data();
    void dragStarts();
    void otherButtonsDragNothing_data();
    void otherButtonsDragNothing();
    void pressAloneStartsNothing();
    void labelLooksTheSameWhenPointedAt();
    void folderDropOpens_data();
    void folderDropOpens();
    void dropTakes_data();
    void dropTakes();
    void textBoxTakesDroppedWords();

private:
    // A drag that enters `over` at `at` and is dropped there, as the window
    // system delivers one; whether it was taken and with which action.
    struct DropOutcome {
        bool accepted;
        Qt::DropAction action;
    };
    DropOutcome drop(QWidget *over, QPoint at, const QMimeData &mime, Qt::DropActions actions);
    QWidget *target(const QString &name) const;
    // Moves the mouse by a step over a widget and lets the window follow.
    void moveBy(QWidget *over, QPoint from, QPoint step);

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<Form1> form_;
};

void TestDrag::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path()));
    form_ = std::make_unique<Form1>();
    form_->Form_Load();
    form_->move(100, 100);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->drprev = kUnset;
    form_->dirprev = kUnset;
}

void TestDrag::cleanup()
{
    form_.reset();
}

QWidget *TestDrag::target(const QString &name) const
{
    if (name == QLatin1String("Form1"))
        return form_.get();
    return form_->findChild<QWidget *>(name);
}

void TestDrag::moveBy(QWidget *over, QPoint from, QPoint step)
{
    QTest::mouseMove(over, from + step);
    QCoreApplication::processEvents();
}

void TestDrag::outlineIsTheWindowsShape()
{
    const QRegion outline = form_->outline();
    QVERIFY(!outline.isEmpty());
    QCOMPARE(form_->mask(), outline);
    // It sits round every control that has a piece of it, as the control
    // stands at run time.
    for (const OutlinePiece &p : outlinePieces()) {
        const auto *w = form_->findChild<QWidget *>(QString::fromLatin1(p.control));
        QVERIFY2(w, p.control);
        QVERIFY2((QRegion(w->geometry()) - outline).isEmpty(), p.control);
    }
    QVERIFY(outline.contains(form_->File1->geometry().center()));
    QVERIFY(!outline.contains(QPoint(222, 150)));
}

void TestDrag::frameStaysAboveControls()
{
    auto *overlay = form_->findChild<FrameOverlay *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->frame(), frameRegion(form_->outline(), 2, 2));
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Above every control, even one added later.
    auto *late = new QLabel(QStringLiteral("late"), form_.get());
    late->show();
    const QList<QWidget *> children = form_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.last(), overlay);

    // Blue along the inside of the outline, over the controls too (the
    // picture buttons' pieces are their own edges), and not beyond 2 pixels.
    form_->Dir1->repaint();
    const QImage shot = form_->grab().toImage();
    const QColor blue(0, 0, 255);
    QCOMPARE(shot.pixelColor(5, 150), blue);
    QCOMPARE(shot.pixelColor(6, 150), blue);
    QVERIFY(shot.pixelColor(7, 150) != blue);
    QCOMPARE(shot.pixelColor(160, 20), blue);
    QVERIFY(shot.pixelColor(172, 20) != blue);
}

void TestDrag::backgroundMoveRecords_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addRow("beside the folder list") << kBackground;
    QTest::addRow("under the dome") << kUnderDome;
}

void TestDrag::backgroundMoveRecords()
{
    QFETCH(QPoint, point);
    const QPoint before = form_->pos();
    QTest::mouseMove(form_.get(), point);
    QCOMPARE(form_->drprev, form_->Drive1->drive());
    QCOMPARE(form_->dirprev, form_->Dir1->path());
    QVERIFY(form_->dirprev != kUnset);
    moveBy(form_.get(), point, QPoint(30, 20));
    QCOMPARE(form_->pos(), before);
}

void TestDrag::controlMoveRecordsNothing()
{
    for (QWidget *over : std::initializer_list<QWidget *>{
             form_->Dir1, form_->ProgressBar1, form_->Label1, form_->Label3, form_->Label4}) {
        const QPoint centre = over->rect().center();
        QTest::mouseMove(over, centre);
        QTest::mouseMove(over, centre + QPoint(2, 1));
        QCOMPARE(form_->drprev, kUnset);
        QCOMPARE(form_->dirprev, kUnset);
    }
    // A drag begun on the progress bar passes its movements on to the
    // window, but they are still over the bar.
    const QPoint bar = form_->ProgressBar1->rect().center();
    QTest::mousePress(form_->ProgressBar1, Qt::LeftButton, {}, bar);
    const QPoint before = form_->pos();
    moveBy(form_->ProgressBar1, bar, QPoint(3, 0));
    moveBy(form_->ProgressBar1, bar, QPoint(30, 0));
    QTest::mouseRelease(form_->ProgressBar1, Qt::LeftButton, {}, bar + QPoint(30, 0));
    QCOMPARE(form_->dirprev, kUnset);
    QCOMPARE(form_->pos(), before);
}

void TestDrag::keyboardFolderChangeKeepsRecord()
{
    QTemporaryDir other;
    QTest::mouseMove(form_.get(), kBackground);
    const QString shown = form_->Dir1->path();
    QCOMPARE(form_->dirprev, shown);
    QVERIFY(form_->folder().setPath(other.path().toUtf8()));
    QVERIFY(form_->Dir1->path() != shown);
    QTest::mouseMove(form_->Dir1, form_->Dir1->rect().center());
    QCOMPARE(form_->dirprev, shown);
    QTest::mouseMove(form_.get(), kBackground + QPoint(0, 5));
    QCOMPARE(form_->dirprev, form_->Dir1->path());
}

void TestDrag::dragStarts_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QPoint>("firstStep");
    QTest::addRow("background") << "Form1" << true << QPoint(1, 0);
    // The margin is narrow; a quick first movement lands on the folder list.
    QTest::addRow("background, first step onto the folder list")
        << "Form1" << true << QPoint(10, 5);
    QTest::addRow("Label1") << "Label1" << false << QPoint(1, 0);
    QTest::addRow("Label2") << "Label2" << false << QPoint(1, 0);
    QTest::addRow("Label3") << "Label3" << false << QPoint(1, 0);
    QTest::addRow("Label4") << "Label4" << false << QPoint(1, 0);
}

void TestDrag::dragStarts()
{
    QFETCH(QString, over);
    QFETCH(bool, records);
    QFETCH(QPoint, firstStep);
    QWidget *w = target(over);
    QVERIFY(w);
    const QPoint at = w == form_.get() ? kBackground : w->rect().center();
    const QPoint start = form_->pos();

    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QCOMPARE(form_->pos(), start);
    moveBy(w, at, firstStep); // the drag starts here
    moveBy(w, at, firstStep + QPoint(40, 30));
    QTRY_COMPARE(form_->pos(), start + QPoint(40, 30));
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QCOMPARE(form_->drprev != kUnset, records);

    // After the release the window stays where it was left.
    const QPoint dropped = form_->pos();
    moveBy(form_.get(), kBackground, QPoint(25, 25));
    QCOMPARE(form_->pos(), dropped);
}

void TestDrag::otherButtonsDragNothing_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("withLeft");
    QTest::addRow("right alone, background") << "Form1" << false;
    QTest::addRow("left and right, background") << "Form1" << true;
    QTest::addRow("right alone, Label2") << "Label2" << false;
    QTest::addRow("left and right, Label3") << "Label3" << true;
}

void TestDrag::otherButtonsDragNothing()
{
    QFETCH(QString, over);
    QFETCH(bool, withLeft);
    QWidget *w = target(over);
    const QPoint at = w == form_.get() ? kBackground : w->rect().center();
    const QPoint start = form_->pos();
    if (withLeft)
        QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::RightButton, {}, at);
    moveBy(w, at, QPoint(1, 0));
    moveBy(w, at, QPoint(41, 30));
    QCOMPARE(form_->pos(), start);
    QTest::mouseRelease(w, Qt::RightButton, {}, at);
    if (withLeft)
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    // Movements over the background still recorded, whatever the buttons.
    QCOMPARE(form_->dirprev != kUnset, w == form_.get());
}

void TestDrag::pressAloneStartsNothing()
{
    const QPoint start = form_->pos();
    QTest::mousePress(form_.get(), Qt::LeftButton, {}, kBackground);
    QTest::mouseRelease(form_.get(), Qt::LeftButton, {}, kBackground);
    // A later movement without the button moves nothing.
    moveBy(form_.get(), kBackground, QPoint(30, 20));
    QCOMPARE(form_->pos(), start);
}

void TestDrag::labelLooksTheSameWhenPointedAt()
{
    for (QLabel *label : {form_->Label1, form_->Label2, form_->Label3, form_->Label4}) {
        const QImage before = label->grab().toImage();
        const Qt::CursorShape cursor = label->cursor().shape();
        QTest::mouseMove(label, label->rect().center());
        QCoreApplication::processEvents();
        QCOMPARE(label->grab().toImage(), before);
        QCOMPARE(label->cursor().shape(), cursor);
    }
}

TestDrag::DropOutcome TestDrag::drop(QWidget *over, QPoint at, const QMimeData &mime,
                                     Qt::DropActions actions)
{
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(over, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(over, &move);
    const DropOutcome outcome{enter.isAccepted() && move.isAccepted(), move.dropAction()};
    QDropEvent dropped(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(over, &dropped);
    // What the window does after a drop is done at the next turn of events.
    QCoreApplication::processEvents();
    return outcome;
}

namespace {

QByteArray uriOf(const QByteArray &path)
{
    return "file://" + path.toPercentEncoding("/") + "\r\n";
}

} // namespace

void TestDrag::folderDropOpens_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QPoint>("at"); // on the window itself; else the control's centre
    QTest::addColumn<bool>("opens");

    QTest::addRow("background") << "Form1" << kBackground << true;
    QTest::addRow("under the dome") << "Form1" << kUnderDome << true;
    QTest::addRow("folder list") << "Dir1" << QPoint() << true;
    QTest::addRow("file list") << "File1" << QPoint() << true;
    QTest::addRow("summary line") << "Label3" << QPoint() << true;
    QTest::addRow("status line") << "Label4" << QPoint() << true;
    QTest::addRow("extension caption") << "Label1" << QPoint() << true;
    QTest::addRow("extension box") << "Text1" << QPoint() << false;
    QTest::addRow("template box") << "Text2" << QPoint() << false;
    QTest::addRow("rename button") << "Command2" << QPoint() << false;
    QTest::addRow("check box") << "Check1" << QPoint() << false;
    QTest::addRow("drive list") << "Drive1" << QPoint() << false;
}

void TestDrag::folderDropOpens()
{
    QFETCH(QString, over);
    QFETCH(QPoint, at);
    QFETCH(bool, opens);

    TempFolder t;
    QVERIFY(t.createFolder("my photos") && t.create("my photos/a.jpg"));
    QWidget *w = target(over);
    QVERIFY(w);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        w = area->viewport(); // where the pointer is over a list
    if (w != form_.get())
        at = w->rect().center();
    const QByteArray before = form_->Dir1->pathBytes();
    const QString extension = form_->Text1->text();
    const QString templ = form_->Text2->text();

    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriOf(t.pathOf("my photos")));
    mime.setText(t.pathText() + "/my photos"); // file managers offer the path as text too
    const DropOutcome got = drop(w, at, mime, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);

    QCOMPARE(got.accepted, opens);
    QCOMPARE(form_->Dir1->pathBytes(), opens ? t.pathOf("my photos") : before);
    if (opens)
        QCOMPARE(form_->File1->list(0), QString("a.jpg"));
    // The text boxes keep their words.
    QCOMPARE(form_->Text1->text(), extension);
    QCOMPARE(form_->Text2->text(), templ);
}

void TestDrag::dropTakes_data()
{
    // "@" stands for the temporary folder.
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Qt::DropAction>("action");
    QTest::addColumn<QByteArray>("opened"); // empty: the folder stays

    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::addRow("a folder, as a link") << QByteArray("file://@/photos\r\n") << all << true
                                         << Qt::LinkAction << QByteArray("@/photos");
    QTest::addRow("a file opens its folder") << QByteArray("file://@/photos/a.jpg\r\n") << all
                                             << true << Qt::LinkAction << QByteArray("@/photos");
    QTest::addRow("several files: the first one's folder")
        << QByteArray("file://@/photos/a.jpg\r\nfile://@/b.txt\r\n") << all << true
        << Qt::LinkAction << QByteArray("@/photos");
    QTest::addRow("copy or move offered: taken as a copy")
        << QByteArray("file://@/photos\r\n") << (Qt::CopyAction | Qt::MoveAction) << true
        << Qt::CopyAction << QByteArray("@/photos");
    QTest::addRow("a move alone is refused")
        << QByteArray("file://@/photos\r\n") << Qt::DropActions(Qt::MoveAction) << false
        << Qt::MoveAction << QByteArray();
    QTest::addRow("a folder that has gone: nothing opens")
        << QByteArray("file://@/gone\r\n") << all << true << Qt::LinkAction << QByteArray();
    QTest::addRow("a remote URL is refused")
        << QByteArray("sftp://host/photos\r\n") << all << false << Qt::CopyAction << QByteArray();
    QTest::addRow("words alone are refused")
        << QByteArray() << all << false << Qt::CopyAction << QByteArray();
}

void TestDrag::dropTakes()
{
    QFETCH(QByteArray, uriList);
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, accepted);
    QFETCH(Qt::DropAction, action);
    QFETCH(QByteArray, opened);

    TempFolder t;
    QVERIFY(t.createFolder("photos") && t.create("photos/a.jpg") && t.create("b.txt"));
    const auto at = [&t](QByteArray text) { return text.replace('@', t.path()); };
    const QByteArray before = form_->Dir1->pathBytes();
    QMimeData mime;
    if (!uriList.isEmpty())
        mime.setData(QStringLiteral("text/uri-list"), at(uriList));
    mime.setText(QStringLiteral("photos"));
    QWidget *over = form_->File1->viewport();
    const DropOutcome got = drop(over, over->rect().center(), mime, offered);

    QCOMPARE(got.accepted, accepted);
    if (accepted)
        QCOMPARE(got.action, action);
    QCOMPARE(form_->Dir1->pathBytes(), opened.isEmpty() ? before : at(opened));
}

void TestDrag::textBoxTakesDroppedWords()
{
    const QByteArray before = form_->Dir1->pathBytes();
    QMimeData mime;
    mime.setText(QStringLiteral("Photo"));
    form_->Text2->clear();
    const DropOutcome got =
        drop(form_->Text2, form_->Text2->rect().center(), mime, Qt::CopyAction | Qt::MoveAction);
    QVERIFY(got.accepted);
    QCOMPARE(form_->Text2->text(), QString("Photo"));
    QCOMPARE(form_->Dir1->pathBytes(), before);
}

QTEST_MAIN(TestDrag)
#include "tst_drag.moc"
