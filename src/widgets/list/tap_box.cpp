#include "widgets/list/tap_box.h"

#include "util/theme.h"
#include "widgets/list/measure.h"

#include <QPainter>
#include <cmath>

namespace {
int pxInTapBox(double v) { return int(std::lround(v)); }
} // namespace

TapBox::TapBox(QWidget *child, TapBoxArgs args, QWidget *parent)
    : Pressable(parent), args_(std::move(args)), child_(child ? child : new QWidget) {
    child_->setParent(this);
    setFocusPolicy(args_.focusable ? Qt::StrongFocus : Qt::NoFocus);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(!args_.height && child_->hasHeightForWidth());
    setSizePolicy(p);
}

void TapBox::setColor(std::optional<QColor> color) {
    args_.color = color;
    update();
}

QRect TapBox::boxRect() const { return args_.margin.shrink(QRectF(rect())).toRect(); }

QSize TapBox::sizeHint() const {
    const QSize c = child_->sizeHint().expandedTo(QSize(0, 0));
    const int w = c.width() + pxInTapBox(args_.padding.width() + args_.margin.width());
    const int h = args_.height ? pxInTapBox(*args_.height + args_.margin.height())
                               : c.height() + pxInTapBox(args_.padding.height() + args_.margin.height());
    return QSize(w, h);
}

QSize TapBox::minimumSizeHint() const {
    QSize s = sizeHint();
    s.setWidth(child_->minimumSizeHint().expandedTo(QSize(0, 0)).width() + pxInTapBox(args_.padding.width() + args_.margin.width()));
    return s;
}

bool TapBox::hasHeightForWidth() const { return !args_.height && child_->hasHeightForWidth(); }

int TapBox::heightForWidth(int width) const {
    if (args_.height)
        return pxInTapBox(*args_.height + args_.margin.height());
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
    // Without a horizontal flag of centre or right the child sits at the left.
    Qt::Alignment a = args_.alignment;
    if (!(a & (Qt::AlignHCenter | Qt::AlignRight)))
        a |= Qt::AlignLeft;
    child_->setGeometry(alignedIn(area, c, a));
}

void TapBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(boxRect());
    BoxDecoration d;
    d.radius = args_.radius;
    d.color = args_.color;
    d.paint(p, r);
    if (args_.shade && (isHovered() || isDown() || hasFocus())) {
        BoxDecoration shade;
        shade.radius = args_.radius;
        shade.color = args_.shadeColor.value_or(ThemeColor::buttonOverlay());
        shade.paint(p, r);
    }
}

void TapBox::focusInEvent(QFocusEvent *) { update(); }

void TapBox::focusOutEvent(QFocusEvent *) { update(); }
