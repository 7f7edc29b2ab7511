/*
 * Fades a widget by laying a picture of its background over it. Fade::on finds or makes the Fade
 * of a target; setOpacity, called directly or by each tick of animate, leads to refresh, which
 * takes the picture with beneath and hands it to the cover. An event filter on the target takes
 * the picture again when the target moves, resizes or is shown, and keeps the cover above children
 * added later. At full opacity the cover is hidden and its picture dropped.
 */
#include "widgets/paint/fade.h"

#include <QChildEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

class FadeCover : public QWidget {
public:
    explicit FadeCover(QWidget *parent) : QWidget(parent) {
        // The cover lies on top of the target, so it must let the mouse through and refuse focus
        // for the target to stay usable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("fadeCover"));
    }
    QPixmap under;
    double alpha = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        if (alpha <= 0 || under.isNull())
            return;
        QPainter p(this);
        p.setOpacity(alpha);
        p.drawPixmap(0, 0, under);
    }
};

Fade::Fade(QWidget *target) : QObject(target), target_(target), cover_(new FadeCover(target)) {
    setObjectName(QStringLiteral("fade"));
    cover_->hide();
    target->installEventFilter(this);
}

Fade *Fade::on(QWidget *target) {
    // Only direct children are searched; otherwise the Fade of a faded widget deeper inside would
    // be taken for this one's.
    if (auto *f = target->findChild<Fade *>(QString(), Qt::FindDirectChildrenOnly))
        return f;
    return new Fade(target);
}

double Fade::opacityOf(const QWidget *target) {
    if (auto *f = target->findChild<Fade *>(QString(), Qt::FindDirectChildrenOnly))
        return f->opacity();
    return 1;
}

void Fade::setOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    refresh();
}

void Fade::refresh() {
    if (opacity_ >= 1) {
        cover_->hide();
        cover_->under = QPixmap();
        return;
    }
    // Rendering what lies beneath delivers pending moves and resizes, which
    // ask for this again: take the picture once more after them, not inside.
    if (refreshing_) {
        again_ = true;
        return;
    }
    refreshing_ = true;
    // Bounded to three rounds, so a layout that asks for a refresh during each rendering cannot
    // loop forever.
    for (int round = 0; round < 3; ++round) {
        again_ = false;
        cover_->under = beneath(target_);
        if (!again_)
            break;
    }
    refreshing_ = false;
    // The cover takes the rest of the opacity: at 0.25 the background picture is painted at 0.75,
    // leaving a quarter of the target visible.
    cover_->alpha = 1 - opacity_;
    cover_->setGeometry(target_->rect());
    cover_->raise();
    cover_->show();
    cover_->update();
}

QVariantAnimation *Fade::animate(double to, int durationMs, QEasingCurve curve) {
    stop();
    auto *a = new QVariantAnimation(this);
    a->setStartValue(opacity_);
    a->setEndValue(std::clamp(to, 0.0, 1.0));
    a->setDuration(std::max(1, durationMs));
    a->setEasingCurve(curve);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOpacity(v.toDouble()); });
    // Qt emits this only when the animation runs to its end, so a fade cut short by stop() does
    // not emit Fade::finished.
    connect(a, &QVariantAnimation::finished, this, [this, to] {
        setOpacity(to);
        emit finished();
    });
    anim_ = a;
    // Puts the cover in place at the present opacity before the first tick.
    setOpacity(opacity_);
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

void Fade::stop() {
    // The QPointer turns null once the animation is deleted, so stopping after a finished fade
    // does nothing.
    if (anim_)
        anim_->stop(); // deletes it
}

bool Fade::eventFilter(QObject *watched, QEvent *event) {
    if (watched != target_ || opacity_ >= 1)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        refresh();
        break;
    case QEvent::ChildAdded:
        // A child added later would stack above the cover.
        if (static_cast<QChildEvent *>(event)->child() != cover_)
            cover_->raise();
        break;
    default:
        break;
    }
    return false;
}

QPixmap Fade::beneath(QWidget *target) {
    const qreal dpr = target->devicePixelRatioF();
    // The picture is sized in device pixels: 100 x 40 at a ratio of 1.5 gives 150 x 60. Setting
    // the ratio lets the painting below use widget coordinates.
    QPixmap pm(target->size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    if (target->isWindow())
        return pm;
    QList<QWidget *> chain;
    // Ordered from the window down to the target; a window has nothing of its own application
    // window beneath it and returned above.
    for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    QPainter p(&pm);
    // Each ancestor alone, then the siblings stacked beneath the next one of the chain.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QWidget *a = chain[i];
        const QPoint origin = target->mapTo(a, QPoint());
        const QRect area(origin, target->size());
        // Without DrawChildren an ancestor paints only itself; its children follow one by one, so
        // the target's own branch can be left out. The window also fills its background, as the
        // bottom layer.
        a->render(&p, QPoint(), QRegion(area), i == 0 ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        for (QObject *o : a->children()) {
            // children() follows the stacking order, so what comes after the branch lies above it
            // and does not belong in the picture.
            if (o == chain[i + 1])
                break;
            auto *c = qobject_cast<QWidget *>(o);
            if (!c || c->isWindow() || c->isHidden() || !c->geometry().intersects(area))
                continue;
            // The overlap is in the ancestor's coordinates. Subtracting origin gives its place in
            // the picture, subtracting c->pos() its place in the child: with the target at (50,
            // 20) and a child at (40, 10), the child's point (10, 10) lands at (0, 0).
            const QRect part = area.intersected(c->geometry());
            c->render(&p, part.topLeft() - origin, QRegion(part.translated(-c->pos())),
                      QWidget::DrawChildren);
        }
    }
    return pm;
}
