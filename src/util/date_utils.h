#pragma once

#include "clock/clock.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>


// Dates to texts with the pattern letters y, M, d, H, m, s and z (milliseconds:
// "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yy-MM-dd", "M-d"); every other
// character is copied. "" for null.
QString timeToStr(const std::optional<QDateTime> &date, const QString &pattern = QStringLiteral("yyyy-MM-dd"));
// A server date text ("yyyy-MM-dd", optionally with " HH:mm:ss") in another
// pattern; "" for null or "". A text of another form throws FormatException.
QString timeStrToStr(const std::optional<QString> &text, const QString &pattern = QStringLiteral("yyyy-MM-dd"));
// The text read as an ISO 8601 date-time, local unless it names a zone; null for
// null or "". A text of another form throws FormatException.
std::optional<QDateTime> strToTime(const std::optional<QString> &text);
// The same for texts from a reply, which may hold anything: a text that is no
// date reads as none (and shows as "").
std::optional<QDateTime> readTime(const std::optional<QString> &text);
QString readTimeStr(const std::optional<QString> &text, const QString &pattern = QStringLiteral("yyyy-MM-dd"));

// Bounds of periods and the "time ago" text. Each bound takes a date (default:
// now), uses only its calendar day and returns a new local date-time; ends stand
// at 23:59:59.000.
class TimeUtils {
public:
    TimeUtils() = delete;

    static QString formatDate(const std::optional<QDateTime> &date);

    static QDateTime dayStart(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime dayEnd(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime monthStart(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime monthEnd(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime quarterStart(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime quarterEnd(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime yearStart(const std::optional<QDateTime> &date = std::nullopt);
    static QDateTime yearEnd(const std::optional<QDateTime> &date = std::nullopt);

    // 1, 4, 7 or 10.
    static int quarterStartMonth(const QDateTime &date);
    // Days of that month in the current year.
    static int monthDays(int month);

    // "3秒前", "5分钟前", "2小时前", "昨天", "6天前", "4月前", "1年前".
    static QString pastFormat(const QDateTime &date);
    static double toMinutes(qint64 ms) { return ms / 1000.0 / 60; }
    static double toHours(qint64 ms) { return toMinutes(ms) / 60; }
    static double toDays(qint64 ms) { return toHours(ms) / 24; }
    static double toMonths(qint64 ms) { return toDays(ms) / 30; }
    static double toYears(qint64 ms) { return toDays(ms) / 365; }
};
