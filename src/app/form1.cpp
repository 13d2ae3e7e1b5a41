// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "app/form1.h"

#include "app/accessibility.h"
#include "app/design.h"
#include "app/design_font.h"
#include "app/number_text.h"
#include "app/progress_bar.h"
#include "app/progress_display.h"
#include "app/settings_store.h"
#include "app/window_place.h"
#include "app/wrap_check_box.h"
#include "browse/current_folder.h"
#include "browse/dir_list.h"
#include "browse/drive_list.h"
#include "browse/file_list.h"
#include "chrome/focus_marker.h"
#include "chrome/window_surface.h"
#include "measure/size_text.h"
#include "rename/rename_journal.h"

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

Form1::Form1(FileSystem &fs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), fs_(fs),
      settings_(std::make_unique<SettingsStore>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarsiko"));
    QIcon icon(QStringLiteral(":/app/images/tarsiko-32.png"));
    icon.addFile(QStringLiteral(":/app/images/tarsiko-16.png"));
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

    // A new window stands in the middle of the primary screen until the
    // stored position replaces it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Drive1->setDrive(QFile::decodeName(fs_.volumeRoot(working)));
    Drive1->rememberFolder(working);

    connectEvents();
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

    Command1->setIcon(pictureFor(":/app/images/desktop.png", QStyle::SP_DesktopIcon, style()));
    Command5->setIcon(pictureFor(":/app/images/documents.png", QStyle::SP_DirHomeIcon, style()));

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
        (void)Dir1->setPathBytes(folder_->path());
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

// Every setting the window keeps, in the order start-up reads them: where it
// is stored, the text read when it is missing, and what it belongs to.
enum class Setting { Left, Top, Folder, Remember, Hidden, Measure, Extension };
struct SettingKey {
    Setting setting;
    const char *section;
    const char *key;
    const char *fallback;
};
constexpr SettingKey kSettings[] = {
    {Setting::Left, "position", "left", "1"},      {Setting::Top, "position", "top", "1"},
    {Setting::Folder, "directory", "value", "\\"}, {Setting::Remember, "directory", "check", "0"},
    {Setting::Hidden, "hidden", "value", "0"},     {Setting::Measure, "fail", "value", "0"},
    {Setting::Extension, "type", "value", "*"},
};

const SettingKey &keyOf(Setting setting)
{
    for (const SettingKey &k : kSettings) {
        if (k.setting == setting)
            return k;
    }
    qFatal("Tarsiko: setting %d has no key", int(setting));
}

QString read(const SettingsStore &st, Setting setting)
{
    const SettingKey &k = keyOf(setting);
    return st.ReadSetting(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                          QString::fromUtf8(k.fallback));
}

void write(SettingsStore &st, Setting setting, const QString &value)
{
    const SettingKey &k = keyOf(setting);
    // A write that fails is skipped; the others still run.
    (void)st.WriteSetting(QString::fromLatin1(k.section), QString::fromLatin1(k.key), value);
}

} // namespace

QCheckBox *Form1::checkBoxFor(int setting) const
{
    switch (Setting(setting)) {
    case Setting::Remember:
        return Check1;
    case Setting::Hidden:
        return Check2;
    case Setting::Measure:
        return Check4;
    default:
        return nullptr;
    }
}

void Form1::loadSettings()
{
    const QChar sep = userDecimalSeparator();
    const SettingsStore &st = *settings_;
    const auto toPixel = [](float twips) {
        const double px = std::nearbyint(double(twips) / design::twipsPerPixel);
        return int(std::clamp(px, -1e6, 1e6));
    };
    for (const SettingKey &k : kSettings) {
        // Where the platform tells no window where it stands (Wayland), the
        // position is neither applied nor, at the end, written back.
        const bool position = k.setting == Setting::Left || k.setting == Setting::Top;
        if (position && !platformHasGlobalPositions())
            continue;
        if (k.setting == Setting::Folder) {
            // The folder's exact bytes; one that cannot be opened keeps the
            // list where it is.
            (void)Dir1->setPathBytes(st.readBytes(QString::fromLatin1(k.section),
                                                  QString::fromLatin1(k.key),
                                                  QByteArray(k.fallback)));
            continue;
        }
        const QString text = read(st, k.setting);
        switch (k.setting) {
        case Setting::Left:
            if (const auto left = textToSingle(text, sep))
                move(toPixel(*left), y());
            break;
        case Setting::Top:
            if (const auto top = textToSingle(text, sep))
                move(x(), toPixel(*top));
            {
                QList<QRect> screens;
                for (const QScreen *screen : QGuiApplication::screens())
                    screens << screen->geometry();
                const QPoint stored = pos();
                move(placeOnScreens(QRect(pos(), size()), screens));
                // Brought onto a screen from one that is not there today:
                // unless the user moves the window, the stored position is
                // kept for that screen's return.
                if (pos() != stored)
                    keptPosition_ = KeptPosition{read(st, Setting::Left), text, pos()};
            }
            break;
        case Setting::Folder:
            break;
        case Setting::Remember:
        case Setting::Hidden:
        case Setting::Measure:
            if (const auto v = textToInt16(text, sep); v && (*v == 0 || *v == 1))
                checkBoxFor(int(k.setting))->setChecked(*v == 1);
            break;
        case Setting::Extension:
            Text1->setText(text);
            break;
        }
    }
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
            write(st, Setting::Left, keptPosition_->left);
            write(st, Setting::Top, keptPosition_->top);
        } else {
            write(st, Setting::Left, singleToText(float(x() * design::twipsPerPixel), sep));
            write(st, Setting::Top, singleToText(float(y() * design::twipsPerPixel), sep));
        }
    }
    // A check box's section holds its state, written only when checked, and
    // goes as a whole when it is clear.
    for (const Setting box : {Setting::Remember, Setting::Hidden, Setting::Measure}) {
        if (!checkBoxFor(int(box))->isChecked()) {
            (void)st.DeleteSection(QString::fromLatin1(keyOf(box).section));
            continue;
        }
        write(st, box, QStringLiteral("1"));
        if (box == Setting::Remember)
            (void)st.writeBytes(QString::fromLatin1(keyOf(Setting::Folder).section),
                                QString::fromLatin1(keyOf(Setting::Folder).key), Dir1->pathBytes());
    }
    write(st, Setting::Extension, Text1->text());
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

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Z belongs to the window's undo in the text boxes too, so that the
    // key undoes a job started by Enter in the template box.
    if (event->type() == QEvent::ShortcutOverride && (watched == Text1 || watched == Text2) &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo))
        return true;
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
