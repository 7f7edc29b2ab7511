/*
 * Drives three date widgets with simulated mouse and keys: a one-day selector, a range selector
 * and a pair of day selectors. Most tests take the same path: build the selector inside a
 * HostWindow, show it, click its button, fetch the CalendarView that opens on top, choose days and
 * then confirm, cancel or press Escape. Results are read from two sides, the values gathered by
 * the callback and the texts on show. Closing and reporting may need the event loop, so checks
 * after them poll with the QTRY macros.
 */
#include "editor_helpers.h"
#include "clock/clock.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/date_selector.h"
#include "widgets/text/super_rich_text.h"

#include <QTest>

namespace {
QString caption(DateSelector *s) { return s->button()->caption()->text(); }
} // namespace

// Qt Test runs the private slots; one ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestDateSelectors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noDateOpensOnToday() {
        HostWindow host;
        QList<QDateTime> picked;
        auto *sel = new DateSelector({.onChanged = [&](const QDateTime &d) { picked << d; }}, host.win.get());
        sel->show();
        QCOMPARE(caption(sel), QString("未选择"));
        clickButton(sel->button());
        CalendarView *c = openCalendar();
        QVERIFY(c);
        // With no date given the calendar still marks today, but only as a proposal: the caption
        // keeps saying that nothing is chosen until the pick is confirmed.
        QCOMPARE(c->selected(), std::optional<QDate>(Clock::today()));
        QVERIFY(hasText(ModalRoute::top(), "请选择"));
        // Cancelling changes nothing.
        clickInRoute("取消");
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(caption(sel), QString("未选择"));
        QVERIFY(picked.isEmpty());
    }

    void clickedDayIsReportedAsAWholeDay() {
        HostWindow host;
        QList<QDateTime> picked;
        // The given date carries 18:30, so a reported midnight cannot be a time carried over.
        auto *sel = new DateSelector({.date = QDateTime(QDate(2025, 3, 15), QTime(18, 30)),
                                      .onChanged = [&](const QDateTime &d) { picked << d; }},
                                     host.win.get());
        sel->show();
        QCOMPARE(caption(sel), QString("2025-03-15"));
        clickButton(sel->button());
        QCOMPARE(openCalendar()->selected(), std::optional<QDate>(QDate(2025, 3, 15)));
        clickDay(QDate(2025, 2, 28));
        clickInRoute("确定");
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first(), QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
        // No setDate call has come yet: the selector shows its own confirmed pick without waiting
        // for the parent.
        QCOMPARE(caption(sel), QString("2025-02-28"));
        // The parent's date wins when it gives another one.
        sel->setDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        QCOMPARE(caption(sel), QString("2024-01-01"));
    }

    // Each row presses its keys in order from one date and names the day expected at the end. Left
    // and Right move one day, Up and Down seven, PageUp and PageDown one month, all held between 1
    // January 1900 and 1 January 2100.
    void keysMoveTheDay_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDate>("to");
        const int L = Qt::Key_Left, R = Qt::Key_Right, U = Qt::Key_Up, D = Qt::Key_Down, PU = Qt::Key_PageUp,
                  PD = Qt::Key_PageDown;
        QTest::newRow("a day on over the month end") << QDate(2025, 1, 31) << QList<int>{R} << QDate(2025, 2, 1);
        QTest::newRow("a week back over the year") << QDate(2025, 1, 3) << QList<int>{U} << QDate(2024, 12, 27);
        // A month step that would overshoot lands on the month's last day: 31 January 2024 becomes
        // 29 February, as 2024 is a leap year.
        QTest::newRow("a month on from the 31st") << QDate(2024, 1, 31) << QList<int>{PD} << QDate(2024, 2, 29);
        QTest::newRow("a month back into a common February") << QDate(2025, 3, 30) << QList<int>{PU} << QDate(2025, 2, 28);
        // 7 + 7 - 1 + 1 + 1 makes 15 days, so the 10th becomes the 25th.
        QTest::newRow("back and forth") << QDate(2025, 6, 10) << QList<int>{D, D, L, R, R} << QDate(2025, 6, 25);
        // Two Lefts reach 1 January 1900; the other two and the Up, which would go a week further
        // back, leave the day there.
        QTest::newRow("never before 1900") << QDate(1900, 1, 3) << QList<int>{L, L, L, L, U} << QDate(1900, 1, 1);
        // Two Rights reach 1 January 2100, and then neither a day, a week nor a month on has any
        // effect.
        QTest::newRow("never after 1 January 2100") << QDate(2099, 12, 30) << QList<int>{R, R, R, D, PD} << QDate(2100, 1, 1);
    }
    void keysMoveTheDay() {
        QFETCH(QDate, from);
        QFETCH(QList<int>, keys);
        QFETCH(QDate, to);
        HostWindow host;
        QList<QDateTime> picked;
        auto *sel = new DateSelector({.date = from.startOfDay(), .onChanged = [&](const QDateTime &d) { picked << d; }},
                                     host.win.get());
        sel->show();
        clickButton(sel->button());
        CalendarView *c = openCalendar();
        // The focus may arrive only once the event loop has run, so wait for it before sending
        // keys.
        QTRY_VERIFY(c->hasFocus());
        for (int k : keys)
            QTest::keyClick(c, Qt::Key(k));
        // The page follows the day: one Right from 31 January has to turn it to February.
        // shownMonth is given as the first of the month.
        QCOMPARE(c->shownMonth(), QDate(to.year(), to.month(), 1));
        QTest::keyClick(c, Qt::Key_Return);
        // Comparing the whole list also shows that the moves themselves report nothing: only
        // Return does, and once.
        QTRY_COMPARE(picked, QList<QDateTime>{to.startOfDay()});
    }

    void pickerBoundsStopTheButtons() {
        HostWindow host;
        auto *sel = new DateSelector({.date = QDate(1900, 1, 20).startOfDay()}, host.win.get());
        sel->show();
        clickButton(sel->button());
        CalendarView *c = openCalendar();
        QVERIFY(!c->prevButton()->isEnabled());
        QVERIFY(c->nextButton()->isEnabled());
        // The years run from 1900 to 2100.
        clickButton(c->titleButton());
        QVERIFY(c->showsYears());
        QVERIFY(!c->years()->yearRect(1900).isEmpty());
        // yearRect gives an empty rectangle for a year the list does not hold, which is how both
        // ends are probed here.
        QVERIFY(c->years()->yearRect(1899).isEmpty());
        QVERIFY(!c->years()->yearRect(2100).isEmpty());
        QVERIFY(c->years()->yearRect(2101).isEmpty());
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(sel->date(), std::optional<QDateTime>(QDate(1900, 1, 20).startOfDay()));
    }

    void yearListJumpsFar() {
        HostWindow host;
        QList<QDateTime> picked;
        auto *sel = new DateSelector({.date = QDate(2025, 3, 15).startOfDay(),
                                      .onChanged = [&](const QDateTime &d) { picked << d; }},
                                     host.win.get());
        sel->show();
        clickButton(sel->button());
        CalendarView *c = openCalendar();
        clickButton(c->titleButton());
        QTRY_VERIFY(c->years()->isVisible());
        const QRect r = c->years()->yearRect(2031);
        drive::click(c->years(), Qt::LeftButton, {}, r.center());
        QVERIFY(!c->showsYears());
        // Choosing a year closes the list and keeps the month: March 2025 becomes March 2031. A
        // new date still takes a day and the confirm button.
        QCOMPARE(c->shownMonth(), QDate(2031, 3, 1));
        clickDay(QDate(2031, 3, 9));
        clickInRoute("确定");
        QTRY_COMPARE(picked, QList<QDateTime>{QDate(2031, 3, 9).startOfDay()});
    }
};

