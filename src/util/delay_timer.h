#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <functional>

// Milliseconds on a steady clock: what the program's own delays are measured
// on (a debounce, a long press, a drag threshold, a fade-out delay). A
// QElapsedTimer unless a test puts in its own, a clock it moves by hand.
namespace SteadyClock {
qint64 nowMs();
// An empty source brings the real clock back.
void setSource(std::function<qint64()> source);
} // namespace SteadyClock

// A single-shot delay measured on SteadyClock; a start while it runs pushes it
// back. Its timer only wakes it to look at the clock: a late wake-up on a busy
// machine, or a clock a test holds still, cannot make it fire early.
class DelayTimer : public QObject {
    Q_OBJECT
public:
    explicit DelayTimer(int intervalMs = 0, QObject *parent = nullptr);

    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return active_; }
    // Fires now when the clock says it is due (an input event may come before
    // the timer has woken it); whether it fired.
    bool fireIfDue();

Q_SIGNALS:
    void timeout();

private:
    void wake();

    QTimer wake_;
    int interval_ = 0;
    qint64 due_ = 0;
    bool active_ = false;
};
