/*
 * Filters mouse events ahead of the watched widgets: a press at the list's top stores its height,
 * and the next release measures the way down from it and clears it.
 */
#include "widgets/list/pull_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>

PullRefresh::PullRefresh(QAbstractScrollArea *area, std::function<void()> pulled)
    : QObject(area), area_(area), pulled_(std::move(pulled)) {
    area->viewport()->installEventFilter(this);
}

void PullRefresh::watch(QWidget *row) { row->installEventFilter(this); }

bool PullRefresh::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && area_->verticalScrollBar()->value() == 0) {
        // Screen positions: a row under the finger moves with the list.
        from_ = static_cast<QMouseEvent *>(event)->globalPosition().y();
    } else if (event->type() == QEvent::MouseButtonRelease && from_) {
        const double dy = static_cast<QMouseEvent *>(event)->globalPosition().y() - *from_;
        from_.reset();
        // Strictly more: 60 is not a pull, 61 is. Upward moves give a negative distance.
        if (dy > kDistance) {
            pulled_();
            // True swallows the release, so a watched row never sees it; the viewport still gets
            // its own.
            return watched != area_->viewport();
        }
    }
    return QObject::eventFilter(watched, event);
}
