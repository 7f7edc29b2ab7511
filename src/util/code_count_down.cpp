/*
 * Works out the seconds left from the ticks since start(), and stops the timer before the last
 * ticked() so that listeners find running() false.
 */
#include "util/code_count_down.h"

#include <QTimer>
#include <algorithm>

CodeCountDown::CodeCountDown(QObject *parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &CodeCountDown::tick);
}

void CodeCountDown::start(int count) {
    timer_->stop();
    count_ = count;
    ticks_ = 0;
    seconds_ = std::max(0, count - 1);
    if (seconds_ > 0)
        timer_->start();
}

void CodeCountDown::stop() {
    timer_->stop();
    seconds_ = 0;
}

bool CodeCountDown::running() const { return timer_->isActive(); }

void CodeCountDown::tick() {
    if (!timer_->isActive())
        return;
    const int index = ticks_++;
    // After start(60) the first tick gives 60 - 1 - 0 = 59 and the sixtieth 0.
    seconds_ = std::max(0, count_ - 1 - index);
    if (seconds_ == 0)
        timer_->stop();
    Q_EMIT ticked();
}
