/*
 * Paints either a turning arc or a still ring filled to a given share. A timer advances phase_,
 * and the arc's start and length are computed from it on each paint. The timer is started on show,
 * if no value was given, and stopped on hide, so a hidden spinner costs no repaints.
 */
#include "widgets/circular_progress.h"

#include "widgets/paint/box_decoration.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

CircularProgress::CircularProgress(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args)), tick_(new QTimer(this)) {
    tick_->setInterval(16);
    connect(tick_, &QTimer::timeout, this, [this] {
        // One cycle takes 1333 ms, about 83 ticks; fmod keeps the phase below 1.
        phase_ = std::fmod(phase_ + 16.0 / 1333.0, 1.0);
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Presses go through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (args_.center) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(args_.center, 0, Qt::AlignCenter);
    }
}

QSize CircularProgress::sizeHint() const {
    // The disc's extra 8 is the 4 on each side that paintEvent() leaves for the shadow: size 36
    // asks for 44.
    const int s = int(std::ceil(args_.size + (args_.disc ? 8 : 0)));
    // A middle view wider than the ring stands out of it on both sides.
    const int w = args_.center ? std::max(s, args_.center->sizeHint().width()) : s;
    return QSize(w, s);
}

void CircularProgress::showEvent(QShowEvent *) {
    if (!args_.value)
        tick_->start();
}
void CircularProgress::hideEvent(QHideEvent *) { tick_->stop(); }

void CircularProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (args_.disc) {
        const QRectF disc = box.adjusted(4, 4, -4, -4);
        paintShadow(p, disc, Radii::all(disc.width() / 2), BoxShadow{.color = KitColor::discShadow(), .offset = {0, 1}, .blurRadius = 3});
        p.setPen(Qt::NoPen);
        p.setBrush(*args_.disc);
        p.drawEllipse(disc);
        // The arc takes the middle half of the disc: 18 across on a disc of 36.
        box = disc.adjusted(disc.width() * 0.25, disc.width() * 0.25, -disc.width() * 0.25, -disc.width() * 0.25);
    }
    const double w = args_.strokeWidth;
    // The stroke is centred on its path, so half its width is taken off each side to keep it
    // inside the box.
    const QRectF arc = box.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (args_.value) {
        p.setBrush(Qt::NoBrush);
        if (args_.backgroundColor) {
            p.setPen(QPen(*args_.backgroundColor, w));
            p.drawEllipse(arc);
        }
        const double share = std::clamp(*args_.value, 0.0, 1.0);
        if (share > 0) {
            p.setPen(QPen(args_.color, w, Qt::SolidLine, Qt::FlatCap));
            // Angles are in sixteenths of a degree, with 90 × 16 at the top and negative spans
            // clockwise. A share of 0.25 spans -1440, a quarter turn.
            p.drawArc(arc, 90 * 16, int(-share * 360 * 16));
        }
        return;
    }
    // The arc grows and shrinks while the whole turns.
    const double t = phase_;
    // The length runs from 30 degrees at phase 0 to 270 at 0.5 and back. The start makes two whole
    // turns per cycle, so the wrap from 1 to 0 shows no jump.
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    const double start = -t * 720;
    p.setPen(QPen(args_.color, w, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(arc, int(start * 16), int(-sweep * 16));
}
