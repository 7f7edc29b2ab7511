/*
 * Wraps one view in a box with margin, padding, fill and shade, and turns mouse and key input into
 * the two callbacks. Sizes run outward from the child, adding padding and margin, while
 * resizeEvent goes the other way and shrinks the box to place the child. A press starts the
 * long-press timer; the release stops it and counts as a click only if the long press has not
 * fired.
 */
#include "widgets/list/tap_box.h"

#include "util/theme.h"
#include "widgets/list/measure.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
int pxInTapBox(double v) { return int(std::lround(v)); }
} // namespace

TapBox::TapBox(QWidget *child, TapBoxArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), child_(child ? child : new QWidget) {
    setAttribute(Qt::WA_Hover);
    child_->setParent(this);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // Without a long-press handler `longFired_` stays false, so a long hold still ends as an
    // ordinary press. The flag is set before the handler runs, so a release that arrives meanwhile
    // does not click as well.
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_ || !args_.onLongPress)
            return;
        longFired_ = true;
        args_.onLongPress();
    });
    setFocusPolicy(args_.focusable ? Qt::StrongFocus : Qt::NoFocus);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A fixed height rules out height for width, whatever the child would answer.
    p.setHeightForWidth(!args_.height && child_->hasHeightForWidth());
    setSizePolicy(p);
}

void TapBox::setColor(std::optional<QColor> color) {
    args_.color = color;
    update();
}

QRect TapBox::boxRect() const { return args_.margin.shrink(QRectF(rect())).toRect(); }

QSize TapBox::sizeHint() const {
    // A plain widget without a layout hints -1 by -1; this raises it to zero so that it does not
    // eat into the padding.
    const QSize c = child_->sizeHint().expandedTo(QSize(0, 0));
    const int w = c.width() + pxInTapBox(args_.padding.width() + args_.margin.width());
    const int h = args_.height ? pxInTapBox(*args_.height + args_.margin.height())
                               : c.height() + pxInTapBox(args_.padding.height() + args_.margin.height());
    return QSize(w, h);
}

// Only the width may go below the hint, down to the child's own minimum; the height stays that of
// sizeHint().
QSize TapBox::minimumSizeHint() const {
    QSize s = sizeHint();
    s.setWidth(child_->minimumSizeHint().expandedTo(QSize(0, 0)).width() + pxInTapBox(args_.padding.width() + args_.margin.width()));
    return s;
}

bool TapBox::hasHeightForWidth() const { return !args_.height && child_->hasHeightForWidth(); }

int TapBox::heightForWidth(int width) const {
    if (args_.height)
        return pxInTapBox(*args_.height + args_.margin.height());
    // The child is measured at the width left to it: 200 with 24 of padding and margin leaves 176.
    const int inner = std::max(0, width - pxInTapBox(args_.padding.width() + args_.margin.width()));
    return heightAt(child_, inner) + pxInTapBox(args_.padding.height() + args_.margin.height());
}

void TapBox::resizeEvent(QResizeEvent *) {
    const QRect area = args_.padding.shrink(QRectF(boxRect())).toRect();
    if (args_.fill) {
        child_->setGeometry(area);
        return;
    }
    QSize c = child_->sizeHint().boundedTo(area.size());
    if (child_->hasHeightForWidth())
        c.setHeight(std::min(area.height(), heightAt(child_, c.width())));
    const Qt::Alignment h = args_.alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment v = args_.alignment & Qt::AlignVertical_Mask;
    int x = area.x();
    if (h & Qt::AlignHCenter)
        x = area.x() + (area.width() - c.width()) / 2;
    else if (h & Qt::AlignRight)
        x = area.right() + 1 - c.width();
    int y = area.y() + (area.height() - c.height()) / 2;
    if (v & Qt::AlignTop)
        y = area.y();
    else if (v & Qt::AlignBottom)
        y = area.bottom() + 1 - c.height();
    child_->setGeometry(x, y, c.width(), c.height());
}

void TapBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(boxRect());
    BoxDecoration d;
    d.radius = args_.radius;
    d.color = args_.color;
    d.paint(p, r);
    // Painted over the fill but under the child, since child widgets are drawn after their parent.
    if (args_.shade && (hovered_ || pressed_ || hasFocus())) {
        BoxDecoration shade;
        shade.radius = args_.radius;
        shade.color = ThemeColor::buttonOverlay();
        shade.paint(p, r);
    }
}

void TapBox::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        // Ignored presses of other buttons go on to the parent widget.
        e->ignore();
        return;
    }
    pressed_ = true;
    longFired_ = false;
    longPress_->start();
    update();
}

void TapBox::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_) {
        e->ignore();
        return;
    }
    pressed_ = false;
    longPress_->stop();
    update();
    // Letting go outside the box, its margin included, cancels the press. The handler runs last,
    // when the state is already reset.
    if (!longFired_ && boxRect().contains(e->position().toPoint()) && args_.onPressed)
        args_.onPressed();
}

void TapBox::enterEvent(QEnterEvent *) {
    hovered_ = true;
    update();
}

void TapBox::leaveEvent(QEvent *) {
    hovered_ = false;
    update();
}

void TapBox::keyPressEvent(QKeyEvent *e) {
    const int k = e->key();
    if (args_.focusable && args_.onPressed && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        args_.onPressed();
        return;
    }
    // Other keys go to the base class, which lets them pass on to the parent.
    QWidget::keyPressEvent(e);
}

// The shade depends on hasFocus(), so both focus changes need a repaint.
void TapBox::focusInEvent(QFocusEvent *) { update(); }

void TapBox::focusOutEvent(QFocusEvent *) { update(); }
