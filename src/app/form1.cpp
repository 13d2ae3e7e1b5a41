#include "app/form1.h"

#include "app/accessibility.h"
#include "app/design.h"
#include "app/design_font.h"
#include "app/number_text.h"
#include "app/progress_bar.h"
#include "app/settings_store.h"
#include "app/window_place.h"
#include "app/wrap_check_box.h"
#include "browse/dir_list.h"
#include "browse/drive_list.h"
#include "browse/file_list.h"
#include "chrome/focus_marker.h"
#include "measure/size_text.h"
#include "rename/progress.h"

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

    createControls();
    progress_ = std::make_unique<ProgressDisplay>(ProgressBar1, Label4, Label3);
    setAccessibleNames(*this);

    // A new window stands in the middle of the primary screen until the
    // stored position replaces it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Both lists start on the program's working folder, as a new window's do.
    Dir1->setPath(QDir::currentPath());
    File1->setPathBytes(Dir1->pathBytes());
    Drive1->setDrive(QFile::decodeName(fs_.volumeRoot(Dir1->pathBytes())));
    Drive1->rememberFolder(Dir1->pathBytes());

    connectEvents();
}

Form1::~Form1() = default;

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
            w = File1 = new FileListBox(fs_, this);
            break;
        case design::Kind::FolderList:
            w = Dir1 = new DirListBox(fs_, this);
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

    const auto find = [this](const char *name) {
        return findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    Check4 = qobject_cast<QCheckBox *>(find("Check4"));
    Command5 = qobject_cast<QPushButton *>(find("Command5"));
    ProgressBar1 = qobject_cast<ProgressBar *>(find("ProgressBar1"));
    Command1 = qobject_cast<QPushButton *>(find("Command1"));
    Check2 = qobject_cast<QCheckBox *>(find("Check2"));
    Check1 = qobject_cast<QCheckBox *>(find("Check1"));
    Command2 = qobject_cast<QPushButton *>(find("Command2"));
    Command4 = qobject_cast<QPushButton *>(find("Command4"));
    Command3 = qobject_cast<QPushButton *>(find("Command3"));
    Text2 = qobject_cast<QLineEdit *>(find("Text2"));
    Text1 = qobject_cast<QLineEdit *>(find("Text1"));
    Label4 = qobject_cast<QLabel *>(find("Label4"));
    Label3 = qobject_cast<QLabel *>(find("Label3"));
    Label2 = qobject_cast<QLabel *>(find("Label2"));
    Label1 = qobject_cast<QLabel *>(find("Label1"));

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
    Dir1->installEventFilter(this);
}

// --- Start-up

void Form1::Form_Load()
{
    SizeUnits = {QStringLiteral(" байт "), QStringLiteral(" Кбайт "), QStringLiteral(" Мбайт "),
                 QStringLiteral(" Гбайт ")};
    loadSettings();
    File1->setPattern(QStringLiteral("*.") + Text1->text());
    MeasureListedFiles(); // a failure leaves the partial total, shown below
    ShowFileSummary();
    applyWindowOutline();
}

void Form1::loadSettings()
{
    const QChar sep = userDecimalSeparator();
    const SettingsStore &st = *settings_;
    const auto edge = [&](const char *key) {
        return textToSingle(st.ReadSetting(QStringLiteral("position"), QString::fromLatin1(key),
                                           QStringLiteral("1")),
                            sep);
    };
    const auto toPixel = [](float twips) {
        const double px = std::nearbyint(double(twips) / design::twipsPerPixel);
        return int(std::clamp(px, -1e6, 1e6));
    };
    if (const auto left = edge("left"))
        move(toPixel(*left), y());
    if (const auto top = edge("top"))
        move(x(), toPixel(*top));
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QPoint stored = pos();
    move(placeOnScreens(QRect(pos(), size()), screens));
    // Brought onto a screen from one that is not there today: unless the
    // user moves the window, the stored position is kept for that screen's
    // return.
    if (pos() != stored)
        keptPosition_ = KeptPosition{st.ReadSetting(QStringLiteral("position"),
                                                    QStringLiteral("left"), QStringLiteral("1")),
                                     st.ReadSetting(QStringLiteral("position"),
                                                    QStringLiteral("top"), QStringLiteral("1")),
                                     pos()};

    Dir1->setPathBytes(st.readBytes(QStringLiteral("directory"), QStringLiteral("value"),
                                    QByteArrayLiteral("\\")));

    const auto state = [&](const char *section, const char *key) {
        return textToInt16(st.ReadSetting(QString::fromLatin1(section), QString::fromLatin1(key),
                                          QStringLiteral("0")),
                           sep);
    };
    const auto restore = [](QCheckBox *box, std::optional<int> v) {
        if (v && (*v == 0 || *v == 1))
            box->setChecked(*v == 1);
    };
    restore(Check1, state("directory", "check"));
    restore(Check2, state("hidden", "value"));
    restore(Check4, state("fail", "value"));

    Text1->setText(
        st.ReadSetting(QStringLiteral("type"), QStringLiteral("value"), QStringLiteral("*")));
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
    if (!isMinimized() && keptPosition_ && pos() == keptPosition_->placedAt) {
        st.WriteSetting(QStringLiteral("position"), QStringLiteral("left"), keptPosition_->left);
        st.WriteSetting(QStringLiteral("position"), QStringLiteral("top"), keptPosition_->top);
    } else if (!isMinimized()) {
        st.WriteSetting(QStringLiteral("position"), QStringLiteral("left"),
                        singleToText(float(x() * design::twipsPerPixel), sep));
        st.WriteSetting(QStringLiteral("position"), QStringLiteral("top"),
                        singleToText(float(y() * design::twipsPerPixel), sep));
    }
    const auto box = [&](QCheckBox *check, const char *section, const char *key) {
        const QString sec = QString::fromLatin1(section);
        if (check->isChecked()) {
            st.WriteSetting(sec, QString::fromLatin1(key), QStringLiteral("1"));
            return true;
        }
        st.DeleteSection(sec);
        return false;
    };
    if (box(Check1, "directory", "check"))
        st.writeBytes(QStringLiteral("directory"), QStringLiteral("value"), Dir1->pathBytes());
    box(Check2, "hidden", "value");
    box(Check4, "fail", "value");
    st.WriteSetting(QStringLiteral("type"), QStringLiteral("value"), Text1->text());
    st.sync();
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
