/*
 * Reads and writes date texts, finds the bounds of calendar periods and words how long ago
 * something was. Texts go through parseIso(), which throws on a foreign form; readTime() and
 * readTimeStr() turn that into an empty result. The bounds reduce their argument to a calendar day
 * through dayOf(), which takes the current moment when there is none, and build the result with
 * startOf() or endOf().
 */
#include "util/date_utils.h"

#include "util/format_exception.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

QString padded(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

QString format(const QDateTime &date, const QString &pattern) {
    const QDate d = date.date();
    const QTime t = date.time();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        // A run of the same letter is one field, and its length is the minimum width: July is "7"
        // for "M" and "07" for "MM". Longer values are not cut, so December is "12" for both.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const int width = int(run);
        // Stays -1 for years and copied characters, which are appended inside the switch; 0 is a
        // real value for hours, minutes, seconds and milliseconds.
        int value = -1;
        switch (c.unicode()) {
        case 'y':
            out += width == 2 ? padded(std::abs(d.year()) % 100, 2) : padded(d.year(), width);
            break;
        case 'M': value = d.month(); break;
        case 'd': value = d.day(); break;
        case 'H': value = t.hour(); break;
        case 'm': value = t.minute(); break;
        case 's': value = t.second(); break;
        // "zzz" three digits of milliseconds, "z" without padding.
        case 'z': value = t.msec(); break;
        default: out += pattern.mid(i, run); break;
        }
        if (value >= 0)
            out += padded(value, c == u'z' && width > 1 ? 3 : width);
        i += run;
    }
    return out;
}

// A local date-time. Qt makes a wall time that a clock change skips invalid;
// it moves forward by the skip instead.
QDateTime localAt(QDate day, QTime time) {
    const QDateTime local(day, time);
    if (local.isValid())
        return local;
    // The offset of the day before is the one in force ahead of the change. If clocks jump from
    // 02:00 to 03:00 and that offset is +1 h, 02:30 becomes 01:30 UTC, which reads 03:30 locally.
    const int offsetBefore = QDateTime(day.addDays(-1), time).offsetFromUtc();
    return QDateTime(day, time, QTimeZone::utc()).addSecs(-offsetBefore).toLocalTime();
}

// Fields beyond their range carry over (month 13 is January of the next year,
// 24:00 the next day's midnight), as the service's own reader does.
QDateTime parseIso(const QString &text) {
    // The whole text must match. Groups 1 to 3 are the date, 4 to 7 the time with its fraction, 8
    // the zone, and 9 to 11 the sign, hours and minutes of a numeric offset; group 9 is empty for
    // "Z".
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-?([0-9][0-9])-?([0-9][0-9])"
        "(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?"
        "([zZ]|([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        throw FormatException("Invalid date format " + text.toStdString());
    auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };

    const int year = num(1);
    // QDate has no year 0, so -1 takes its place. Adding months and days to 1 January does the
    // carrying: 2023-02-31 becomes 1 February plus 30 days, 3 March.
    QDate date = QDate(year == 0 ? -1 : year, 1, 1).addMonths(num(2) - 1).addDays(num(3) - 1);
    // Fills up or cuts to milliseconds: ".5" gives 500, ".123456" gives 123, and no fraction gives
    // 0.
    const QString fraction = (m.captured(7) + QStringLiteral("00")).left(3);
    qint64 ms = ((qint64(num(4)) * 60 + num(5)) * 60 + num(6)) * 1000 + fraction.toInt();
    // Whole days move into the date, and the rest is a time that QTime accepts: 24:00 is 86400000
    // ms, one day and 0 ms.
    date = date.addDays(ms / 86400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % 86400000));

    if (m.captured(8).isEmpty())
        return localAt(date, time);
    if (m.captured(9).isEmpty())
        return QDateTime(date, time, QTimeZone::utc());
    // In seconds east of UTC: "+05:30" gives 19800, "-03:30" gives -12600.
    const int offset = (num(10) * 60 + num(11)) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    const QTimeZone zone(offset);
    // The pattern lets any two digits through, so an offset such as +99:00 is caught only here.
    if (!zone.isValid())
        throw FormatException("Invalid time zone offset " + text.toStdString());
    return QDateTime(date, time, zone);
}

QDateTime dayOf(const std::optional<QDateTime> &date) { return date ? *date : Clock::now(); }

