/*
 * Tests two widgets that let the user choose a period: a combo with a drop-down menu, and a
 * selector that opens a sheet and works with a page controller. Each fixture builds a fresh host
 * window, hooks the widget's change callback to a list of reports, and then clicks through menu,
 * sheet and calendar. The tests check which actions report, how often and with what range, and
 * that widget state, strip and page agree. Expected strips come from DateScopeMixin itself, so
 * these tests cover the wiring and not the date arithmetic.
 */
#include "editor_helpers.h"
#include "clock/clock.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/date_utils.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/date_selector.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
using Range = QPair<QDateTime, QDateTime>;

// Clicks an entry of the combo's open menu.
void pickInMenu(DateScopeCombo *combo, const QString &entry) {
    // The menu's card is searched only after the button has opened it. A failed QVERIFY returns
    // from this helper alone, and the test goes on.
    clickButton(combo->menuButton());
    QVERIFY(combo->menu()->isShown());
    ExIconButton *b = buttonWithText(combo->menu()->card(), entry);
    QVERIFY2(b, qPrintable(entry));
    clickButton(b);
}

// Passes no moment, so the strip is built around the default one, and the tests hold on whichever
// day they run.
QList<DatePeriod> expectedStrip(const QString &preset, int count) {
    QList<DatePeriod> list;
    DateScopeMixin::getDateScope(preset, list, count);
    return list;
}

// One call of the page selector's callback, kept whole so that a test can check the list, index
// and mode of the same report together.
struct Report {
    QList<DatePeriod> list;
    int index;
    TimeScopeType mode;
};
} // namespace

class TestDateScopeCombo : public QObject {
    Q_OBJECT

    std::unique_ptr<HostWindow> host_;
    // Start and end of each report in order of arrival; its size shows whether an action reported
    // at all.
    QList<Range> reports_;

    // Overwrites any onChanged in the arguments with the recorder. The host window is the parent
    // and deletes the combo, so no test does.
    DateScopeCombo *makeCombo(DateScopeComboArgs args) {
        args.onChanged = [this](const QDateTime &s, const QDateTime &e) { reports_ << Range{s, e}; };
        auto *combo = new DateScopeCombo(std::move(args), host_->win.get());
        combo->move(20, 20);
        combo->show();
        return combo;
    }

private Q_SLOTS:
    void init() {
        host_ = std::make_unique<HostWindow>();
        reports_.clear();
    }
    // Takes the combo with it, before the next init() empties the reports.
    void cleanup() { host_.reset(); }

    void defaultsReportNothing() {
        const QDate today = Clock::today();
        auto *combo = makeCombo({});
        QCOMPARE(combo->size(), QSize(275, 40));
        QCOMPARE(combo->mode(), TimeScopeType::scope);
        // Whole days: from the start of the day 30 days back to the end of today.
        QCOMPARE(combo->start(), QDateTime(today.addDays(-30), QTime(0, 0)));
        QCOMPARE(combo->end(), QDateTime(today, QTime(23, 59, 59)));
        QCOMPARE(combo->dateBoxes()->beginSelector()->date(), std::optional<QDateTime>(combo->start()));
        QCOMPARE(combo->dateBoxes()->beginSelector()->width(), 95);
        // Gives a report posted to the event loop time to arrive; the check below would otherwise
        // pass at once on a list that is empty only so far.
        QTest::qWait(20);
        QTRY_VERIFY(reports_.isEmpty());
    }

