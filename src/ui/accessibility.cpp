// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/accessibility.h"

#include "ui/form1.h"

#include "core/folder/tool_tip_text.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/drive_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_bar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <chrono>
#include <optional>
#include <utility>

namespace tarsiko {

namespace {

// The property that marks a control given one of the interfaces below; its
// value says which.
constexpr char accessibleKind[] = "tarsikoAccessibleKind";
constexpr char liveLineKind[] = "live line";
constexpr char namedComboKind[] = "named combo";
constexpr char statusLineKind[] = "status line";
constexpr char wholeTextKind[] = "whole text";
constexpr char mainFrameKind[] = "main frame";
constexpr char notificationKind[] = "notification";
constexpr char menuItemKind[] = "menu item";
// What a live line is ("Состояние"), kept beside the mark.
constexpr char liveCaption[] = "tarsikoAccessibleCaption";

// The status and summary lines: a screen reader announces what the line is and
// what it says now ("Состояние: Готово"). A fixed accessible name would hide
// the changing text, and the bare text says nothing while the line is empty.
// QLabel::setText reports the name change itself as long as the widget's own
// accessible name stays empty.
class LiveLineAccessible final : public QAccessibleWidget {
public:
    explicit LiveLineAccessible(QLabel *label, QAccessible::Role role = QAccessible::StaticText)
        : QAccessibleWidget(label, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto *label = static_cast<const QLabel *>(widget());
        const QString caption = label->property(liveCaption).toString();
        const QString now = label->text().simplified();
        return now.isEmpty() ? caption : caption + QStringLiteral(": ") + now;
    }
};

// The drive list. Qt's own combo-box interface on Linux announces the current
// item as the name and leaves the caption to a label tied to the box; the
// drive list has no label on screen, so this one names the box by its
// accessible name and gives the current drive as its value. Like Qt's, its one
// child is the drop-down list and it opens that list on request.
// Its text is the current drive too, read only: a reader that finds no
// selection in the box reads its value from its text.
class NamedComboAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit NamedComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // --- Text: the current drive
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = combo()->currentText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(combo()->currentText().size()); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        *startOffset = offset < 0 || offset > count ? -1 : 0;
        *endOffset = offset < 0 || offset > count ? -1 : count;
        return {};
    }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }
};

// A one-line text box whose text a screen reader reads whole. Qt's own
// interface reports the box's text attributes one character at a time, and a
// reader that asks for the run at offset 0 then reads only up to its end,
// cutting the rest; a box without formatting has one run over all its text.
class WholeTextLineEditAccessible final : public QAccessibleWidget,
                                          public QAccessibleTextInterface,
                                          public QAccessibleEditableTextInterface {
public:
    explicit WholeTextLineEditAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QLatin1String("textChanged(const QString&)"));
        addControllingSignal(QLatin1String("returnPressed()"));
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !edit()->isReadOnly())
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        return s;
    }

    // --- Text
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    QRect characterRect(int offset) const override
    {
        // The box does not say where it has scrolled to; this places the
        // characters as they stand when the text starts at the left edge.
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics fm = edit()->fontMetrics();
        const QRect inside = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int x = inside.left() + 2 + fm.horizontalAdvance(all.left(offset));
        const QRect local(x, inside.top() + (inside.height() - fm.height()) / 2,
                          fm.horizontalAdvance(all.at(offset)), fm.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // --- Editing
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        QString now = edit()->text();
        startOffset = std::clamp(startOffset, 0, int(now.size()));
        endOffset = std::clamp(endOffset, startOffset, int(now.size()));
        now.replace(startOffset, endOffset - startOffset, text);
        edit()->setText(now);
        edit()->setCursorPosition(startOffset + int(text.size()));
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(object()); }
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }
};