QDateTime startOf(QDate day) { return day.startOfDay(); }
// Goes through localAt(), so an end that falls into a clock change is still a valid time.
QDateTime endOf(QDate day) { return localAt(day, QTime(23, 59, 59)); }

QDate lastDayOfMonth(int year, int month) {
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

} // namespace

QString timeToStr(const std::optional<QDateTime> &date, const QString &pattern) {
    return date && date->isValid() ? format(*date, pattern) : QString();
}

QString timeStrToStr(const std::optional<QString> &text, const QString &pattern) {
    if (!text || text->isEmpty())
        return QString();
    return format(parseIso(*text), pattern);
}

std::optional<QDateTime> strToTime(const std::optional<QString> &text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseIso(*text);
}

std::optional<QDateTime> readTime(const std::optional<QString> &text) {
    try {
        const std::optional<QDateTime> t = strToTime(text);
        // A date that parsed but is invalid counts as none, just like a text that threw.
        return t && t->isValid() ? t : std::nullopt;
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

QString readTimeStr(const std::optional<QString> &text, const QString &pattern) {
    return timeToStr(readTime(text), pattern);
}

QString TimeUtils::formatDate(const std::optional<QDateTime> &date) { return timeToStr(date); }

QDateTime TimeUtils::dayStart(const std::optional<QDateTime> &date) { return startOf(dayOf(date).date()); }

QDateTime TimeUtils::dayEnd(const std::optional<QDateTime> &date) { return endOf(dayOf(date).date()); }

QDateTime TimeUtils::monthStart(const std::optional<QDateTime> &date) {
    const QDate d = dayOf(date).date();
    return startOf(QDate(d.year(), d.month(), 1));
}

QDateTime TimeUtils::monthEnd(const std::optional<QDateTime> &date) {
    const QDate d = dayOf(date).date();
    return endOf(lastDayOfMonth(d.year(), d.month()));
}

QDateTime TimeUtils::quarterStart(const std::optional<QDateTime> &date) {
    // Resolved once, so year and quarter come from the same moment when the date defaults to now.
    const QDateTime d = dayOf(date);
    return startOf(QDate(d.date().year(), quarterStartMonth(d), 1));
}

QDateTime TimeUtils::quarterEnd(const std::optional<QDateTime> &date) {
    const QDateTime d = dayOf(date);
    return endOf(lastDayOfMonth(d.date().year(), quarterStartMonth(d) + 2));
}

QDateTime TimeUtils::yearStart(const std::optional<QDateTime> &date) {
    return startOf(QDate(dayOf(date).date().year(), 1, 1));
}

QDateTime TimeUtils::yearEnd(const std::optional<QDateTime> &date) {
    return endOf(QDate(dayOf(date).date().year(), 12, 31));
}

// Integer division drops the position within the quarter: August gives 7 / 3 * 3 + 1 = 7.
int TimeUtils::quarterStartMonth(const QDateTime &date) { return (date.date().month() - 1) / 3 * 3 + 1; }

int TimeUtils::monthDays(int month) {
    // Counted on from January of this year, so February follows the leap year and a month beyond
    // 12 runs into the next year.
    const QDate first = QDate(Clock::today().year(), 1, 1).addMonths(month - 1);
    return int(first.daysTo(first.addMonths(1)));
}

QString TimeUtils::pastFormat(const QDateTime &date) {
    // The difference of two absolute moments, so the time zone of `date` does not matter.
    const qint64 e = Clock::now().toMSecsSinceEpoch() - date.toMSecsSinceEpoch();
    // A time now or ahead counts as one unit ago.
    auto count = [](double c) { return QString::number(qint64(c <= 0 ? 1 : c)); };
    if (e < 60000)
        return count(e / 1000.0) + QStringLiteral("秒前");
    // The cast in count() drops the fraction: 90 seconds are 1.5 minutes and read "1分钟前".
    if (e < 3600000)
        return count(toMinutes(e)) + QStringLiteral("分钟前");
    if (e < 86400000)
        return count(toHours(e)) + QStringLiteral("小时前");
    // From 24 up to 48 hours of elapsed time, whatever the calendar says.
    if (e < 172800000)
        return QStringLiteral("昨天");
    if (e < 2592000000)
        return count(toDays(e)) + QStringLiteral("天前");
    if (e >= 31536000000)
        return count(toYears(e)) + QStringLiteral("年前");
    // Months are 30 days and years 365, so 364 days still read "12月前".
    return count(toMonths(e)) + QStringLiteral("月前");
}