    void presetFillsTheStrip() {
        auto *combo = makeCombo({});
        pickInMenu(combo, "上月");
        QVERIFY(!combo->menu()->isShown());
        // Twelve months with this one last, so the previous month stands at 12 - 2 = 10.
        const QList<DatePeriod> months = expectedStrip("上月", 12);
        QCOMPARE(combo->mode(), TimeScopeType::section);
        QCOMPARE(combo->strip(), months);
        QCOMPARE(combo->selectedIndex(), 10);
        const QDate today = Clock::today();
        // Worked out apart from the strip. On 15 March of a common year this is 1 February, and
        // adding 28 - 1 days gives the 28th as the last day.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        QCOMPARE(reports_, (QList<Range>{{first.startOfDay(), QDateTime(first.addDays(first.daysInMonth() - 1), QTime(23, 59, 59))}}));
        QCOMPARE(months.last().title, QString("%1月").arg(today.month()));

        const QList<ExIconButton *> titles = combo->stripButtons();
        QCOMPARE(titles.size(), 12);
        // The chosen title is told from the others by its font weight alone: 700 against 400.
        auto weight = [](ExIconButton *b) {
            auto *t = qobject_cast<SuperRichText *>(b->textWidget());
            return *t->resolvedStyle(t->spans().first()).fontWeight;
        };
        QCOMPARE(weight(titles[10]), 700);
        QCOMPARE(weight(titles[11]), 400);
        // After the next frame the strip stands at its newest end.
        QScrollBar *bar = combo->stripArea()->horizontalScrollBar();
        // Without this check the comparison below would also pass for a strip that does not scroll
        // at all, as 0 equals 0.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // A click on a title chooses that period and reports it once. The buttons are fetched
        // again afterwards instead of relying on pointers from before the click.
        clickButton(combo->stripButtons()[3]);
        QCOMPARE(reports_.size(), 2);
        QCOMPARE(reports_.last(), (Range{*months[3].start, *months[3].end}));
        QCOMPARE(weight(combo->stripButtons()[3]), 700);
        QCOMPARE(weight(combo->stripButtons()[10]), 400);
    }

    void rangeBoxesAfterAPreset() {
        auto *combo = makeCombo({});
        pickInMenu(combo, "本季");
        const QList<DatePeriod> quarters = expectedStrip("本季", 12);
        // Going back to the free range keeps the dates of the chosen quarter, and they fill the
        // two boxes.
        pickInMenu(combo, "时间段");
        QCOMPARE(reports_.size(), 1); // "时间段" itself reports nothing
        QCOMPARE(combo->mode(), TimeScopeType::scope);
        TwoDateSelector *boxes = combo->dateBoxes();
        QCOMPARE(boxes->beginSelector()->date(), quarters.last().start);
        QCOMPARE(boxes->endSelector()->date(), quarters.last().end);
        // A new first day comes with the preset's end.
        clickButton(boxes->beginSelector()->button());
        // Three days into the quarter stays before its end, so the new start needs no change of
        // the other box.
        const QDate day = quarters.last().start->date().addDays(3);
        clickDay(day);
        clickInRoute("确定");
        QTRY_COMPARE(reports_.size(), 2);
        QCOMPARE(reports_.last(), (Range{day.startOfDay(), *quarters.last().end}));
        QCOMPARE(combo->start(), day.startOfDay());
        // Then a new last day keeps that start.
        clickButton(combo->dateBoxes()->endSelector()->button());
        // The calendar gives a day, and the last day is reported with 23:59:59 so that it counts
        // in full.
        const QDate last = quarters.last().end->date().addDays(-1);
        clickDay(last);
        clickInRoute("确定");
        QTRY_COMPARE(reports_.size(), 3);
        QCOMPARE(reports_.last(), (Range{day.startOfDay(), QDateTime(last, QTime(23, 59, 59))}));
    }

    void menuPlacementAndOutsidePress() {
        auto *combo = makeCombo({});
        clickButton(combo->menuButton());
        QWidget *card = combo->menu()->card();
        QVERIFY(card);
        QTRY_COMPARE(combo->menu()->cardRect().width(), 300);
        // The card hangs 10 below the combo, flush with its left edge. With the combo at (20, 20)
        // and 40 high that is (20, 70) in window coordinates.
        const QPoint corner = host_->win->mapFromGlobal(combo->mapToGlobal(QPoint(0, combo->height() + 10)));
        QCOMPARE(combo->menu()->cardRect().topLeft(), corner);
        QStringList entries;
        for (auto *b : card->findChildren<ExIconButton *>())
            entries << qobject_cast<SuperRichText *>(b->textWidget())->text();
        QCOMPARE(entries, DateScopeCombo::menuEntries());
        QCOMPARE(entries.last(), QString("时间段"));
        // Far outside the card, which is 300 wide and starts near the left edge. Such a press
        // closes the menu and changes neither mode nor range.
        drive::click(host_->win.get(), Qt::LeftButton, {}, QPoint(900, 700));
        QTRY_VERIFY(!combo->menu()->isShown());
        QVERIFY(reports_.isEmpty());
        QCOMPARE(combo->mode(), TimeScopeType::scope);
    }

