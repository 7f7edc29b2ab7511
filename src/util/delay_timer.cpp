#include "util/delay_timer.h"

#include <QElapsedTimer>

namespace {
std::function<qint64()> &source() {
    static std::function<qint64()> s;
    return s;
}
qint64 realMs() {
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
} // namespace

qint64 SteadyClock::nowMs() { return source() ? source()() : realMs(); }

void SteadyClock::setSource(std::function<qint64()> s) { source() = std::move(s); }

DelayTimer::DelayTimer(int intervalMs, QObject *parent) : QObject(parent), interval_(intervalMs) {
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, &DelayTimer::wake);
}

void DelayTimer::start() {
    due_ = SteadyClock::nowMs() + interval_;
    active_ = true;
    wake_.start(interval_);
}

void DelayTimer::start(int ms) {
    interval_ = ms;
    start();
}

void DelayTimer::stop() {
    active_ = false;
    wake_.stop();
}

bool DelayTimer::fireIfDue() {
    if (!active_ || SteadyClock::nowMs() < due_)
        return false;
    stop();
    Q_EMIT timeout();
    return true;
}

void DelayTimer::wake() {
    if (fireIfDue() || !active_)
        return;
    // Early by the clock: look again when it should be due. A clock held
    // still keeps it waiting, at no cost but a wake-up per interval.
    wake_.start(int(qBound<qint64>(1, due_ - SteadyClock::nowMs(), qint64(qMax(1, interval_)))));
}