// Typing undone or redone in a text box (Ctrl+Z, Ctrl+Shift+Z and the like)
// changes the box's text without the event a screen reader hears every other
// change by; this one raises it, for the part of the text that changed.
class UndoneTypingTold final : public QObject {
public:
    explicit UndoneTypingTold(QLineEdit *edit) : QObject(edit), edit_(edit)
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &now) {
            if (!before_)
                return;
            const QString was = *std::exchange(before_, std::nullopt);
            qsizetype start = 0;
            while (start < was.size() && start < now.size() && was[start] == now[start])
                ++start;
            qsizetype end = 0;
            while (end < was.size() - start && end < now.size() - start &&
                   was[was.size() - 1 - end] == now[now.size() - 1 - end])
                ++end;
            QAccessibleTextUpdateEvent event(edit_, int(start),
                                             was.mid(start, was.size() - start - end),
                                             now.mid(start, now.size() - start - end));
            QAccessible::updateAccessibility(&event);
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            before_.reset();
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
                before_ = edit_->text();
        }
        return false;
    }

private:
    QLineEdit *edit_;
    std::optional<QString> before_; // the text before an undo or a redo
};

// Sets a control's description and raises the change a screen reader listens
// for; the setter of Qt 6.4 raises no event of its own.
void describe(QWidget *w, const QString &description)
{
    w->setAccessibleDescription(description);
    QAccessibleEvent event(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

class MainFrameAccessible final : public QAccessibleWidget {
public:
    explicit MainFrameAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}
};

// The line a screen reader speaks a result from. Qt's bridge here sends a
// changed name or description without its text, and the reader drops it; a
// notification that appears is spoken whole ("уведомление" and its name),
// wherever the focus is. The line has no size, so showing it changes neither
// the window's look nor its outline; it is hidden again a moment later, and
// hidden and shown anew for every result, so the same result twice is heard
// twice.
class NotificationLine final : public QLabel {
public:
    explicit NotificationLine(QWidget *window) : QLabel(window)
    {
        setObjectName(QStringLiteral("Announcement"));
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
        hideLater_.setSingleShot(true);
        hideLater_.setInterval(std::chrono::seconds(3));
        connect(&hideLater_, &QTimer::timeout, this, &QWidget::hide);
    }

    void announce(const QString &text)
    {
        hide();
        setText(text);
        if (!window()->isVisible())
            return; // nothing to tell before the window is on screen
        show();
        hideLater_.start();
    }

private:
    QTimer hideLater_;
};

// The notification line's interface: its text is its name.
class NotificationAccessible final : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        if (t == QAccessible::Description)
            return {};
        return QAccessibleWidget::text(t);
    }
};