    // A one-period strip cannot hold "last month": the pick changes nothing.
    void shortStripIgnoresAPresetItCannotHold() {
        // With a count of 1 the previous month would have index 1 - 2 = -1, so the pick is
        // ignored, while the current month gets index 0 and reports.
        auto *combo = makeCombo({.count = 1});
        const QDateTime start = combo->start();
        pickInMenu(combo, "上月");
        QCOMPARE(combo->mode(), TimeScopeType::scope);
        QCOMPARE(combo->start(), start);
        QVERIFY(reports_.isEmpty());
        pickInMenu(combo, "本月");
        QCOMPARE(combo->strip().size(), 1);
        QCOMPARE(combo->selectedIndex(), 0);
        QCOMPARE(reports_.size(), 1);
    }

    void parentRangeIsTakenSilently() {
        auto *combo = makeCombo({.begin = QDate(2025, 1, 1).startOfDay(), .end = QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59))});
        // A missing end leaves the present end as it is. The boxes follow the new start, but no
        // report goes back to the parent that set it.
        combo->setRange(QDate(2025, 2, 1).startOfDay(), std::nullopt);
        QCOMPARE(combo->start(), QDate(2025, 2, 1).startOfDay());
        QCOMPARE(combo->end(), QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59)));
        QCOMPARE(combo->dateBoxes()->beginSelector()->date(), std::optional<QDateTime>(QDate(2025, 2, 1).startOfDay()));
        QVERIFY(reports_.isEmpty());
    }

    void modesAndAlignment() {
        // For all time there is neither a pair of date boxes nor a strip.
        auto *all = makeCombo({.timeType = TimeScopeType::all});
        QVERIFY(!all->dateBoxes() && !all->stripArea());
        // Aligned to the left, the combo comes without its menu button.
        auto *left = makeCombo({.alignment = Qt::AlignLeft | Qt::AlignVCenter});
        QVERIFY(!left->menuButton());
    }
};

class TestDateScopePageSelector : public QObject {
    Q_OBJECT

    std::unique_ptr<HostWindow> host_;
    // Must outlive the selectors, which get it as a plain pointer.
    std::unique_ptr<PageController> pages_;
    QList<Report> reports_;

    // Replaces the controller and callback in the arguments, so a test sets only what it is about.
    // The controller is read at this moment: a test that wants another one has to swap pages_
    // first.
    DateScopePageSelector *makeSelector(DateScopePageSelectorArgs args) {
        args.pageController = pages_.get();
        args.onChanged = [this](const QList<DatePeriod> &l, int i, TimeScopeType m) { reports_ << Report{l, i, m}; };
        auto *s = new DateScopePageSelector(std::move(args), host_->win.get());
        // As wide as the host window set in init(), on which the test of the button's position
        // relies.
        s->setGeometry(0, 0, 400, 40);
        s->show();
        return s;
    }
    void openSheet(DateScopePageSelector *s) {
        clickButton(s->menuButton());
        QVERIFY(s->sheet());
        QVERIFY(ModalRoute::top());
    }

private Q_SLOTS:
    void init() {
        host_ = std::make_unique<HostWindow>();
        host_->win->resize(400, 800);
        pages_ = std::make_unique<PageController>();
        pages_->setPage(0.0); // a page view is attached
        reports_.clear();
    }
    void cleanup() {
        // The window goes first because its selectors still point at the controller; the other
        // order would leave them with a dangling pointer.
        host_.reset();
        pages_.reset();
    }

