/*
 * Frames an optional child with a painted decoration; painting and the corner mask both work on
 * boxRect().
 */
#include "widgets/decorated_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DecoratedBox::DecoratedBox(QWidget *child, DecoratedBoxArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), child_(child) {
    if (child_) {
        // The child is kept off by margin and padding together, while the painted box loses only
        // the margin, so the padding lies inside the fill.
        setContentsMargins((args_.margin + args_.padding).margins());
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(child_);
    }
}

void DecoratedBox::setDecoration(BoxDecoration decoration) {
    args_.decoration = std::move(decoration);
    update();
}

void DecoratedBox::paintEvent(QPaintEvent *) {
    if (args_.decoration.isEmpty())
        return;
    QPainter p(this);
    args_.decoration.paint(p, boxRect());
}

void DecoratedBox::mousePressEvent(QMouseEvent *e) {
    // Qt passes an ignored press on to the parent widget.
    if (args_.takesPresses)
        e->accept();
    else
        e->ignore();
}

void DecoratedBox::resizeEvent(QResizeEvent *) {
    // A mask is a fixed region, so it is worked out again for each size.
    if (args_.clip && !args_.decoration.radius.isZero())
        setMask(QRegion(roundedPath(boxRect(), args_.decoration.radius).toFillPolygon().toPolygon()));
}