// The undo item of the file list's menu. Qt's own menu item says its text
// and key but not its tooltip; this one gives the tooltip, which says what
// the item would undo or why it cannot, as its description.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction *action, QMenu *menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject *object() const override { return action_; }
    QWindow *window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect item = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(item.topLeft()), item.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.invisible = !menu_->isVisible() || !action_->isVisible();
        s.disabled = !action_->isEnabled();
        s.focusable = action_->isEnabled();
        s.focused = menu_->activeAction() == action_;
        s.hotTracked = s.focused;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return {};
        switch (t) {
        case QAccessible::Name:
            return QString(action_->text()).remove(QLatin1Char('&'));
        case QAccessible::Description:
            return action_->toolTip();
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override
    {
        return action_ && action_->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && action_ && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name != pressAction() || !action_ || action_->shortcut().isEmpty())
            return {};
        return {action_->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

// The file list by keyboard: its current row is heard when the list gets the
// focus, Shift+F10 and the Menu key open its menu at that row (with the undo
// item's reason shown and spoken, since a disabled item cannot be reached),
// and Ctrl+F1 shows that row's preview where the mouse would.
class FileListKeys final : public QObject {
public:
    explicit FileListKeys(Form1 &w) : QObject(w.File1), w_(w) { w.File1->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the list itself has said it has the focus.
            QMetaObject::invokeMethod(
                this, [this] { tellCurrentRow(); }, Qt::QueuedConnection);
            return false;
        case QEvent::ContextMenu:
            if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
                return false;
            openMenu();
            return true;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
                openMenu();
                return true;
            }
            if (key->key() == Qt::Key_F1 && mods == Qt::ControlModifier) {
                showPreview();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    FileListBox *list() const { return w_.File1; }

    void tellCurrentRow()
    {
        FileListBox *l = list();
        if (!l->hasFocus() || !l->model())
            return;
        const QModelIndex current = l->currentIndex();
        if (!current.isValid()) {
            // The first row becomes the current one, unselected; the list
            // tells that change itself.
            if (l->model()->rowCount() > 0)
                l->selectionModel()->setCurrentIndex(l->model()->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
            return;
        }
        QAccessibleEvent event(l, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }

    // The current row, brought into view, in the viewport's coordinates; the
    // top of the list when there is none.
    QRect currentRowRect() const
    {
        FileListBox *l = list();
        const QModelIndex current = l->currentIndex();
        if (!current.isValid())
            return QRect(l->viewport()->rect().topLeft(), QSize(l->viewport()->width(), 0));
        l->scrollTo(current);
        return l->visualRect(current) & l->viewport()->rect();
    }

    void openMenu()
    {
        const QRect row = currentRowRect();
        w_.File1_ContextMenu(QPoint(row.left() + row.height(), row.bottom()));
        QMenu *menu = w_.fileMenu();
        QAction *undo = w_.undoAction();
        if (!menu->isVisible())
            return;
        const QString reason = undo->toolTip();
        if (reason.isEmpty())
            return;
        const QRect item = menu->actionGeometry(undo);
        QToolTip::showText(menu->mapToGlobal(item.bottomLeft()), plainToolTip(reason), menu);
        // The item's text holds its reason; the tooltip says it at length.
        const QString text = stripAmpersands(undo->text());
        QString said = text;
        if (!undo->isEnabled())
            said += QStringLiteral(": недоступно");
        if (plainToolTip(reason) != text)
            said += (undo->isEnabled() ? QStringLiteral(": ") : QStringLiteral(". ")) + reason;
        w_.announce(said);
    }

    void showPreview()
    {
        FileListBox *l = list();
        const QModelIndex current = l->currentIndex();
        if (!current.isValid())
            return;
        const QRect row = currentRowRect();
        QToolTip::showText(l->viewport()->mapToGlobal(row.bottomLeft()),
                           current.data(Qt::ToolTipRole).toString(), l->viewport(), row);
    }

    static QString stripAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

    Form1 &w_;
};

QAccessibleInterface *tarsikoFactory(const QString &, QObject *object)
{
    const QByteArray kind = object ? object->property(accessibleKind).toByteArray() : QByteArray();
    if (kind.isEmpty())
        return nullptr;
    if (auto *action = qobject_cast<QAction *>(object); action && kind == menuItemKind) {
        for (QObject *o : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(o))
                return new MenuItemAccessible(action, menu);
        }
        return nullptr;
    }
    if (auto *label = qobject_cast<QLabel *>(object); label && kind == liveLineKind)
        return new LiveLineAccessible(label);
    if (auto *label = qobject_cast<QLabel *>(object); label && kind == statusLineKind)
        return new LiveLineAccessible(label, QAccessible::StatusBar);
    if (auto *edit = qobject_cast<QLineEdit *>(object); edit && kind == wholeTextKind)
        return new WholeTextLineEditAccessible(edit);
    // The main window is a window of its own, not a pane inside another.
    if (auto *label = qobject_cast<QLabel *>(object); label && kind == notificationKind)
        return new NotificationAccessible(label);
    if (auto *window = qobject_cast<QWidget *>(object); window && kind == mainFrameKind)
        return new MainFrameAccessible(window);
    if (auto *box = qobject_cast<QComboBox *>(object); box && kind == namedComboKind)
        return new NamedComboAccessible(box);
    return nullptr;
}

template <class Interface> void useInterface(QWidget *w, const char *kind)
{
    static const bool installed = [] {
        QAccessible::installFactory(tarsikoFactory);
        return true;
    }();
    (void)installed;

    w->setProperty(accessibleKind, QByteArray(kind));
    // An interface made before the mark (a screen reader may already be
    // listening while the window is built) is dropped so the next query
    // makes the right one.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        iface && !dynamic_cast<Interface *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void makeLiveLine(QLabel *label, const QString &caption, const char *kind = liveLineKind)
{
    label->setProperty(liveCaption, caption);
    useInterface<LiveLineAccessible>(label, kind);
}

// "Расширение:" is announced as "Расширение".
QString captionName(const QLabel *caption)
{
    QString name = caption->text().trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

// A text box is named by its caption, and the caption is tied to it so a
// screen reader can also report the pair as label and labelled.
void nameByCaption(QLineEdit *box, QLabel *caption)
{
    caption->setBuddy(box);
    box->setAccessibleName(captionName(caption));
    useInterface<WholeTextLineEditAccessible>(box, wholeTextKind);
    new UndoneTypingTold(box);
}

} // namespace

void reachByKeyboard(Form1 &w)
{
    new FileListKeys(w);
    for (QAction *item : {w.undoAction(), w.redoAction(), w.retryAction(), w.otherUndoAction()})
        item->setProperty(accessibleKind, QByteArray(menuItemKind));
}

void setAccessibleNames(Form1 &w)
{
    useInterface<MainFrameAccessible>(&w, mainFrameKind);
    useInterface<NotificationAccessible>(new NotificationLine(&w), notificationKind);

    // The picture buttons show no text and no tip of their own: their names
    // and descriptions say what their pictures show.
    w.Command1->setAccessibleName(QStringLiteral("Рабочий стол"));
    w.Command1->setAccessibleDescription(QStringLiteral("Рабочий стол"));
    w.Command5->setAccessibleName(QStringLiteral("Мои документы"));
    w.Command5->setAccessibleDescription(QStringLiteral("Мои документы"));

    w.Drive1->setAccessibleName(QStringLiteral("Диски"));
    useInterface<NamedComboAccessible>(w.Drive1, namedComboKind);
    // A drive chosen with Up or Down in the closed list is told as the drive
    // it is, once the folder list has followed: the box's own change of value
    // reaches no screen reader through this bridge, and the list that follows
    // tells nothing while the focus is not on it.
    QObject::connect(
        w.Drive1, &DriveListBox::driveChanged, &w,
        [&w] {
            if (w.Drive1->hasFocus() && !w.Drive1->view()->isVisible())
                w.announce(w.Drive1->currentText());
        },
        Qt::QueuedConnection);
    w.Dir1->setAccessibleName(QStringLiteral("Папки"));
    // The list shows only the last step of each folder; its description is
    // the current folder's full path, so a change of folder is heard whole.
    w.Dir1->setAccessibleDescription(w.Dir1->path());
    QObject::connect(w.Dir1, &DirListBox::pathChanged, w.Dir1,
                     [dir = w.Dir1] { describe(dir, dir->path()); });
    w.File1->setAccessibleName(QStringLiteral("Файлы"));

    nameByCaption(w.Text1, w.Label1);
    nameByCaption(w.Text2, w.Label2);

    // Buttons and check boxes are announced by their captions, as Qt does by
    // itself; only the About button's caption is half English, so its name
    // says the same in Russian.
    w.Command4->setAccessibleName(QStringLiteral("О программе и справка"));

    w.ProgressBar1->setAccessibleName(QStringLiteral("Ход выполнения"));
    makeLiveLine(w.Label4, QStringLiteral("Состояние"), statusLineKind);
    makeLiveLine(w.Label3, QStringLiteral("Сводка"));
    // The two captions keep their own texts as their names.
}

QString resultAnnouncement(const Form1 &w)
{
    QStringList parts;
    for (QLabel *line : {w.Label4, w.Label3}) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(line))
            parts << iface->text(QAccessible::Name);
    }
    // What the lines say beyond their text (after a job, the names that were
    // kept and why) is told after them.
    for (QLabel *line : {w.Label3, w.Label4}) {
        const QString more = line->accessibleDescription().simplified();
        if (!more.isEmpty())
            parts << more;
    }
    return parts.join(QStringLiteral(". "));
}

} // namespace tarsiko

void Form1::announce(const QString &text)
{
    auto *line = dynamic_cast<tarsiko::NotificationLine *>(
        findChild<QLabel *>(QStringLiteral("Announcement"), Qt::FindDirectChildrenOnly));
    if (line)
        line->announce(text);
}
