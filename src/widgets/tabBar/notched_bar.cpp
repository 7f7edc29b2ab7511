/*
 * Paints a card-coloured bar with a round bite cut from its top edge. shape() is rebuilt from the
 * current size at each paint, and the rim is clipped to it.
 */
#include "widgets/tabBar/notched_bar.h"

#include "util/theme.h"

#include <QPainter>
#include <QPainterPath>

NotchedBar::NotchedBar(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

QPainterPath NotchedBar::shape() const {
    QPainterPath bar;
    bar.addRect(QRectF(rect()));
    QPainterPath notch;
    // The centre lies above the bar, at y = 8 − 30 = −22, so the circle reaches down only to y =
    // 8.
    const QPointF centre(width() / 2.0, kNotchDepth - kNotchRadius);
    notch.addEllipse(centre, kNotchRadius, kNotchRadius);
    return bar.subtracted(notch);
}

void NotchedBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    p.fillPath(path, ThemeColor::card());
    // The top edge and the notch's rim in the divider colour.
    QPainterPath rim;
    rim.addRect(QRectF(0, 0, width(), 0.5));
    QPainterPath notch;
    notch.addEllipse(QPointF(width() / 2.0, kNotchDepth - kNotchRadius), kNotchRadius + 0.5, kNotchRadius + 0.5);
    p.fillPath(rim.united(notch).intersected(path), ThemeColor::divider());
}
