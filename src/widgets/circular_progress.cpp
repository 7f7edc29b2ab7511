#include "widgets/circular_progress.h"

#include "widgets/box_decoration.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

CircularProgress::CircularProgress(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args)), tick_(new QTimer(this)) {
    tick_->setInterval(16);
    connect(tick_, &QTimer::timeout, this, [this] {
        phase_ = std::fmod(phase_ + 16.0 / 1333.0, 1.0);
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CircularProgress::sizeHint() const {
    const int s = int(std::ceil(args_.size + (args_.disc ? 8 : 0)));
    return QSize(s, s);
}

void CircularProgress::showEvent(QShowEvent *) { tick_->start(); }
void CircularProgress::hideEvent(QHideEvent *) { tick_->stop(); }

void CircularProgress::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect());
    if (args_.disc) {
        const QRectF disc = box.adjusted(4, 4, -4, -4);
        paintShadow(p, disc, Radii::all(disc.width() / 2), BoxShadow{.color = KitColor::discShadow(), .offset = {0, 1}, .blurRadius = 3});
        p.setPen(Qt::NoPen);
        p.setBrush(*args_.disc);
        p.drawEllipse(disc);
        box = disc.adjusted(disc.width() * 0.25, disc.width() * 0.25, -disc.width() * 0.25, -disc.width() * 0.25);
    }
    const double w = args_.strokeWidth;
    const QRectF arc = box.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // The arc grows and shrinks while the whole turns.
    const double t = phase_;
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    const double start = -t * 720;
    p.setPen(QPen(args_.color, w, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(arc, int(start * 16), int(-sweep * 16));
}
