// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/form1.h"

#include "core/app/design.h"
#include "core/app/number_text.h"
#include "core/folder/current_folder.h"
#include "core/fs/mount_watch.h"
#include "core/measure/size_text.h"
#include "core/rename/job_journals.h"
#include "core/rename/plan_forecast.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "core/settings/settings_store.h"
#include "ui/accessibility.h"
#include "ui/chrome/focus_marker.h"
#include "ui/design_font.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "ui/platform/window_place.h"
#include "ui/platform/window_surface.h"
#include "ui/progress/progress_bar.h"
#include "ui/progress/progress_display.h"
#include "ui/wrap_check_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using namespace tarsiko;

namespace {

QIcon pictureFor(const char *resource, QStyle::StandardPixmap fallback, QStyle *style)
{
    const QString path = QString::fromLatin1(resource);
    if (QFile::exists(path))
        return QIcon(path);
    return style->standardIcon(fallback);
}

} // namespace

Form1::Form1(FileSystem &fs, QWidget *parent, Form1Start start)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), fs_(fs), start_(std::move(start)),
      settings_(std::make_unique<SettingsStore>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarsiko"));
    QIcon icon(QStringLiteral(":/images/tarsiko-32.png"));
    icon.addFile(QStringLiteral(":/images/tarsiko-16.png"));
    setWindowIcon(icon);
    setFixedSize(
        design::toPixels(0, 0, design::windowWidthTwips, design::windowHeightTwips).size());
    setFont(fitDesignFont(QApplication::font()));
    setMouseTracking(true);
    setTranslucentOutline(currentOutlineSurface() == OutlineSurface::Translucent);

    // The lists start on the program's working folder, as a new window's do;
    // it is read only if start-up ends up showing it.
    const QByteArray working = QFile::encodeName(QDir::currentPath());
    folder_ = std::make_unique<CurrentFolder>(fs_, working);
    createControls();
    createUndo();
    progress_ = std::make_unique<ProgressDisplay>(ProgressBar1, Label4, Label3);
    setAccessibleNames(*this);
    reachByKeyboard(*this);

    // A new window stands in the middle of the primary screen until the
    // stored position replaces it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A folder handed over for this run is read at once: one that cannot be
    // listed after all stops start-up before any window shows. Otherwise the
    // lists stand on the working folder, read only if start-up ends up
    // showing it.
    if (start_.folder) {
        handed_ = true;
        handedShown_ = folder_->show(std::move(*start_.folder));
        start_.folder.reset();
    }
    Drive1->setDrive(QFile::decodeName(fs_.volumeRoot(folder_->path())));
    Drive1->rememberFolder(folder_->path());

    connectEvents();
    setAcceptDrops(true);
}

Form1::~Form1()
{
    // The lists are views of the folder: they go before it.
    delete File1;
    delete Dir1;
}

QString Form1::settingsFile() const
{
    return settings_->file();
}

void Form1::createControls()
{
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const design::Control &c : design::mainWindowControls()) {
        const QString text = QString::fromUtf8(c.text);
        QWidget *w = nullptr;
        switch (c.kind) {
        case design::Kind::CheckBox: {
            auto *box = new WrapCheckBox(text, this);
            w = box;
            break;
        }
        case design::Kind::PictureButton: {
            auto *b = new QPushButton(this);
            b->setIconSize(QSize(20, 19));
            w = b;
            break;
        }
        case design::Kind::ProgressBar: {
            auto *bar = new ProgressBar(this);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setFocusPolicy(Qt::NoFocus);
            w = bar;
            break;
        }
        case design::Kind::Button:
            w = new QPushButton(text, this);
            break;
        case design::Kind::TextBox: {
            auto *edit = new QLineEdit(text, this);
            edit->setMaxLength(255);
            w = edit;
            break;
        }
        case design::Kind::FileList:
            w = File1 = new FileListBox(*folder_, this);
            break;
        case design::Kind::FolderList:
            w = Dir1 = new DirListBox(*folder_, this);
            break;
        case design::Kind::DriveList:
            w = Drive1 = new DriveListBox(this);
            break;
        case design::Kind::Label: {
            auto *label = new QLabel(text, this);
            // Lines show their text as it is, whatever the user typed.
            label->setTextFormat(Qt::PlainText);
            label->setFocusPolicy(Qt::NoFocus);
            label->setMouseTracking(true);
            label->installEventFilter(this);
            w = label;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(c.name));
        w->setGeometry(design::toPixels(c));
        if (*c.toolTip)
            w->setToolTip(QString::fromUtf8(c.toolTip));
        if (w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(c.tabIndex, w);
    }

    // Each control the window works with was made above from its row; one
    // that is missing or of another kind is a slip in the design table.
    const auto bind = [this](auto *&field, const char *name) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
        field = findChild<T *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (!field)
            qFatal("Tarsiko: the main window has no %s named \"%s\"",
                   T::staticMetaObject.className(), name);
    };
    bind(Check4, "Check4");
    bind(Command5, "Command5");
    bind(ProgressBar1, "ProgressBar1");
    bind(Command1, "Command1");
    bind(Check2, "Check2");
    bind(Check1, "Check1");
    bind(Command2, "Command2");
    bind(Command4, "Command4");
    bind(Command3, "Command3");
    bind(Text2, "Text2");
    bind(Text1, "Text1");
    bind(Label4, "Label4");
    bind(Label3, "Label3");
    bind(Label2, "Label2");
    bind(Label1, "Label1");

    Command1->setIcon(pictureFor(":/images/desktop.png", QStyle::SP_DesktopIcon, style()));
    Command5->setIcon(pictureFor(":/images/documents.png", QStyle::SP_DirHomeIcon, style()));

    // The captions of the two text boxes are sized to their text.
    for (QLabel *l : {Label1, Label2}) {
        const int wanted = std::min(
            l->fontMetrics().horizontalAdvance(l->text()) + 1,
            captionRoom(design::mainWindowControl(l->objectName().toLatin1().constData())));
        l->resize(std::max(l->width(), wanted), l->height());
    }
    // The status and summary lines are centred, wrap, and grow downwards.
    for (QLabel *l : {Label3, Label4}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
    }
    // Labels and the bar sit under the lists in stacking order where they
    // touch them (the summary line's bottom edge lies over the file list).
    File1->raise();

    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    // A new window's focus starts on the first control of its tab order.
    if (!tabOrder.empty())
        tabOrder.front().second->setFocus();
    new FocusMarker(this);
}