    void startsOnTheCallersLastEntry() {
        auto list = std::make_shared<QList<DatePeriod>>(expectedStrip("本月", 6));
        auto *s = makeSelector({.timeType = TimeScopeType::section, .list = list});
        // Six entries, so the start is index 5; without a list the selector begins at 0 with the
        // text for all time.
        QCOMPARE(s->selectedIndex(), 5);
        QVERIFY(qobject_cast<ScrollPageBar *>(s->content()));
        auto *empty = makeSelector({});
        QCOMPARE(empty->selectedIndex(), 0);
        QCOMPARE(qobject_cast<SuperRichText *>(qobject_cast<ExIconButton *>(empty->content())->textWidget())->text(),
                 QString("全部时间"));
    }

    void presetJumpsThePagesAndFillsTheCallersList() {
        auto list = std::make_shared<QList<DatePeriod>>();
        auto *s = makeSelector({.count = 6, .list = list});
        openSheet(s);
        // Presets two by two, newest last.
        QCOMPARE(DateScopePageSelector::sheetPresets().first(), QString("去年"));
        QCOMPARE(DateScopePageSelector::sheetPresets().last(), QString("今天"));
        // Picking a preset closes the sheet, fills the caller's list, moves the page controller
        // and reports. The index is 6 - 2 = 4 in the report and in the controller alike.
        clickInRoute("上周");
        QTRY_VERIFY(!ModalRoute::top());
        QTRY_COMPARE(reports_.size(), 1);
        const QList<DatePeriod> weeks = expectedStrip("上周", 6);
        QCOMPARE(*list, weeks); // filled in place
        QCOMPARE(reports_[0].list, weeks);
        QCOMPARE(reports_[0].index, 4);
        QCOMPARE(reports_[0].mode, TimeScopeType::section);
        QCOMPARE(pages_->page(), std::optional<double>(4));
        QCOMPARE(s->start(), weeks[4].start);

        // The same preset again on the same page: nothing to report.
        openSheet(s);
        clickInRoute("上周");
        QTRY_VERIFY(!ModalRoute::top());
        // Leaves time for a second report that must not come, since the count is already 1 and the
        // next check would pass at once.
        QTest::qWait(20);
        QTRY_COMPARE(reports_.size(), 1);
        // After a swipe it jumps back and reports.
        pages_->setPage(2.0);
        openSheet(s);
        clickInRoute("上周");
        QTRY_COMPARE(reports_.size(), 2);
        QCOMPARE(pages_->page(), std::optional<double>(4));
    }

    void stripTapReportsOnce() {
        auto *s = makeSelector({.count = 6});
        openSheet(s);
        clickInRoute("本月");
        QTRY_COMPARE(reports_.size(), 1);
        auto *bar = qobject_cast<ScrollPageBar *>(s->content());
        QVERIFY(bar);
        // The three visible labels end with the current page: tap the first.
        drive::click(bar, Qt::LeftButton, {}, QPoint(5, bar->height() / 2));
        // Checked without waiting: the tap reports directly and only once, although it also moves
        // the page.
        QCOMPARE(reports_.size(), 2);
        QCOMPARE(reports_[1].index, int(*pages_->page()));
        QVERIFY(reports_[1].index < 5);
        QCOMPARE(reports_[1].mode, TimeScopeType::section);
    }

