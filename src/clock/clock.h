#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>
#include <optional>

// The one source of today and now for the client and the sandbox. The system
// clock, unless a day is held: by a test (`set`, `holdDay`), by the sandbox's
// `--today`, or by the KELVO_TODAY variable ("yyyy-MM-dd", or with a time,
// "yyyy-MM-ddTHH:mm:ss"), read on first use. A held day keeps running from its
// time of day and stops at its last millisecond, so a run that crosses midnight
// still lives on the day it started.
// Signatures, tokens and timeouts count on the system's epoch milliseconds:
// they never go through this clock.
class Clock {
public:
    Clock() = delete;
    static QDateTime now();
    static QDate today() { return now().date(); }
    // An empty function goes back to the default source (the held day of
    // KELVO_TODAY, else the system clock).
    static void set(std::function<QDateTime()> now);
    // From now on the day is `day`; the time of day runs on from `from` (else
    // from the system's time of day). An invalid day goes back to what
    // KELVO_TODAY says.
    static void holdDay(QDate day, std::optional<QTime> from = std::nullopt);
    // The day and time KELVO_TODAY names; nullopt when unset or unreadable.
    static std::optional<QDateTime> fromVariable();
};
