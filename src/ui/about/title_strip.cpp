// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/about/title_strip.h"

#include "ui/platform/window_place.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tarsiko::about {

namespace {

constexpr int kCloseWidth = 36;   // the close box, as wide as a title bar's buttons
constexpr int kCaptionIndent = 8; // the title's distance from the left edge

// The strip is heard as the window's title bar, named by its title.
class TitleStripAccessible final : public QAccessibleWidget {
public:
    explicit TitleStripAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::TitleBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->window()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *stripFactory(const QString &, QObject *object)
{
    if (auto *strip = qobject_cast<TitleStrip *>(object))
        return new TitleStripAccessible(strip);
    return nullptr;
}

QFont captionFont(const QWidget *w)
{
    QFont font = w->font();
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

} // namespace

CloseBox::CloseBox(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("closeBox"));
    setAccessibleName(QStringLiteral("Закрыть"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

QSize CloseBox::sizeHint() const
{
    return {kCloseWidth, TitleStrip::kHeight};
}

void CloseBox::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseBox::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CloseBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = TitleStrip::face();
    p.fillRect(rect(), isDown() ? face.darker(140) : hovered_ ? face.lighter(150) : face);
    // A cross of ten by ten pixels in the middle.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(TitleStrip::ink(), 1.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
    p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
}

TitleStrip::TitleStrip(QWidget *window) : QWidget(window)
{
    static const bool installed = [] {
        QAccessible::installFactory(stripFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("titleStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, window->width(), kHeight);
    close_ = new CloseBox(this);
    connect(close_, &QAbstractButton::clicked, window, &QWidget::close);
    window->installEventFilter(this); // its title and its width
}

QRect TitleStrip::captionRect() const
{
    return QRect(kCaptionIndent, 0, close_->x() - 2 * kCaptionIndent, height());
}

bool TitleStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::WindowTitleChange)
            update();
        else if (event->type() == QEvent::Resize)
            resize(parentWidget()->width(), kHeight);
    }
    return QWidget::eventFilter(watched, event);
}

void TitleStrip::resizeEvent(QResizeEvent *)
{
    close_->setGeometry(width() - kCloseWidth, 0, kCloseWidth, height());
}

void TitleStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), face());
    p.setFont(captionFont(this));
    p.setPen(ink());
    const QRect room = captionRect();
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width()));
}

void TitleStrip::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // a press alone starts nothing, and never reaches the window
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return;
    pressed_ = true;
    drag_ = Drag::None;
    pressAt_ = event->globalPosition().toPoint();
    grabOffset_ = pressAt_ - window()->pos();
}

// The window follows the mouse as by a window manager's title bar: the window
// manager or the compositor moves it where it can; otherwise the window moves
// itself until the button is released. Where only the compositor may place
// windows and it will not, the window stays where it is.
void TitleStrip::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        pressed_ = false;
        drag_ = Drag::None;
        return;
    }
    const QPoint at = event->globalPosition().toPoint();
    if (drag_ == Drag::None) {
        if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        if (QWindow *w = window()->windowHandle(); w && w->startSystemMove()) {
            drag_ = Drag::System;
            return;
        }
        if (!platformHasGlobalPositions()) {
            pressed_ = false;
            return;
        }
        drag_ = Drag::Self;
    }
    if (drag_ == Drag::Self)
        window()->move(at - grabOffset_);
}

void TitleStrip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        drag_ = Drag::None;
    }
}

void TitleStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The box has one size: a double click neither maximises nor shades it;
    // its second press may start a drag as the first did.
    mousePressEvent(event);
}

} // namespace tarsiko::about