    void pickedRangeEndsAtItsLastSecond() {
        auto list = std::make_shared<QList<DatePeriod>>();
        auto *s = makeSelector({.count = 4, .list = list});
        openSheet(s);
        auto *range = ModalRoute::top()->findChild<DateRangeSelector *>("sheetRange");
        QVERIFY(range);
        QCOMPARE(range->begin(), s->start());
        drive::click(range->button(), Qt::LeftButton);
        // Six days, both ends included and all in the past. They may lie in two months, which
        // clickDay() handles by stepping the calendar before each click.
        const QDate a = Clock::today().addDays(-6), b = Clock::today().addDays(-1);
        clickDay(a);
        clickDay(b);
        clickInRoute("保存");
        QTRY_COMPARE(reports_.size(), 1);
        QTRY_VERIFY(!ModalRoute::top()); // the range picker and the sheet
        const Report &r = reports_[0];
        QCOMPARE(r.index, 0);
        QCOMPARE(r.mode, TimeScopeType::scope);
        // The report keeps the length given as count: the picked range is entry 0 and the other
        // entries are empty periods.
        QCOMPARE(r.list.size(), 4);
        // Like the presets' periods, a picked range ends at 23:59:59 of its last day.
        QCOMPARE(r.list[0], (DatePeriod{"", a.startOfDay(), QDateTime(b, QTime(23, 59, 59))}));
        QCOMPARE(r.list[3], DatePeriod{});
        // The range goes into a separate list, so the list shared with the caller is not touched
        // by it, unlike with a preset.
        QVERIFY(list->isEmpty()); // a list of its own now
        auto *text = qobject_cast<ExIconButton *>(s->content());
        QCOMPARE(qobject_cast<SuperRichText *>(text->textWidget())->text(),
                 a.toString("yy-MM-dd") + " ~ " + b.toString("yy-MM-dd"));
    }

    void clearedRangeKeepsTheSheetOpen() {
        auto *s = makeSelector({.begin = QDate(2025, 3, 1).startOfDay(), .end = QDate(2025, 3, 9).startOfDay(),
                                .timeType = TimeScopeType::scope});
        openSheet(s);
        auto *range = ModalRoute::top()->findChild<DateRangeSelector *>("sheetRange");
        // Clearing empties both ends but is no final choice: the sheet stays open and nothing is
        // reported.
        clickButton(range->clearButton());
        QVERIFY(ModalRoute::top());
        QVERIFY(!s->start() && !s->end());
        QVERIFY(reports_.isEmpty());
    }

    void allTimeAfterAPreset() {
        auto list = std::make_shared<QList<DatePeriod>>();
        auto *s = makeSelector({.count = 3, .list = list});
        openSheet(s);
        clickInRoute("本月");
        QTRY_COMPARE(reports_.size(), 1);
        openSheet(s);
        clickInRoute("全部时间");
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(reports_.size(), 2);
        QCOMPARE(reports_[1].mode, TimeScopeType::all);
        QCOMPARE(reports_[1].index, 0);
        // All time is reported as three empty periods at index 0, so the list keeps its length
        // whatever the mode.
        QCOMPARE(reports_[1].list, (QList<DatePeriod>(3)));
        QCOMPARE(*list, expectedStrip("本月", 3)); // the caller's list is left as it was
        // The same preset as before all-time is a new choice, not a repeat.
        openSheet(s);
        // A repeated preset is silent only while it is still the choice in force; all time came in
        // between, so this one reports again.
        clickInRoute("本月");
        QTRY_COMPARE(reports_.size(), 3);
        QCOMPARE(reports_[2].mode, TimeScopeType::section);
        QCOMPARE(s->mode(), TimeScopeType::section);
    }

    void withoutAPageViewTheStripIsThePresetText() {
        // Swapped before the selector is built, as makeSelector() hands over the pointer held at
        // that time.
        pages_ = std::make_unique<PageController>(); // never attached
        auto *s = makeSelector({.alignment = Qt::AlignRight | Qt::AlignVCenter});
        // In a selector 400 wide, an x above 300 puts the button in the last quarter.
        QVERIFY(s->menuButton()->x() > 300); // the button stands at the right
        openSheet(s);
        clickInRoute("今年");
        QTRY_COMPARE(reports_.size(), 1);
        // With no page to follow, the content is a plain text with the preset's name in place of
        // the ScrollPageBar.
        QCOMPARE(qobject_cast<SuperRichText *>(s->content())->text(), QString("今年"));
    }
};

KELVO_TEST_CLASS(TestDateScopeCombo);
KELVO_TEST_CLASS(TestDateScopePageSelector);
#include "tst_date_scope_selectors.moc"
