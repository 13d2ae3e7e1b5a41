// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/about/about_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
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

QAccessibleInterface *textPictureFactory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<TextPictureLabel *>(object))
        return new TextPictureAccessible(label);
    return nullptr;
}

} // namespace

TextPictureLabel::TextPictureLabel(QWidget *parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(textPictureFactory);
        return true;
    }();
    (void)installed;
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
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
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
