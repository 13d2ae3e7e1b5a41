#include "app/accessibility.h"

#include "app/form1.h"

#include "app/progress_bar.h"
#include "browse/dir_list.h"
#include "browse/drive_list.h"
#include "browse/file_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarsiko {

namespace {

// The property that marks a control given one of the interfaces below; its
// value says which.
constexpr char accessibleKind[] = "tarsikoAccessibleKind";
constexpr char liveLineKind[] = "live line";
constexpr char namedComboKind[] = "named combo";
// What a live line is ("Состояние"), kept beside the mark.
constexpr char liveCaption[] = "tarsikoAccessibleCaption";

// The status and summary lines: a screen reader announces what the line is and
// what it says now ("Состояние: Готово"). A fixed accessible name would hide
// the changing text, and the bare text says nothing while the line is empty.
// QLabel::setText reports the name change itself as long as the widget's own
// accessible name stays empty.
class LiveLineAccessible final : public QAccessibleWidget {
public:
    explicit LiveLineAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText)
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
class NamedComboAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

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

QAccessibleInterface *tarsikoFactory(const QString &, QObject *object)
{
    const QByteArray kind = object ? object->property(accessibleKind).toByteArray() : QByteArray();
    if (kind.isEmpty())
        return nullptr;
    if (auto *label = qobject_cast<QLabel *>(object); label && kind == liveLineKind)
        return new LiveLineAccessible(label);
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

void makeLiveLine(QLabel *label, const QString &caption)
{
    label->setProperty(liveCaption, caption);
    useInterface<LiveLineAccessible>(label, liveLineKind);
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
}

} // namespace

void setAccessibleNames(Form1 &w)
{
    // The picture buttons show no text of their own.
    w.Command1->setAccessibleName(QStringLiteral("Рабочий стол"));
    w.Command5->setAccessibleName(QStringLiteral("Мои документы"));

    w.Drive1->setAccessibleName(QStringLiteral("Диски"));
    useInterface<NamedComboAccessible>(w.Drive1, namedComboKind);
    w.Dir1->setAccessibleName(QStringLiteral("Папки"));
    w.File1->setAccessibleName(QStringLiteral("Файлы"));

    nameByCaption(w.Text1, w.Label1);
    nameByCaption(w.Text2, w.Label2);

    // Buttons and check boxes are announced by their captions, as Qt does by
    // itself; only the About button's caption is half English, so its name
    // says the same in Russian.
    w.Command4->setAccessibleName(QStringLiteral("О программе и справка"));

    w.ProgressBar1->setAccessibleName(QStringLiteral("Ход выполнения"));
    makeLiveLine(w.Label4, QStringLiteral("Состояние"));
    makeLiveLine(w.Label3, QStringLiteral("Сводка"));
    // The two captions keep their own texts as their names.
}

} // namespace tarsiko
