#pragma once

#include "widgets/box_decoration.h"

#include <QWidget>

struct DecoratedBoxArgs {
    BoxDecoration decoration;
    Insets padding; // between the box's edge and the child
    Insets margin;  // around the box: room for its shadow
    bool clip = false;        // the child is cut to the box's rounded corners
    bool takesPresses = true; // a press on the box goes no further (not to a barrier under it)
};

// The kit's one decorated frame: a child inside a painted box (fill, border,
// corners, shadows) with padding, and a margin that leaves room for the
// shadow. Without a child it is an empty decorated box that a caller fills
// with a layout of its own, which then keeps its own margins.
class DecoratedBox : public QWidget {
    Q_OBJECT
public:
    DecoratedBox(QWidget *child, DecoratedBoxArgs args, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    const BoxDecoration &decoration() const { return args_.decoration; }
    void setDecoration(BoxDecoration decoration);
    // The painted box: the widget inside its margin.
    QRectF boxRect() const { return args_.margin.shrink(QRectF(rect())); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    DecoratedBoxArgs args_;
    QWidget *child_;
};
