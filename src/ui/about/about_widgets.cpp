// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/about/about_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

namespace tarsiko::about {

namespace {

// One picture: its name is the label's accessible name, and it offers no text
// to read character by character.
class TextPictureAccessible final : public QAccessibleWidget {
public:
    explicit TextPictureAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return {};
    }
};

// A link: named by its text, pressed (or followed) as a click would.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction(), jumpAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == jumpAction())
            Q_EMIT link()->clicked();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction() || action == jumpAction())
            return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    // The name screen readers know a link's action by.
    static QString jumpAction() { return QStringLiteral("jump"); }
    ClickableLabel *link() const { return static_cast<ClickableLabel *>(object()); }
};

QAccessibleInterface *aboutFactory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<TextPictureLabel *>(object))
        return new TextPictureAccessible(label);
    if (auto *label = qobject_cast<ClickableLabel *>(object))
        return new LinkAccessible(label);
    return nullptr;
}

void installAboutFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(aboutFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

TextPictureLabel::TextPictureLabel(QWidget *parent) : QLabel(parent)
{
    installAboutFactory();
}

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    installAboutFactory();
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = event->button() == Qt::LeftButton && pressed_ &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // A press that selected part of the text was a selection, not a click.
    if (click && hasSelectedText())
        return;
    if (click)
        Q_EMIT clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            Q_EMIT clicked();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The window's default button takes it.
        event->ignore();
        return;
    }
    QLabel::keyPressEvent(event);
}

QRect ClickableLabel::focusMarkRect() const
{
    const QRect inside = contentsRect();
    const QRect text = fontMetrics().boundingRect(inside, int(alignment()), this->text());
    // Two pixels clear of the letters at the sides, within the label.
    return text.adjusted(-3, 0, 2, 0).intersected(inside.adjusted(0, 0, -1, -1));
}

void ClickableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    QPen pen(palette().color(foregroundRole()), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(focusMarkRect());
}

void ClickableLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    update(); // the mark, not only the text cursor
}

void ClickableLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}

QStringList TextPictureLabel::lines() const
{
    QString t = text();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QSize TextPictureLabel::textSize() const
{
    const QFontMetrics fm(font());
    const QStringList rows = lines();
    int width = 0;
    for (const QString &row : rows)
        width = std::max(width, fm.horizontalAdvance(row));
    return {width, int(rows.size()) * fm.lineSpacing()};
}

void TextPictureLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    int y = 0;
    for (const QString &row : lines()) {
        p.drawText(QRect(0, y, width(), fm.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, row);
        y += fm.lineSpacing();
    }
}

void EtchedRule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), QColor(128, 128, 128));
    p.fillRect(QRect(0, 1, width(), 2), Qt::white);
}

SlideOverlay::SlideOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void SlideOverlay::setFrame(const SlideFrame &frame)
{
    frame_ = frame;
    update();
}

void SlideOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (frame_.visible.isEmpty())
        return;
    p.setClipRect(frame_.visible);
    p.drawPixmap(frame_.offset, content_);
}

} // namespace tarsiko::about
