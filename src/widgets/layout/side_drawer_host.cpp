/*
 * Slides a main view aside to uncover a drawer, moving a picture of the view instead of the view
 * itself. open() and close() start an animation that feeds setProgress(), and progress_ alone then
 * decides the picture's place, its corners and which widgets are visible. While progress_ is above
 * 0 the real view is hidden and a timer renews its picture; at 0 the real view is back and the
 * timer rests.
 */
#include "widgets/layout/side_drawer_host.h"

#include "widgets/paint/box_decoration.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace {
// Space kept on each side of the picture, since a widget can't paint its shadow outside its own
// rectangle.
constexpr int kShadowRoom = 24;
}

// The moved main view: its picture with a shadow around it, clipped to rounded
// corners; a press on it closes the drawer.
class SideDrawerHost::Still : public QWidget {
public:
    explicit Still(SideDrawerHost *host) : QWidget(host), host_(host) {
        setObjectName(QStringLiteral("drawerMainStill"));
        hide();
    }
    QPixmap picture;
    QRect inner() const { return rect().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The corners round off as the view moves: 8 at half way, 16 when fully open.
        const Radii corners = Radii::all(16 * host_->progress());
        paintShadow(p, QRectF(inner()), corners, BoxShadow{.offset = {-2, 4}, .blurRadius = 18});
        // The clip is set only after the shadow is painted, as it would cut off the part outside
        // the picture.
        p.setClipPath(roundedPath(QRectF(inner()), corners));
        p.drawPixmap(inner(), picture);
    }
    void mousePressEvent(QMouseEvent *e) override {
        // Accepted even in the shadow strip, so the press doesn't travel on to the host; only one
        // on the picture itself closes the drawer.
        e->accept();
        if (inner().contains(e->position().toPoint()))
            host_->close();
    }

private:
    SideDrawerHost *host_;
};

SideDrawerHost::SideDrawerHost(QWidget *drawer, QWidget *main, QWidget *parent)
    : QWidget(parent), drawer_(drawer), main_(main), still_(new Still(this)), live_(new QTimer(this)) {
    live_->setInterval(kLiveMs);
    connect(live_, &QTimer::timeout, this, [this] {
        still_->picture = main_->grab();
        still_->update();
    });
    drawer_->setParent(this);
    main_->setParent(this);
    drawer_->hide();
    // The stacking order from the bottom up is drawer, main view, picture.
    main_->raise();
    still_->raise();
}

QRectF SideDrawerHost::mainRect() const {
    // Fully open in a host of 400 by 800, the view shrinks to 340 by 680 and stands at x 300, y
    // 60.
    const double scale = 1 - 0.15 * progress_;
    const QSizeF s(width() * scale, height() * scale);
    return QRectF(QPointF(0.75 * width() * progress_, (height() - s.height()) / 2), s);
}

void SideDrawerHost::resizeEvent(QResizeEvent *) {
    drawer_->setGeometry(rect());
    // The main view keeps the host's full size even while hidden, so each grab shows its normal
    // layout and only the picture is scaled.
    main_->setGeometry(rect());
    placeStill();
}

void SideDrawerHost::placeStill() {
    still_->setGeometry(mainRect().toRect().adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
}

void SideDrawerHost::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), background ? background() : palette().color(QPalette::Window));
}

void SideDrawerHost::open() {
    if (open_)
        return;
    open_ = true;
    // Grabbed before the animation starts, so the first frames have a current picture without
    // waiting for the timer.
    still_->picture = main_->grab();
    drawer_->show();
    animateTo(1);
    Q_EMIT openChanged(true);
}

void SideDrawerHost::close() {
    if (!open_)
        return;
    open_ = false;
    animateTo(0);
    Q_EMIT openChanged(false);
}

void SideDrawerHost::animateTo(double target) {
    if (move_) {
        move_->stop();
        move_->deleteLater();
    }
    move_ = new QVariantAnimation(this);
    // Starting from the present progress lets a drawer reversed half way turn round without a
    // jump.
    move_->setStartValue(progress_);
    move_->setEndValue(target);
    move_->setDuration(300);
    move_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toDouble()); });
    QVariantAnimation *mine = move_;
    connect(move_, &QVariantAnimation::finished, this, [this, mine, target] {
        // Ends on the exact target; the real view returns only at a progress of 0.
        setProgress(target);
        // Setting the progress may have led to a new animation, and that one must not be cleared
        // here.
        if (move_ == mine) {
            move_->deleteLater();
            move_ = nullptr;
        }
    });
    move_->start();
}

void SideDrawerHost::setProgress(double p) {
    progress_ = p;
    const bool moved = p > 0;
    main_->setVisible(!moved);
    still_->setVisible(moved);
    // Started only on a change: start() on a running timer begins its interval anew, and the
    // frames of the slide come faster than kLiveMs, so the timer would not fire until it ended.
    if (moved != live_->isActive())
        moved ? live_->start() : live_->stop();
    drawer_->setVisible(moved);
    placeStill();
    update();
}
