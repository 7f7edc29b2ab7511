/*
 * Answers what time it is from one locked, process-wide Source. A custom function set by the
 * caller wins, then a held day, then the system clock. The variable is read at the first now(),
 * unless holdDay() has already fixed a day.
 */
#include "clock/clock.h"

#include <QElapsedTimer>
#include <QTime>
#include <QtGlobal>
#include <mutex>
#include <optional>

namespace {

// A day held from a start: the time runs on by the monotonic clock and stops
// at the day's end.
struct HeldDay {
    QDateTime start;
    QElapsedTimer since;
    QDateTime now() const {
        const QDateTime last(start.date(), QTime(23, 59, 59, 999));
        const QDateTime at = start.addMSecs(since.elapsed());
        // A start at 23:59:58 gives 23:59:59.999 five seconds later, not the next day.
        return at < last ? at : last;
    }
};

struct Source {
    std::mutex lock;
    std::function<QDateTime()> custom;
    std::optional<HeldDay> held;
    bool variableRead = false;
};

Source &source() {
    static Source s;
    return s;
}

HeldDay holdFrom(const QDateTime &start) {
    HeldDay h{start, {}};
    h.since.start();
    return h;
}

} // namespace

std::optional<QDateTime> Clock::fromVariable() {
    const QString text = qEnvironmentVariable("KELVO_TODAY").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return QDateTime(day, QTime::currentTime());
    // In "2024-05-01T08:30:00" the time begins at index 11, after the separator at index 10.
    const QTime time = QTime::fromString(text.mid(11), Qt::ISODate);
    return time.isValid() && (text[10] == QLatin1Char('T') || text[10] == QLatin1Char(' ')) ? std::optional(QDateTime(day, time))
                                                                                          : std::nullopt;
}

QDateTime Clock::now() {
    Source &s = source();
    std::function<QDateTime()> custom;
    {
        std::lock_guard guard(s.lock);
        if (!s.variableRead) {
            s.variableRead = true;
            if (auto start = fromVariable())
                s.held = holdFrom(*start);
        }
        if (!s.custom && s.held)
            return s.held->now();
        // Copied so that the function runs outside the lock: it may itself call Clock, and the
        // mutex is not recursive.
        custom = s.custom;
    }
    return custom ? custom() : QDateTime::currentDateTime();
}

void Clock::set(std::function<QDateTime()> now) {
    Source &s = source();
    std::lock_guard guard(s.lock);
    s.custom = std::move(now);
}

void Clock::holdDay(QDate day, std::optional<QTime> from) {
    Source &s = source();
    std::lock_guard guard(s.lock);
    // A valid day counts as read, so now() won't overwrite it; an invalid one makes now() read the
    // variable again.
    s.variableRead = day.isValid();
    s.held.reset();
    if (day.isValid())
        s.held = holdFrom(QDateTime(day, from.value_or(QTime::currentTime())));
}
