/*
 * Shows a remaining time that a one-second timer lowers, with the visible content made anew by a
 * caller's builder. Construction, each tick and a changed duration all end in rebuild(), which
 * swaps the old view for whatever the builder returns for left_. The formatted variant wraps a
 * text builder in such a builder and feeds it the time split into texts.
 */
#include "widgets/count_down.h"

#include "widgets/layout/flex_layout.h"

#include <QTimer>

using namespace std::chrono;

Countdown::Countdown(milliseconds duration, Builder builder, QWidget *parent)
    : QWidget(parent), duration_(duration), left_(duration), builder_(std::move(builder)) {
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(0, 0, 0, 0);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &Countdown::timerCallback);
    timer_->start();
    rebuild();
}

bool Countdown::isRunning() const { return timer_->isActive(); }

void Countdown::setDuration(milliseconds duration) {
    // An equal duration leaves the count alone, so a parent may pass the same value again without
    // resetting it.
    if (duration == duration_)
        return;
    duration_ = duration;
    left_ = duration;
    rebuild();
}

void Countdown::timerCallback() {
    const auto s = duration_cast<seconds>(left_); // the fraction dropped
    // From 2500 ms the ticks leave 1000 and then 0; the third finds 0 and stops the timer, so
    // isRunning() stays true for one tick after zero is first shown.
    if (s.count() > 0)
        left_ = s - seconds(1);
    else if (s.count() < 0)
        left_ = milliseconds(0); // never below zero
    else
        timer_->stop();
    rebuild();
}

void Countdown::rebuild() {
    if (view_) {
        // Deletion waits for the event loop, so hiding takes the old view off the screen at once.
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    if (builder_)
        view_ = builder_(left_);
    if (view_)
        static_cast<FlexLayout *>(layout())->addWidget(view_);
}

namespace {
QString twoDigits(qint64 v) { return v < 10 && v >= 0 ? QStringLiteral("0%1").arg(v) : QString::number(v); }
} // namespace

// 3725000 ms gives 01, 02 and 05 from the three formatters.
QString CountdownFormatted::formatByHours(milliseconds t) { return twoDigits(duration_cast<hours>(t).count()); }
QString CountdownFormatted::formatByMinutes(milliseconds t) { return twoDigits(duration_cast<minutes>(t).count() % 60); }
QString CountdownFormatted::formatBySeconds(milliseconds t) { return twoDigits(duration_cast<seconds>(t).count() % 60); }

CountdownFormatted::CountdownFormatted(milliseconds duration, TextBuilder builder, QWidget *parent)
    : Countdown(
          duration,
          [builder](milliseconds left) {
              return builder ? builder(formatByHours(left), formatByMinutes(left), formatBySeconds(left)) : nullptr;
          },
          parent) {}
