/*
 * Holds one child made by a builder function and replaces it on request. Requests are queued to
 * the event loop, so the code that asked may itself live in the subtree being deleted.
 */
#include "widgets/restart_widget.h"

#include <QTimer>
#include <QVBoxLayout>

RestartWidget::RestartWidget(Builder builder, QWidget *parent) : QWidget(parent), builder_(std::move(builder)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void RestartWidget::restartApp(QWidget *context) {
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *r = qobject_cast<RestartWidget *>(w)) {
            r->restartApp();
            return;
        }
    }
}

void RestartWidget::restartApp() {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a request made while rebuilding queues another build.
        pending_ = false;
        rebuild();
    });
}

void RestartWidget::rebuild() {
    if (child_) {
        child_->hide();
        layout()->removeWidget(child_);
        // The old subtree is gone before the builder runs, so the two never exist together.
        delete child_.data();
    }
    QWidget *fresh = builder_ ? builder_() : nullptr;
    if (fresh) {
        fresh->setParent(this);
        layout()->addWidget(fresh);
        fresh->show();
    }
    child_ = fresh;
    ++generation_;
    Q_EMIT rebuilt();
}