// Range selector. The first day clicked is the start and a later second one the end; nothing is
// reported until the range is saved, and then both days come in one DateRange.
class TestDateRangeSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownTexts_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("emptyShown");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("finish");
        QTest::newRow("nothing") << QDate() << QDate() << true << "" << "";
        QTest::newRow("start without end") << QDate(2025, 3, 1) << QDate() << false << "2025-03-01" << "";
        // The prompt depends on the start alone: an end without a start still shows it, although
        // the end text is filled in.
        QTest::newRow("end without start") << QDate() << QDate(2025, 3, 9) << true << "" << "2025-03-09";
        QTest::newRow("both") << QDate(2025, 3, 1) << QDate(2025, 3, 9) << false << "2025-03-01" << "2025-03-09";
    }
    void shownTexts() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(bool, emptyShown);
        QFETCH(QString, start);
        QFETCH(QString, finish);
        // An invalid QDate in the table stands for a date not given, which the selector takes as
        // nullopt.
        auto day = [](QDate d) { return d.isValid() ? std::optional<QDateTime>(d.startOfDay()) : std::nullopt; };
        DateRangeSelector sel({.begin = day(begin), .end = day(end), .separator = textView("  至  ")});
        sel.resize(300, 40);
        sel.show();
        // Without an object name findChild returns the first match, so this relies on the prompt
        // coming before the two named date texts among the children.
        auto *empty = sel.findChild<SuperRichText *>();
        QCOMPARE(empty->text(), QString("请选择日期范围"));
        QCOMPARE(empty->isVisible(), emptyShown);
        QCOMPARE(sel.findChild<SuperRichText *>("rangeStartText")->isVisible(), !emptyShown);
        QCOMPARE(sel.startText(), start);
        QCOMPARE(sel.endText(), finish);
        QCOMPARE(sel.findChild<SuperRichText *>("rangeStartText")->text(), start);
        QCOMPARE(sel.findChild<SuperRichText *>("rangeEndText")->text(), finish);
    }

    void pickClearAndPickAgain() {
        HostWindow host;
        QList<DateRange> ranges;
        int clears = 0;
        auto *sel = new DateRangeSelector({.onChanged = [&](const DateRange &r) { ranges << r; },
                                           .onClear = [&] { ++clears; }, .separator = textView("  至  ")},
                                          host.win.get());
        sel->resize(300, 40);
        sel->show();
        const QDate today = Clock::today();
        // Days are counted from today because the latest day allowed moves with the clock.
        const QDate a = today.addDays(-10), b = today.addDays(-3);

        drive::click(sel->button(), Qt::LeftButton);
        CalendarView *c = openCalendar();
        QVERIFY(c);
        QVERIFY(!c->rangeStart()); // nothing remembered yet
        QCOMPARE(c->shownMonth(), QDate(today.year(), today.month(), 1));
        clickDay(a);
        clickDay(b);
        // The numbers go in without leading zeros, so 5 March reads 3月5日 here, while the selector
        // itself shows 03-05.
        QCOMPARE(ModalRoute::top()->findChild<SuperRichText *>("rangeSpan")->text(),
                 QString("%1年%2月%3日 – %4年%5月%6日").arg(a.year()).arg(a.month()).arg(a.day()).arg(b.year()).arg(b.month()).arg(b.day()));
        clickInRoute("保存");
        QTRY_COMPARE(ranges, (QList<DateRange>{DateRange{a, b}}));
        QCOMPARE(sel->begin(), std::optional<QDateTime>(a.startOfDay()));
        QCOMPARE(sel->endText(), b.toString("yyyy-MM-dd"));

        // The next pick starts from the shown range.
        drive::click(sel->button(), Qt::LeftButton);
        c = openCalendar();
        QCOMPARE(c->rangeStart(), std::optional<QDate>(a));
        QCOMPARE(c->rangeEnd(), std::optional<QDate>(b));
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("rangeClose"));
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(ranges.size(), 1);

        // Cleared, it forgets that range too.
        clickButton(sel->clearButton());
        QCOMPARE(clears, 1);
        // Clearing empties both ends and is told through onClear alone; the count of ranges is
        // still one at the end.
        QVERIFY(!sel->begin() && !sel->end());
        QVERIFY(!ModalRoute::top()); // the clear icon does not open the picker
        drive::click(sel->button(), Qt::LeftButton);
        QVERIFY(!openCalendar()->rangeStart());
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(ranges.size(), 1);
    }

    // An end before the start begins again; a start alone saves one day.
    void rangeClicksAndKeys() {
        HostWindow host;
        QList<DateRange> ranges;
        auto *sel = new DateRangeSelector({.onChanged = [&](const DateRange &r) { ranges << r; }}, host.win.get());
        sel->resize(300, 40);
        sel->show();
        drive::click(sel->button(), Qt::LeftButton);
        CalendarView *c = openCalendar();
        const QDate today = Clock::today();
        clickDay(today.addDays(-2));
        clickDay(today.addDays(-5)); // before the start: a new start
        QCOMPARE(c->rangeStart(), std::optional<QDate>(today.addDays(-5)));
        QVERIFY(!c->rangeEnd());
        clickInRoute("保存");
        QTRY_COMPARE(ranges.size(), 1);
        QCOMPARE(ranges.last(), (DateRange{today.addDays(-5), today.addDays(-5)}));

        // Keys: arrows move a ring, Space chooses, Enter saves.
        drive::click(sel->button(), Qt::LeftButton);
        c = openCalendar();
        QTRY_VERIFY(c->hasFocus());
        // The saved range is complete, so Space begins a new one at five days ago. Right and Down
        // then move the ring 1 + 7 days, and the second Space puts the end at today + 3.
        QTest::keyClick(c, Qt::Key_Space); // the ring stands on the range's start
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down);
        QTest::keyClick(c, Qt::Key_Space);
        QTest::keyClick(c, Qt::Key_Return);
        QTRY_COMPARE(ranges.size(), 2);
        QCOMPARE(ranges.last(), (DateRange{today.addDays(-5), today.addDays(3)}));
    }

    void rangeStaysWithinItsBounds() {
        HostWindow host;
        QList<DateRange> ranges;
        const QDate last = Clock::today().addDays(365);
        QCOMPARE(DateRangeSelector::lastDate(), last);
        auto *sel = new DateRangeSelector({.begin = QDate(2000, 1, 10).startOfDay(), .end = QDate(2000, 1, 12).startOfDay(),
                                           .onChanged = [&](const DateRange &r) { ranges << r; }},
                                          host.win.get());
        sel->resize(300, 40);
        sel->show();
        drive::click(sel->button(), Qt::LeftButton);
        CalendarView *c = openCalendar();
        QCOMPARE(c->shownMonth(), QDate(2000, 1, 1));
        QVERIFY(!c->prevButton()->isEnabled()); // nothing before January 2000
        QVERIFY(!goToMonth(c, QDate(1999, 12, 1)));
        // goToMonth tells whether the month could be reached: it fails one month below the lower
        // bound and succeeds for the month of the last day.
        QVERIFY(goToMonth(c, last));
        QVERIFY(!c->nextButton()->isEnabled());
        QVERIFY(c->grid()->isEnabled(last));
        QVERIFY(!c->grid()->isEnabled(last.addDays(1)));
        clickDay(last);
        // If the last day ends its month, the next one may have no cell on this page and the
        // rectangle is empty; then there is nothing to click.
        const QRect beyond = c->grid()->dayRect(last.addDays(1));
        if (!beyond.isEmpty()) // a refused day changes nothing
            drive::click(c->grid(), Qt::LeftButton, {}, beyond.center());
        QCOMPARE(c->rangeStart(), std::optional<QDate>(last));
        QVERIFY(!c->rangeEnd());
        QTest::keyClick(c, Qt::Key_Right); // the keys stop at the bound too
        QTest::keyClick(c, Qt::Key_Space);
        // The ring could not leave the last day, so the second choice falls on the start itself
        // and gives a range of one day.
        QCOMPARE(c->rangeEnd(), std::optional<QDate>(last));
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalRoute::top());
        QVERIFY(ranges.isEmpty());
    }

    void parentRebuildResetsTheRange() {
        HostWindow host;
        auto *sel = new DateRangeSelector({.begin = QDate(2025, 1, 1).startOfDay(), .end = QDate(2025, 1, 31).startOfDay()},
                                          host.win.get());
        sel->resize(300, 40);
        sel->show();
        drive::click(sel->button(), Qt::LeftButton);
        clickDay(Clock::today().addDays(-1));
        clickInRoute("保存");
        QTRY_VERIFY(!ModalRoute::top());
        QTRY_COMPARE(sel->begin(), std::optional<QDateTime>(Clock::today().addDays(-1).startOfDay()));
        // These are the dates the selector was built with. Skipping them as unchanged would leave
        // yesterday on show, so they have to replace the current pick even when equal to the first
        // ones.
        sel->setRange(QDate(2025, 1, 1).startOfDay(), QDate(2025, 1, 31).startOfDay());
        QCOMPARE(sel->startText(), QString("2025-01-01"));
        QCOMPARE(sel->endText(), QString("2025-01-31"));
    }

    void builderReplacesTheContent() {
        QStringList seen;
        DateRangeSelector sel({.begin = QDate(2025, 3, 1).startOfDay(),
                               .builder = [&](const QString &s, const QString &e) {
                                   // The builder gets the two shown texts, with an empty string
                                   // for an end that is not set.
                                   seen << s + "|" + e;
                                   return textView(s + " ~ " + e);
                               }});
        // It has run once by the time the constructor returns, before any show; setRange then
        // calls it again.
        QCOMPARE(seen, QStringList{"2025-03-01|"});
        sel.setRange(std::nullopt, std::nullopt);
        QCOMPARE(seen.last(), QString("|"));
    }
};

