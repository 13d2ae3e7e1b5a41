// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/about/slide_rules.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tarsiko::about {

// A label that works as a link: it reports a click, the left button pressed
// and released on it without selecting any of its text on the way, or Space
// while it has the focus, which it takes from the Tab key as well as from the
// mouse. Enter is left to the window it is in. While it has the focus a
// dotted rectangle runs round its text. A screen reader hears it as a link
// that can be pressed.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString &text, QWidget *parent = nullptr);

    // Where the focus mark runs, in the label's coordinates.
    QRect focusMarkRect() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool pressed_ = false;
};

// A label for a picture made of text lines. The text is kept as given, line
// breaks "\r\n" included; each line is drawn on its own row, centred, and the
// label is as large as all its rows, so a text that ends with a line break
// has one empty row at the bottom.
//
// A screen reader hears it as one picture with its accessible name, not as
// the characters it is drawn with.
class TextPictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextPictureLabel(QWidget *parent = nullptr);

    QStringList lines() const;
    // Room all rows take in the current font.
    QSize textSize() const;
    QSize sizeHint() const override { return textSize(); }
    QSize minimumSizeHint() const override { return textSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An etched horizontal rule: a grey line with a white one of two pixels
// under it.
class EtchedRule : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Covers the dialog while it slides: the dialog's look, taken just before,
// painted at the frame's offset and seen only through its visible part, over
// the plain dialog background.
class SlideOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SlideOverlay(QWidget *parent);

    void setContent(const QPixmap &content) { content_ = content; }
    void setFrame(const SlideFrame &frame);
    const SlideFrame &frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap content_;
    SlideFrame frame_;
};

} // namespace tarsiko::about
