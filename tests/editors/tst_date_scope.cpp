/*
 * Checks how a preset name, a count and a moment become a strip of periods. The list is refilled
 * oldest first, with the period that holds the moment at its end, and the returned index points at
 * the period the preset names: count - 1 for a current preset, count - 2 for a previous one. One
 * test compares whole strips with fixed dates around leap days and year ends; the other walks the
 * preset list at the start of a year.
 */
#include "support/test_registry.h"
#include "util/date_scope.h"

#include <QTest>

namespace {
// Each entry as "title yyyy-MM-dd~yyyy-MM-dd".
QStringList spans(const QList<DatePeriod> &list) {
    // Both ends are dereferenced unchecked, so the list may hold only periods with a start and an
    // end.
    QStringList out;
    for (const DatePeriod &p : list)
        out << QStringLiteral("%1 %2~%3").arg(p.title, p.start->date().toString(Qt::ISODate),
                                              p.end->date().toString(Qt::ISODate));
    return out;
}
} // namespace

class TestDateScope : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strips_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");

        // With 12 months, January 2025 stands at index 11 and the strip reaches back to February
        // 2024, which must end on the 29th.
        QTest::newRow("months back over a leap February") << QDate(2025, 1, 5) << "本月" << 12 << 11
            << QStringList{"2月 2024-02-01~2024-02-29", "3月 2024-03-01~2024-03-31", "4月 2024-04-01~2024-04-30",
                           "5月 2024-05-01~2024-05-31", "6月 2024-06-01~2024-06-30", "7月 2024-07-01~2024-07-31",
                           "8月 2024-08-01~2024-08-31", "9月 2024-09-01~2024-09-30", "10月 2024-10-01~2024-10-31",
                           "11月 2024-11-01~2024-11-30", "12月 2024-12-01~2024-12-31", "1月 2025-01-01~2025-01-31"};
        // Stepping from the 31st would overflow into March; months step from the 1st.
        QTest::newRow("last month on the 31st, common February") << QDate(2025, 3, 31) << "上月" << 3 << 1
            << QStringList{"1月 2025-01-01~2025-01-31", "2月 2025-02-01~2025-02-28", "3月 2025-03-01~2025-03-31"};
        QTest::newRow("quarters over the year") << QDate(2025, 3, 15) << "本季" << 4 << 3
            << QStringList{"Q2 2024-04-01~2024-06-30", "Q3 2024-07-01~2024-09-30", "Q4 2024-10-01~2024-12-31",
                           "Q1 2025-01-01~2025-03-31"};
        // Two quarters and the previous one wanted: the index is 2 - 2 = 0, a quarter of 2024.
        QTest::newRow("last quarter in the year before") << QDate(2025, 2, 15) << "上季" << 2 << 0
            << QStringList{"Q4 2024-10-01~2024-12-31", "Q1 2025-01-01~2025-03-31"};
        // The day is a 31st, but the quarter's last month has 30 days, so the end must not be
        // carried over from the day.
        QTest::newRow("quarter ending in September") << QDate(2024, 8, 31) << "本季" << 1 << 0
            << QStringList{"Q3 2024-07-01~2024-09-30"};
        QTest::newRow("years") << QDate(2025, 6, 1) << "去年" << 3 << 1
            << QStringList{"2023 2023-01-01~2023-12-31", "2024 2024-01-01~2024-12-31", "2025 2025-01-01~2025-12-31"};
        QTest::newRow("this year") << QDate(2024, 2, 29) << "今年" << 2 << 1
            << QStringList{"2023 2023-01-01~2023-12-31", "2024 2024-01-01~2024-12-31"};
        // Week numbers count from 1 January, whatever weekday it is.
        QTest::newRow("week ending on a Sunday") << QDate(2025, 3, 16) << "本周" << 2 << 1
            << QStringList{"10周 2025-03-03~2025-03-09", "11周 2025-03-10~2025-03-16"};
        // The same week of 10 March is 11周 above and 10周 here. The number fits the day of the year
        // of today's weekday in that week, divided by 7 and rounded up: 16 March is day 75, giving
        // 11, while 10 March is day 69, giving 10.
        QTest::newRow("week starting on a Monday") << QDate(2025, 3, 17) << "上周" << 2 << 0
            << QStringList{"10周 2025-03-10~2025-03-16", "11周 2025-03-17~2025-03-23"};
        // 2 January is day 2, so week 1; seven days earlier is day 361 of 2024, so week 52. Only
        // the week numbered 1 has the 本周 prefix in these rows.
        QTest::newRow("first week starts in December") << QDate(2025, 1, 2) << "本周" << 2 << 1
            << QStringList{"52周 2024-12-23~2024-12-29", "本周(1周) 2024-12-30~2025-01-05"};
        // 31 December of a leap year is day 366, and 366 / 7 rounds up to 53.
        QTest::newRow("leap year week number") << QDate(2024, 12, 31) << "本周" << 1 << 0
            << QStringList{"53周 2024-12-30~2025-01-05"};
        QTest::newRow("days back over a month end") << QDate(2025, 3, 1) << "今天" << 3 << 2
            << QStringList{"27日 2025-02-27~2025-02-27", "28日 2025-02-28~2025-02-28", "1日 2025-03-01~2025-03-01"};
        QTest::newRow("yesterday over a leap day") << QDate(2024, 3, 1) << "昨天" << 12 << 10
            << QStringList{"19日 2024-02-19~2024-02-19", "20日 2024-02-20~2024-02-20", "21日 2024-02-21~2024-02-21",
                           "22日 2024-02-22~2024-02-22", "23日 2024-02-23~2024-02-23", "24日 2024-02-24~2024-02-24",
                           "25日 2024-02-25~2024-02-25", "26日 2024-02-26~2024-02-26", "27日 2024-02-27~2024-02-27",
                           "28日 2024-02-28~2024-02-28", "29日 2024-02-29~2024-02-29", "1日 2024-03-01~2024-03-01"};
        // The index follows the preset, even when it falls outside a short strip.
        QTest::newRow("count 1 with a last preset") << QDate(2025, 3, 15) << "上月" << 1 << -1
            << QStringList{"3月 2025-03-01~2025-03-31"};
        // An unknown name leaves the list empty but still returns count - 1, here 11, so a caller
        // must look at the list before using the index.
        QTest::newRow("unknown preset") << QDate(2025, 3, 15) << "前年" << 12 << 11 << QStringList{};
    }
    void strips() {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        QList<DatePeriod> list{DatePeriod{"old", QDateTime(), QDateTime()}}; // refilled, not appended to
        // An odd time of day with milliseconds, so any part of it left in a period's start or end
        // shows up below.
        const QDateTime now(today, QTime(15, 42, 7, 250));
        QCOMPARE(DateScopeMixin::getDateScope(preset, list, count, now), index);
        QCOMPARE(spans(list), expected);
        for (const DatePeriod &p : list) {
            QCOMPARE(p.start->time(), QTime(0, 0));
            QCOMPARE(p.end->time(), QTime(23, 59, 59)); // no milliseconds either
        }
    }

    void everyPresetNamesItsPeriod() {
        // The named period always holds today, or the period just before it.
        const QDateTime now(QDate(2025, 1, 1), QTime(0, 0, 1));
        for (const QString &preset : DateScopeMixin::presets()) {
            QList<DatePeriod> list;
            const int i = DateScopeMixin::getDateScope(preset, list, 12, now);
            QCOMPARE(list.size(), 12);
            const bool current = !QStringList{"昨天", "上周", "上月", "上季", "去年"}.contains(preset);
            QCOMPARE(i, current ? 11 : 10);
            // An empty optional compares less than any value, so a missing end fails this check
            // too.
            QVERIFY2(list.last().start <= now && now <= list.last().end, qPrintable(preset));
            // Neighbours must not overlap: the last period starts at the earliest on the day after
            // the one before it ends.
            QCOMPARE(list[10].end->date().addDays(1) <= list[11].start->date(), true);
            for (int k = 1; k < list.size(); ++k)
                QVERIFY2(*list[k - 1].start < *list[k].start, qPrintable(preset)); // oldest first
        }
    }
};

KELVO_TEST_CLASS(TestDateScope);
#include "tst_date_scope.moc"
