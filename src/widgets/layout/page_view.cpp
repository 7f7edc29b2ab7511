/*
 * Shows a strip of pages at a fractional position and moves it by swipe, by call or by following a
 * PageController. All movement ends in place(), which sets the geometry and visibility of the
 * pages and reports the position to the controller. current_ is the page settled on or headed for,
 * while position_ is where the strip stands now, so the two differ during a swipe or slide.
 * reporting_ is set around the view's own reports, so that controllerMoved() reacts only to moves
 * made by others.
 */
#include "widgets/layout/page_view.h"

#include "widgets/tabBar/scroll_page_bar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kSwipeStart = 12; // pixels of horizontal travel before a press becomes a swipe
}

PageView::PageView(QList<QWidget *> pages, PageController *controller, bool swipeable, QWidget *parent)
    : QWidget(parent), pages_(std::move(pages)), controller_(controller), swipeable_(swipeable) {
    setObjectName(QStringLiteral("pageView"));
    for (QWidget *p : pages_)
        p->setParent(this);
    if (controller_) {
        // The inner max keeps the range valid for an empty page list, which then starts at 0.
        current_ = std::clamp(controller_->initialPage(), 0, std::max(0, count() - 1));
        position_ = current_;
        connect(controller_, &PageController::changed, this, &PageView::controllerMoved);
        reporting_ = true;
        controller_->setPage(position_);
        reporting_ = false;
    }
    // The filter sits on the application because presses go to the widgets inside the pages, which
    // may accept them before this view gets them.
    if (swipeable_)
        qApp->installEventFilter(this);
}

PageView::~PageView() {
    if (controller_) {
        reporting_ = true;
        // Tells the controller that no page is shown any more.
        controller_->setPage(std::nullopt);
    }
}

// The position is counted in pages, not pixels, so a new width keeps the same page in sight.
void PageView::resizeEvent(QResizeEvent *) { place(position_); }

void PageView::setSwipeable(bool swipeable) {
    if (swipeable == swipeable_)
        return;
    swipeable_ = swipeable;
    if (swipeable_) {
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    // Remembered before the flags are cleared. A drag leaves current_ alone, so going to it undoes
    // the swipe.
    const bool dragged = dragging_;
    pressed_ = dragging_ = false;
    if (dragged)
        goTo(current_);
}

void PageView::place(double position) {
    position_ = position;
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        QWidget *p = pages_[i];
        // At width 400 and position 1.25, page 1 stands at x -100 and page 2 at 300, both in
        // sight. At position 1 exactly, only page 1 is shown.
        const double x = (i - position) * w;
        // Only the pages in sight are shown, so hidden ones take no input.
        const bool inSight = std::abs(i - position) < 1;
        p->setGeometry(int(std::lround(x)), 0, w, height());
        p->setVisible(inSight);
    }
    // An unchanged position is not reported again.
    if (controller_ && (!controller_->page() || *controller_->page() != position)) {
        reporting_ = true;
        controller_->setPage(position);
        reporting_ = false;
    }
}

void PageView::goTo(int page, bool animate) {
    page = std::clamp(page, 0, std::max(0, count() - 1));
    if (slide_) {
        // Stopping a slide before its end does not emit finished, so the handler below doesn't run
        // for it and the clean-up is done here.
        slide_->stop();
        slide_->deleteLater();
        slide_ = nullptr;
    }
    const bool changed = page != current_;
    current_ = page;
    // With no distance to cover, or nobody to see it, the page is set at once.
    if (!animate || !isVisible() || position_ == page) {
        place(page);
    } else {
        slide_ = new QVariantAnimation(this);
        slide_->setStartValue(position_);
        slide_->setEndValue(double(page));
        slide_->setDuration(300);
        slide_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { place(v.toDouble()); });
        connect(slide_, &QVariantAnimation::finished, this, [this] {
            place(current_);
            slide_->deleteLater();
            slide_ = nullptr;
        });
        slide_->start();
    }
    // Sent when the move begins, so during a slide listeners hear of the new page before it has
    // arrived.
    if (changed)
        Q_EMIT pageChanged(page);
}

void PageView::controllerMoved() {
    if (reporting_ || !controller_ || !controller_->page())
        return;
    // Someone else moved the controller (the label strip, the back rule): go there.
    const int target = int(std::lround(*controller_->page()));
    // A controller left between pages is rounded: 1.6 leads to page 2, and goTo() then reports the
    // whole number back.
    if (target != current_ || position_ != target)
        goTo(target, false);
}

bool PageView::eventFilter(QObject *watched, QEvent *event) {
    // Every event of the program passes here: only the mouse's are looked at.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!swipeable_ || !isVisible() || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // isAncestorOf() stays within one window, so presses in a dialog opened from a page start no
    // swipe here.
    if (w != this && !isAncestorOf(w))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            pressAt_ = e->globalPosition().toPoint();
            pressPosition_ = position_;
        }
        // The press goes on to its widget, because it may still turn out to be a plain click.
        return false;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint d = e->globalPosition().toPoint() - pressAt_;
        // The travel must be more sideways than up or down, so that vertical scrolling inside a
        // page still works. Once set, dragging_ holds until the release.
        if (!dragging_ && std::abs(d.x()) > kSwipeStart && std::abs(d.x()) > std::abs(d.y()))
            dragging_ = true;
        if (dragging_ && width() > 0) {
            // Dragging left moves forward: from page 1 at width 400, 100 pixels to the left give
            // 1.25. The clamp stops the strip at the first and last page.
            const double p = std::clamp(pressPosition_ - double(d.x()) / width(), 0.0, double(count() - 1));
            place(p);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_)
            return false;
        pressed_ = false;
        if (!dragging_)
            return false;
        dragging_ = false;
        // Past a fifth of the width the swipe turns the page.
        const double moved = position_ - pressPosition_;
        // Counted from where the press began: from page 1, a release at 1.25 goes to page 2 and
        // one at 1.15 slides back to 1. goTo() clamps a target beyond either end.
        int target = int(std::lround(pressPosition_));
        if (moved > 0.2)
            target += 1;
        else if (moved < -0.2)
            target -= 1;
        goTo(target);
        return true; // the press under the finger does not become a click
    }
    default: return false;
    }
}
