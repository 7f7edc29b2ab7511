/*
 * Pins down the bounds of days, months, quarters and years, the reading and writing of date texts,
 * the wording of past times, and the Clock that supplies the current day. A function with a
 * _data() partner runs once per row, mostly against local times built with at(). The environment
 * and the Clock are shared by the whole process, so skippedWallTimes() and clockVariable() restore
 * their variable before the first check, which could return early, and heldDay() lets go of its
 * day near the end.
 */
#include "support/test_registry.h"
#include "util/date_utils.h"
#include "util/format_exception.h"

#include <QTest>
#include <QTimeZone>

namespace {
// Builds a local time, midnight by default, so the moment it names depends on the TZ in force when
// it is called.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}
} // namespace

class TestDateUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A start is midnight of the first day, and an end is 23:59:59 of the last day with no
    // milliseconds. An end can therefore lie before the date it was made from, as for 23:59:59.999
    // on April 30.
    void bounds_data() {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("day start ignores the time") << "dayStart" << at(2024, 3, 3, 15, 20) << at(2024, 3, 3);
        QTest::newRow("day end") << "dayEnd" << at(2024, 3, 3, 15, 20) << at(2024, 3, 3, 23, 59, 59);
        QTest::newRow("month start from the last day") << "monthStart" << at(2024, 3, 31, 23, 30) << at(2024, 3, 1);
        QTest::newRow("month end, leap February") << "monthEnd" << at(2024, 2, 10) << at(2024, 2, 29, 23, 59, 59);
        QTest::newRow("month end, common February") << "monthEnd" << at(2023, 2, 10) << at(2023, 2, 28, 23, 59, 59);
        // 2100 divides by 100 but not by 400, so its February has 28 days, while 2000 divides by
        // 400 and keeps the 29th.
        QTest::newRow("month end, century not leap") << "monthEnd" << at(2100, 2, 1) << at(2100, 2, 28, 23, 59, 59);
        QTest::newRow("month end, 400-year leap") << "monthEnd" << at(2000, 2, 1) << at(2000, 2, 29, 23, 59, 59);
        QTest::newRow("month end, 30 days") << "monthEnd" << at(2024, 4, 30, 23, 59, 59, 999) << at(2024, 4, 30, 23, 59, 59);
        QTest::newRow("month end, December") << "monthEnd" << at(2024, 12, 1) << at(2024, 12, 31, 23, 59, 59);
        QTest::newRow("quarter start, June") << "quarterStart" << at(2024, 6, 30) << at(2024, 4, 1);
        QTest::newRow("quarter start, January") << "quarterStart" << at(2024, 1, 1) << at(2024, 1, 1);
        QTest::newRow("quarter end, November") << "quarterEnd" << at(2024, 11, 5) << at(2024, 12, 31, 23, 59, 59);
        QTest::newRow("quarter end, February") << "quarterEnd" << at(2024, 2, 5) << at(2024, 3, 31, 23, 59, 59);
        QTest::newRow("quarter end, September") << "quarterEnd" << at(2023, 8, 31) << at(2023, 9, 30, 23, 59, 59);
        QTest::newRow("quarter end, June") << "quarterEnd" << at(2024, 4, 1) << at(2024, 6, 30, 23, 59, 59);
        QTest::newRow("year start") << "yearStart" << at(2024, 12, 31, 23, 59) << at(2024, 1, 1);
        QTest::newRow("year end") << "yearEnd" << at(2024, 1, 1) << at(2024, 12, 31, 23, 59, 59);
        // The given date's own calendar day counts, whatever its zone.
        QTest::newRow("day of a UTC date") << "monthEnd" << QDateTime(QDate(2024, 2, 29), QTime(23, 0), QTimeZone::utc())
                                           << at(2024, 2, 29, 23, 59, 59);
    }
    void bounds() {
        QFETCH(QString, bound);
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, expected);
        // The row's text picks the function. value() gives a null pointer for a name that is not
        // in this table, and calling that would crash, so a new bound needs an entry here as well
        // as rows.
        const QHash<QString, QDateTime (*)(const std::optional<QDateTime> &)> fns{
            {"dayStart", &TimeUtils::dayStart},         {"dayEnd", &TimeUtils::dayEnd},
            {"monthStart", &TimeUtils::monthStart},     {"monthEnd", &TimeUtils::monthEnd},
            {"quarterStart", &TimeUtils::quarterStart}, {"quarterEnd", &TimeUtils::quarterEnd},
            {"yearStart", &TimeUtils::yearStart},       {"yearEnd", &TimeUtils::yearEnd},
        };
        const QDateTime result = fns.value(bound)(date);
        QCOMPARE(result, expected);
        // QDateTime equality compares moments, not zones, so the spec needs its own check. The UTC
        // row shows why the day must be taken before going to local time: at +08:00, 23:00 on
        // February 29 is already March 1, and the month end would become March 31.
        QCOMPARE(result.timeSpec(), Qt::LocalTime);
    }

    void boundsDetails() {
        // The end is 23:59:59.000: half a second later lies after it.
        QVERIFY(at(2024, 3, 3, 23, 59, 59, 500) > TimeUtils::dayEnd(at(2024, 3, 3, 15, 20)));
        QCOMPARE(TimeUtils::dayEnd().date(), Clock::today());
        QCOMPARE(TimeUtils::monthStart().date(), QDate(Clock::today().year(), Clock::today().month(), 1));
        // Integer division drops the remainder, so August gives (8 - 1) / 3 * 3 + 1 = 7, the same
        // as July and September.
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(TimeUtils::quarterStartMonth(at(2024, month, 15)), (month - 1) / 3 * 3 + 1);
        const int year = Clock::today().year();
        QCOMPARE(TimeUtils::monthDays(2), QDate(year, 2, 1).daysInMonth());
        QCOMPARE(TimeUtils::monthDays(4), 30);
        QCOMPARE(TimeUtils::monthDays(12), 31);
    }

    // Where a clock change skips midnight, the day starts at the first wall time
    // that exists.
    void skippedWallTimes() {
        // qgetenv() returns an empty array both for an unset and for an empty variable, so hadTz
        // records which of the two to restore.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        const QByteArray savedTz = qgetenv("TZ");
        qputenv("TZ", "America/Santiago"); // 2024-09-08 00:00 → 01:00
        // at() has to run after TZ is set, since it builds its noon in the local zone.
        const QDateTime start = TimeUtils::dayStart(at(2024, 9, 8, 12));
        const std::optional<QDateTime> read = strToTime("2024-09-08 00:30:00");
        hadTz ? qputenv("TZ", savedTz) : qunsetenv("TZ");
        QVERIFY(start.isValid());
        QCOMPARE(start.time(), QTime(1, 0));
        QVERIFY(read && read->isValid());
        // 00:30 falls in the skipped hour, and the reader moves it on by the length of the gap
        // instead of failing.
        QCOMPARE(read->time(), QTime(1, 30));
    }

    void timeToStr_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << "" << "2024-03-05";
        QTest::newRow("query date time") << "yyyy-MM-dd HH:mm:ss.zzz" << "2024-03-05 07:08:09.042";
        QTest::newRow("milliseconds unpadded") << "s.z" << "9.42";
        QTest::newRow("date time") << "yyyy-MM-dd HH:mm:ss" << "2024-03-05 07:08:09";
        QTest::newRow("minutes") << "yyyy-MM-dd HH:mm" << "2024-03-05 07:08";
        QTest::newRow("two y time") << "yy-MM-dd HH:mm" << "24-03-05 07:08";
        QTest::newRow("birthday") << "MM-dd" << "03-05";
        QTest::newRow("three y") << "yyy-MM-dd HH:mm" << "2024-03-05 07:08";
        QTest::newRow("two y") << "yy-MM-dd" << "24-03-05";
        QTest::newRow("month day time") << "MM-dd HH:mm" << "03-05 07:08";
        QTest::newRow("packed") << "MMdd" << "0305";
        QTest::newRow("unpadded") << "M-d H:m:s" << "3-5 7:8:9";
        QTest::newRow("month and day") << "M-d" << "3-5";
        // In Qt's own format strings an a asks for am or pm, but here it is copied like the other
        // characters that are no field.
        QTest::newRow("other characters copied") << QString::fromUtf8("yyyy年M月d日 a") << QString::fromUtf8("2024年3月5日 a");
    }
    void timeToStr() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const QDateTime date = at(2024, 3, 5, 7, 8, 9, 42);
        // The member function of the same name hides the free one, hence the leading colons. An
        // empty pattern marks the row that leaves the argument out and so tests the default.
        QCOMPARE(pattern.isEmpty() ? ::timeToStr(date) : ::timeToStr(date, pattern), text);
        if (pattern.isEmpty())
            QCOMPARE(TimeUtils::formatDate(date), text);
    }

    // Texts from a reply that are no date read as none and show as "", where strToTime throws.
    void replyTextsThatAreNoDate_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("a month's day alone") << "-01";
        QTest::newRow("a word") << QString::fromUtf8("昨天");
        QTest::newRow("digits") << "20240";
    }
    void replyTextsThatAreNoDate() {
        QFETCH(QString, text);
        QCOMPARE(readTime(text), std::nullopt);
        QCOMPARE(readTimeStr(text, "MM-dd"), QString());
        // strToTime() does not count a missing text as an error: nulls() expects none for it, not
        // an exception.
        if (!text.isEmpty())
            QVERIFY_THROWS_EXCEPTION(FormatException, strToTime(text));
    }
    void replyTextsThatAreDates() {
        QCOMPARE(readTime(QString("2024-03-05 07:08:09")), std::optional(at(2024, 3, 5, 7, 8, 9)));
        QCOMPARE(readTimeStr(QString("2024-03-01"), "MM-dd"), QString("03-01"));
        QCOMPARE(readTime(std::nullopt), std::nullopt);
    }

    void nulls() {
        QCOMPARE(::timeToStr(std::nullopt), QString());
        QCOMPARE(TimeUtils::formatDate(std::nullopt), QString());
        QCOMPARE(timeStrToStr(QString()), QString());
        QCOMPARE(timeStrToStr(std::nullopt), QString());
        QCOMPARE(strToTime(QString()), std::nullopt);
        QCOMPARE(strToTime(std::nullopt), std::nullopt);
    }

    void reading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("day") << "2024-03-05" << at(2024, 3, 5);
        QTest::newRow("packed day") << "20240305" << at(2024, 3, 5);
        QTest::newRow("server date time") << "2024-03-05 07:08:09" << at(2024, 3, 5, 7, 8, 9);
        QTest::newRow("T and minutes only") << "2024-03-05T07:08" << at(2024, 3, 5, 7, 8);
        QTest::newRow("hours only") << "2024-03-05 07" << at(2024, 3, 5, 7);
        QTest::newRow("packed time") << "20240305T070809" << at(2024, 3, 5, 7, 8, 9);
        // Cut, not rounded: .1239 seconds gives 123 ms, where rounding would give 124.
        QTest::newRow("fraction cut to ms") << "2024-03-05 07:08:09.1239" << at(2024, 3, 5, 7, 8, 9, 123);
        QTest::newRow("comma fraction") << "2024-03-05 07:08:09,5" << at(2024, 3, 5, 7, 8, 9, 500);
        // February 2024 has 29 days, so the 30th is one day over and becomes March 1.
        QTest::newRow("day overflow carries") << "2024-02-30" << at(2024, 3, 1);
        QTest::newRow("24:00 is next midnight") << "2024-12-31 24:00:00" << at(2025, 1, 1);
        QTest::newRow("UTC") << "2024-03-05 07:08:09Z" << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone::utc());
        QTest::newRow("offset") << "2024-03-05T07:08:09+08:00"
                                << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone(8 * 3600));
        // The offset is -(5 * 3600 + 30 * 60) = -19800 seconds.
        QTest::newRow("negative packed offset") << "2024-03-05T07:08:09-0530"
                                                << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone(-19800));
    }
    void reading() {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        const std::optional<QDateTime> read = strToTime(text);
        QVERIFY(read);
        QCOMPARE(*read, date);
        // Equal moments can have different offsets: 07:08:09 at +08:00 is also 23:08:09 UTC on the
        // day before. The reader has to keep the offset the text names, or the local one if it
        // names none.
        QCOMPARE(read->offsetFromUtc(), date.offsetFromUtc());
        // Shown in the text's own terms.
        QCOMPARE(timeStrToStr(text, "yyyy-MM-dd HH:mm:ss"), ::timeToStr(date, "yyyy-MM-dd HH:mm:ss"));
    }

    // Reading is strict: single-digit fields, a fraction without digits, a one-digit offset and
    // white space at either end are all refused, not repaired.
    void formatErrors_data() {
        QTest::addColumn<QString>("text");
        for (const char *t : {"2024/03/05", "24-03-05", "2024-3-5", "abc", "2024-03-05 7:08", "2024-03-05 07:08:09 ",
                              "2024-03-05\n", " 2024-03-05", "2024-03-05 07:08:09.", "2024-03-05 07:08:09+8"})
            QTest::newRow(t) << QString::fromLatin1(t);
        // QChar::isDigit() is true for these characters, so a reader built on it would let them
        // in; just 0 to 9 may count.
        QTest::newRow("full-width digits") << QString::fromUtf8("２０２４-03-05");
    }
    void formatErrors() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatException, strToTime(text));
        QVERIFY_THROWS_EXCEPTION(FormatException, timeStrToStr(text));
    }

    void pastFormat_data() {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        const qint64 s = 1000, min = 60 * s, h = 60 * min, d = 24 * h;
        QTest::newRow("half a second") << qint64(500) << QString::fromUtf8("0秒前");
        // A time ahead of the clock, here by an hour, shows as one second ago, not as a negative
        // age.
        QTest::newRow("in the future") << -h << QString::fromUtf8("1秒前");
        QTest::newRow("59 seconds") << 59 * s << QString::fromUtf8("59秒前");
        QTest::newRow("one minute") << min << QString::fromUtf8("1分钟前");
        QTest::newRow("90 seconds") << 90 * s << QString::fromUtf8("1分钟前");
        QTest::newRow("one hour") << h << QString::fromUtf8("1小时前");
        QTest::newRow("23 hours 59") << 23 * h + 59 * min << QString::fromUtf8("23小时前");
        // Yesterday goes by elapsed hours, not by the calendar: at 03:00, 30 hours back is 21:00
        // two days earlier, and the text is still the same.
        QTest::newRow("30 hours") << 30 * h << QString::fromUtf8("昨天");
        QTest::newRow("47 hours 59") << 47 * h + 59 * min << QString::fromUtf8("昨天");
        QTest::newRow("48 hours") << 48 * h << QString::fromUtf8("2天前");
        QTest::newRow("29 days") << 29 * d + h << QString::fromUtf8("29天前");
        QTest::newRow("30 days") << 30 * d << QString::fromUtf8("1月前");
        // The rows fit months of 30 days and years of 365: 364 / 30 gives 12 months, one day more
        // gives 1 year, and 1000 / 365 gives 2.
        QTest::newRow("364 days") << 364 * d << QString::fromUtf8("12月前");
        QTest::newRow("365 days") << 365 * d << QString::fromUtf8("1年前");
        QTest::newRow("400 days") << 400 * d << QString::fromUtf8("1年前");
        QTest::newRow("1000 days") << 1000 * d << QString::fromUtf8("2年前");
    }
    void pastFormat() {
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        // A running clock may move on before pastFormat() reads it, which makes the age slightly
        // larger than agoMs. Rows therefore sit on the lower edge of a step or leave room below
        // the next one, as 59 seconds does with a whole second.
        QCOMPARE(TimeUtils::pastFormat(Clock::now().addMSecs(-agoMs)), text);
    }

    // KELVO_TODAY names the day a run lives on, with or without a time.
    void clockVariable_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time"); // null: the system's time of day
        QTest::newRow("unset") << QString() << QDate() << QTime();
        QTest::newRow("a day") << QStringLiteral("2028-02-29") << QDate(2028, 2, 29) << QTime();
        QTest::newRow("a day and time") << QStringLiteral("2027-01-01T00:00:05") << QDate(2027, 1, 1) << QTime(0, 0, 5);
        QTest::newRow("with a space") << QStringLiteral("2026-12-31 23:59:00") << QDate(2026, 12, 31) << QTime(23, 59);
        QTest::newRow("spaces around") << QStringLiteral(" 2027-04-01 ") << QDate(2027, 4, 1) << QTime();
        // Stricter than strToTime(), which carries February 30 into March: here a day that does
        // not exist gives no date at all.
        QTest::newRow("no such day") << QStringLiteral("2027-02-29") << QDate() << QTime();
        QTest::newRow("not a date") << QStringLiteral("tomorrow") << QDate() << QTime();
        // A bad time discards the whole value, and the valid day in front of it is not kept.
        QTest::newRow("bad time") << QStringLiteral("2027-01-01T25:00") << QDate() << QTime();
    }
    void clockVariable() {
        QFETCH(QString, value);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        const QByteArray kept = qgetenv("KELVO_TODAY");
        const bool wasSet = qEnvironmentVariableIsSet("KELVO_TODAY");
        // A null value stands for the unset variable, which is not the same as one set to an empty
        // text.
        if (value.isNull())
            qunsetenv("KELVO_TODAY");
        else
            qputenv("KELVO_TODAY", value.toUtf8());
        const std::optional<QDateTime> read = Clock::fromVariable();
        if (wasSet)
            qputenv("KELVO_TODAY", kept);
        else
            qunsetenv("KELVO_TODAY");
        QCOMPARE(read.has_value(), day.isValid());
        if (!read)
            return;
        QCOMPARE(read->date(), day);
        if (time.isValid())
            QCOMPARE(read->time(), time);
    }

    // A held day runs on from its time and stops at its last millisecond, so a
    // run that crosses midnight stays on the day it started; a test's own
    // clock goes over it, and an invalid day lets go of it.
    void heldDay() {
        Clock::holdDay(QDate(2027, 1, 1), QTime(10, 0));
        QCOMPARE(Clock::today(), QDate(2027, 1, 1));
        const QDateTime first = Clock::now();
        QVERIFY(first >= QDateTime(QDate(2027, 1, 1), QTime(10, 0)));
        QTRY_VERIFY(Clock::now() > first);

        // The clock starts 9 ms short of the end and then stays at 23:59:59.999, so QTRY_COMPARE
        // can poll for that exact value without missing it.
        Clock::holdDay(QDate(2026, 12, 31), QTime(23, 59, 59, 990));
        const QDateTime last(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        QTRY_COMPARE(Clock::now(), last);
        QCOMPARE(Clock::today(), QDate(2026, 12, 31));

        Clock::set([] { return QDateTime(QDate(2028, 2, 29), QTime(8, 0)); });
        QCOMPARE(Clock::today(), QDate(2028, 2, 29));
        // An empty function takes the test's own clock away, and the held day shows again, still
        // at its last millisecond.
        Clock::set({});
        QCOMPARE(Clock::now(), last);

        Clock::holdDay(QDate());
        // With the hold gone, the day comes from KELVO_TODAY if that gives one and else from the
        // system, so the check also passes in a run that sets the variable.
        const std::optional<QDateTime> variable = Clock::fromVariable();
        QCOMPARE(Clock::today(), variable ? variable->date() : QDate::currentDate());
    }
};

KELVO_TEST_CLASS(TestDateUtils);
#include "tst_date_utils.moc"