void Form1::connectEvents()
{
    File1->setRowNote([this](qsizetype row) { return DescribeNewName(row); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    connect(Check4, &QCheckBox::toggled, this, [this] { Check4_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Dir1, &DirListBox::pathChanged, this, [this] { Dir1_Change(); });
    // A folder that cannot be opened keeps the list as it is.
    connect(Dir1, &DirListBox::folderChosen, this,
            [this](const QByteArray &path) { (void)folder_->setPath(path); });
    connect(Drive1, &DriveListBox::driveChanged, this, [this] { Drive1_Change(); });
    Text2->installEventFilter(this);
    Text1->installEventFilter(this);
    Dir1->installEventFilter(this);
}

// --- Start-up

void Form1::Form_Load()
{
    SizeUnits = {QStringLiteral(" байт "), QStringLiteral(" Кбайт "), QStringLiteral(" Мбайт "),
                 QStringLiteral(" Гбайт ")};
    // Restoring the folder, the hidden-files switch and the extension each
    // set off the file list and the summary, as the user's own changes do;
    // here the folder shown is read once, and its files are listed with the
    // pattern below and measured once.
    loading_ = true;
    loadSettings();
    // The stored folder could not be shown: the lists stay on the working
    // folder, read only now.
    if (!folder_->isRead())
        (void)folder_->setPath(folder_->path());
    loading_ = false;
    folder_->setFilter(QStringLiteral("*.") + Text1->text(), Check2->isChecked());
    // A folder that cannot be read leaves the list empty; the summary counts it.
    (void)folder_->listFiles();
    (void)MeasureListedFiles(); // a failure leaves the partial total, shown below
    ShowFileSummary();
    ShowUndoOffer();
    applyWindowOutline();
}

namespace {

// Where each setting the window keeps is stored, and the text read when it is
// missing.
struct SettingKey {
    const char *section;
    const char *key;
    const char *fallback;
};
constexpr struct {
    SettingKey left{"position", "left", "1"};
    SettingKey top{"position", "top", "1"};
    SettingKey folder{"directory", "value", "\\"};
    SettingKey remember{"directory", "check", "0"};
    SettingKey hidden{"hidden", "value", "0"};
    SettingKey measure{"fail", "value", "0"};
    SettingKey extension{"type", "value", "*"};
} kSettings;

QString read(const SettingsStore &st, const SettingKey &k)
{
    return st.ReadSetting(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                          QString::fromUtf8(k.fallback));
}

// A write or removal that fails is skipped; the others still run.
void write(SettingsStore &st, const SettingKey &k, const QString &value)
{
    (void)st.WriteSetting(QString::fromLatin1(k.section), QString::fromLatin1(k.key), value);
}

void deleteSection(SettingsStore &st, const SettingKey &k)
{
    (void)st.DeleteSection(QString::fromLatin1(k.section));
}

// A check box's stored state applies only when it is one the box takes.
void restoreCheckBox(QCheckBox *box, const QString &text, QChar sep)
{
    if (const auto v = textToInt16(text, sep); v && (*v == 0 || *v == 1))
        box->setChecked(*v == 1);
}

// A check box's section holds its state, written only when checked, and goes
// as a whole when it is clear.
void storeCheckBox(SettingsStore &st, const SettingKey &k, const QCheckBox *box)
{
    if (box->isChecked())
        write(st, k, QStringLiteral("1"));
    else
        deleteSection(st, k);
}

} // namespace

void Form1::loadSettings()
{
    const QChar sep = userDecimalSeparator();
    const SettingsStore &st = *settings_;
    // Where the platform tells no window where it stands (Wayland), the
    // position is neither applied nor, at the end, written back.
    if (platformHasGlobalPositions()) {
        const auto toPixel = [](float twips) {
            const double px = std::nearbyint(double(twips) / design::twipsPerPixel);
            return int(std::clamp(px, -1e6, 1e6));
        };
        const QString left = read(st, kSettings.left);
        if (const auto v = textToSingle(left, sep))
            move(toPixel(*v), y());
        const QString top = read(st, kSettings.top);
        if (const auto v = textToSingle(top, sep))
            move(x(), toPixel(*v));
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens << screen->geometry();
        const QPoint stored = pos();
        move(stored + start_.offset);
        move(placeOnScreens(QRect(pos(), size()), screens));
        // Brought onto a screen from one that is not there today, or set
        // aside from another window: unless the user moves the window, the
        // stored position is kept.
        if (pos() != stored)
            keptPosition_ = KeptPosition{left, top, pos()};
    }
    // The folder's exact bytes, unless a folder handed over for this run
    // stands in for it. One that cannot be opened keeps the list where it
    // is; so does one with a NUL in it, which no path can hold and the
    // system would read only up to it, and one on a mount that does not
    // answer.
    if (!handed_) {
        const SettingKey &folder = kSettings.folder;
        const QByteArray path =
            st.readBytes(QString::fromLatin1(folder.section), QString::fromLatin1(folder.key),
                         QByteArray(folder.fallback));
        if (!path.contains('\0') && folderAnswers(path))
            (void)folder_->setPath(path);
    }
    restoreCheckBox(Check1, read(st, kSettings.remember), sep);
    restoreCheckBox(Check2, read(st, kSettings.hidden), sep);
    restoreCheckBox(Check4, read(st, kSettings.measure), sep);
    Text1->setText(read(st, kSettings.extension));
}

// --- Shutdown

void Form1::Command3_Click()
{
    close();
}

void Form1::Form_Unload(int &cancel)
{
    Q_UNUSED(cancel); // an unload is never refused
    unloaded_ = true;
    saveSettings();
}

void Form1::saveSettings()
{
    SettingsStore &st = *settings_;
    const QChar sep = userDecimalSeparator();
    // Where the platform tells no window where it stands, the position
    // remembered from another session is kept; so is one that start-up had
    // to bring onto a screen, as long as the window stays where it was put.
    if (!isMinimized() && platformHasGlobalPositions()) {
        if (keptPosition_ && pos() == keptPosition_->placedAt) {
            write(st, kSettings.left, keptPosition_->left);
            write(st, kSettings.top, keptPosition_->top);
        } else {
            write(st, kSettings.left, singleToText(float(x() * design::twipsPerPixel), sep));
            write(st, kSettings.top, singleToText(float(y() * design::twipsPerPixel), sep));
        }
    }
    storeCheckBox(st, kSettings.remember, Check1);
    if (Check1->isChecked()) {
        const SettingKey &folder = kSettings.folder;
        (void)st.writeBytes(QString::fromLatin1(folder.section), QString::fromLatin1(folder.key),
                            Dir1->pathBytes());
    }
    storeCheckBox(st, kSettings.hidden, Check2);
    storeCheckBox(st, kSettings.measure, Check4);
    write(st, kSettings.extension, Text1->text());
    (void)st.sync();
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (!unloaded_) {
        int cancel = 0;
        Form_Unload(cancel);
    }
    event->accept();
}

// --- Keys and labels

namespace {

// Ctrl+Y, where the platform's redo keys leave it out; Ctrl+Shift+Z is the
// box's own.
bool isTextRedo(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    return key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) &&
           !key->matches(QKeySequence::Redo);
}

} // namespace

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (refuseUrlDrop(watched, event))
        return true;
    // In the text boxes Ctrl+Z is the box's own undo of the typing (the box
    // claims the key before the window's shortcut sees it); so is the redo,
    // which Ctrl+Y gives too wherever the platform's keys do not.
    if ((watched == Text1 || watched == Text2) && isTextRedo(event)) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            box->redo();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == Text2 || watched == Dir1)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == Text2) {
            int code = enter ? 13 : (key->text().isEmpty() ? 0 : key->text().at(0).unicode());
            if (code != 0)
                Text2_KeyPress(code);
            return false; // every key still reaches the box
        }
        if (enter) {
            int code = 13;
            Dir1_KeyPress(code);
            return true;
        }
        return false;
    }
    if (labelMouseEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// --- Status and summary lines

bool Form1::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitLineHeights();
    if (event->type() == QEvent::WindowActivate)
        ListAgainIfChanged();
    return QWidget::event(event);
}

void Form1::fitLineHeights()
{
    for (QLabel *l : {Label3, Label4}) {
        const int designHeight =
            design::toPixels(design::mainWindowControl(l->objectName().toLatin1().constData()))
                .height();
        const int wanted = l->text().isEmpty()
                               ? designHeight
                               : std::max(designHeight, l->heightForWidth(l->width()));
        if (wanted != l->height())
            l->resize(l->width(), wanted);
    }
}