// Two day selectors joined: a pick in either reports both ends. The untouched end is passed on
// exactly as the parent gave it, while the picked one becomes 00:00:00 for the start or 23:59:59
// for the end.
class TestTwoDateSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsAreWholeDays() {
        HostWindow host;
        using Pair = QPair<std::optional<QDateTime>, std::optional<QDateTime>>;
        QList<Pair> reports;
        const QDateTime begin(QDate(2025, 3, 1), QTime(10, 30));
        const QDateTime end(QDate(2025, 3, 31), QTime(23, 59, 59));
        auto *two = new TwoDateSelector({.begin = begin, .end = end,
                                         .onChanged = [&](const std::optional<QDateTime> &b,
                                                          const std::optional<QDateTime> &e) { reports << Pair{b, e}; }},
                                        host.win.get());
        two->show();
        QCOMPARE(two->beginSelector()->parentWidget()->width(), 95);
        QCOMPARE(two->beginSelector()->parentWidget()->height(), 30);

        clickButton(two->endSelector()->button());
        clickDay(QDate(2025, 3, 20));
        clickInRoute("确定");
        QTRY_COMPARE(reports.size(), 1);
        // The start keeps whatever time it had.
        QCOMPARE(reports[0].first, std::optional<QDateTime>(begin));
        // The end takes the last second of its day, so that the 20th itself lies inside the range.
        QCOMPARE(reports[0].second, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59))));

        clickButton(two->beginSelector()->button());
        clickDay(QDate(2025, 3, 5));
        clickInRoute("确定");
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports[1].first, std::optional<QDateTime>(QDate(2025, 3, 5).startOfDay()));
        QCOMPARE(reports[1].second, std::optional<QDateTime>(end)); // the parent has not given the new end yet
    }
};

KELVO_TEST_CLASS(TestDateSelectors);
KELVO_TEST_CLASS(TestDateRangeSelector);
KELVO_TEST_CLASS(TestTwoDateSelector);
#include "tst_date_selectors.moc"
