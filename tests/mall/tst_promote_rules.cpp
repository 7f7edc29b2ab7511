// The promotion scope and schedule rows on a limited-time and a reduction
// scheme, driven through the window against the garment shop.
#include "editors/editor_helpers.h"
#include "staff/staff_fixture.h"

#include "entity/base/id_list_entity.h"
#include "entity/mall/limit_info_entity.h"
#include "entity/mall/reach_info_entity.h"
#include "model/price_level_model.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "sandbox_mall.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/clock_range_picker.h"
#include "widgets/editor/date_selector.h"
#include "widgets/list/data_list_sheet.h"

#include <cmath>
#include <numbers>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;

// A signed-in window holding the rows of one scheme's record.
struct RulesHost : custscreen::Host {
    // Whichever record is used, the rules write straight into it: the tests read `limit` or
    // `reach` after a choice or a writeForSave() without copying anything back. The other record
    // takes no part.
    LimitInfoData limit;
    ReachInfoData reach;
    PromoteRules *rules = nullptr;
    PromoteRuleRows *rows = nullptr;
    QWidget *panel = nullptr;

    // The scheme kind picks both the record and the rows. A limited-time scheme is built without
    // the customer row, a reduction without the daily window and the repeat, so customers() needs
    // `isReach` true while window() and repeat() need it false.
    explicit RulesHost(bool isReach = false) {
        main.win->resize(1280, 800);
        panel = new gallery::Screen(main.win.get());
        panel->setGeometry(20, 60, 460, 560);
        if (isReach) {
            rules = new PromoteRules(reach, panel);
            rows = new PromoteRuleRows(rules, {.window = false, .repeat = false}, panel);
        } else {
            rules = new PromoteRules(limit, panel);
            rows = new PromoteRuleRows(rules, {.customers = false}, panel);
        }
        rows->setGeometry(panel->rect());
        panel->show();
        // A new scheme starts on fixed days, and the request log is emptied last, so requests
        // found later come from what the test does and not from signing in or building the rows.
        rules->startNew(QDate(2026, 12, 1), QDate(2026, 12, 31));
        sb.server().clearRequests();
    }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QString shown(ClickSelectItem *row) const { return row->item()->valueText()->text(); }
    // Opens a choice row's sheet and presses item `index`.
    void choose(ClickSelectItem *row, int index) {
        // The sheet opens on a later turn of the event loop, so the entry is looked up again and
        // again until it exists on the top route. A QVERIFY that fails here leaves only this
        // helper: the test is marked failed, but the caller runs on to its next line.
        drive::click(row->item()->valueArea());
        QWidget *entry = nullptr;
        QVERIFY(waitFor([&] {
            return ModalRoute::top() && (entry = ModalRoute::top()->findChild<QWidget *>(QString("listSheetEntry%1").arg(index)));
        }));
        drive::press(entry);
        QTest::qWait(30);
    }
};

QString text(const Opt<QString> &v) { return v.value_or(QStringLiteral("<none>")); }

// Drags a handle of the open dial to a time.
void dragHandle(ClockRangeDial *dial, bool isEnd, QTime to) {
    // The handle is found where it stands now, so a second drag works after the first has moved
    // things. The target lies on the circle at angleOf(to). Since y grows downwards in a widget,
    // angles run clockwise on the screen: 00:00 at π/2 is straight below the centre and 06:00 at π
    // is to its left.
    const QPointF from = dial->handleCenter(isEnd);
    const double a = ClockRangeDial::angleOf(to);
    const QPointF c(dial->width() / 2.0, dial->height() / 2.0);
    const QPoint target = (c + QPointF(std::cos(a), std::sin(a)) * dial->radius()).toPoint();
    QTest::mousePress(dial, Qt::LeftButton, {}, from.toPoint());
    // The move is built by hand so that it carries the left button as held, as a drag does. The
    // release follows at the same point, so the press, the move and the release make one complete
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(target), dial->mapToGlobal(QPointF(target)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dial, &move);
    QTest::mouseRelease(dial, Qt::LeftButton, {}, target);
}

// The clock picker on top once it opens. Gone, it is waited for a while
// (`ms`), which gives the row's chooser its turn to resume.
ClockRangePicker *openPicker(int ms = kelvo::test::kPatienceMs) {
    ClockRangePicker *p = nullptr;
    waitFor([&] { return ModalRoute::top() && (p = ModalRoute::top()->findChild<ClockRangePicker *>()); }, ms);
    return p;
}

// Picks in the sheet on top; the chooser resumes on a later turn.
bool pickInSheet(const QList<int> &cells, bool confirm = true) {
    // The result is taken before the wait and tells whether the picking itself worked. The pause
    // comes after it, so callers can compare the row's text at once.
    const bool done = stafftest::chooseInSheet(cells, confirm);
    QTest::qWait(60);
    return done;
}

// Every text shown under a widget.
QString visibleTexts(QWidget *w) {
    QStringList out;
    // A text counts when nothing between it and `w` hides it, even if `w` itself is not on the
    // screen. The joined string serves as the failure message in dates(), to show what the rows
    // held instead.
    for (auto *t : w->findChildren<SuperRichText *>())
        if (t->isVisibleTo(w))
            out << t->text();
    return out.join(u'|');
}

// Null when no goods page is on top. The tests use it both to fetch the page and to wait until it
// has closed.
PromoteGoodsPage *goodsPage() { return stafftest::topPage<PromoteGoodsPage>(); }

} // namespace

// Qt Test runs the private slots one by one, and a slot with a `_data` partner once per row.
// dialLabels() works on a bare dial; the other tests build their own RulesHost, so no record or
// window is carried from one to the next.
class TestPromoteRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, also after a failed one, so the dark look from shots()
    // does not carry over to the next test.
    void cleanup() { custscreen::useLook(false); }

    // Scope 1 → 0 → 1: the list is kept in memory, sent only while it is used,
    // and a goods page closed without "保存" leaves it as it was.
    void goodsScope() {
        RulesHost h;
        const auto row = [&] { return h.rows->goodsRow(); };
        QCOMPARE(h.shown(row()), QStringLiteral("全部货品"));
        // The list is put in directly, without a request, so that the page has two goods to show
        // when it opens.
        h.rules->goodsList = {2051, 2052};

        h.choose(row(), 1);
        PromoteGoodsPage *page = goodsPage();
        QVERIFY(page);
        QCOMPARE(page->titleText(), QStringLiteral("添加参与的货品"));
        QCOMPARE(page->goodsIdList(), (QList<int>{2051, 2052}));
        QCOMPARE(*h.limit.selectGoodsType, 1); // stored before the page opened
        // Saved without a change: the caption counts the two goods the page was opened with.
        drive::press(page->saveButton());
        QVERIFY(waitFor([&] { return !goodsPage(); }));
        QCOMPARE(h.shown(row()), QStringLiteral("添加参与货品，已选2款"));

        h.choose(row(), 0);
        QCOMPARE(h.shown(row()), QStringLiteral("全部货品"));
        QVERIFY(!goodsPage());
        QVERIFY(h.rules->writeForSave());
        QCOMPARE(*h.limit.selectGoodsType, 0);
        // The scope decides what is sent, not the list. With scope 0 goodsToSend() is empty
        // although both ids are still held, which the next choice proves by offering them again.
        QCOMPARE(h.rules->goodsToSend(), QList<int>{});

        // Goods taking part and goods left out share one list. Going from scope 1 over 0 to 2
        // changes the page's title and the row's caption, but not the ids.
        h.choose(row(), 2);
        page = goodsPage();
        QVERIFY(page);
        QCOMPARE(page->titleText(), QStringLiteral("添加不参与的货品"));
        QCOMPARE(page->goodsIdList(), (QList<int>{2051, 2052})); // offered again
        // a row removed, then the window closed without saving: the list stays
        QVERIFY(waitFor([&] { return page->dataList.size() == 2; }));
        QWidget *remove = nullptr;
        // The button has to be visible as well as present before it is pressed, because the page
        // builds its rows after it has opened.
        QVERIFY(waitFor([&] { return (remove = page->findChild<QWidget *>("goodsRemove")) && remove->isVisible(); }));
        drive::press(remove);
        // The removal touches the page's own list. The page holds one id now, while the row and
        // goodsToSend() still give two after the page is closed without a result.
        QCOMPARE(page->goodsIdList().size(), 1);
        ModalRoute::closeOwn(page);
        QVERIFY(waitFor([&] { return !goodsPage(); }));
        QCOMPARE(h.shown(row()), QStringLiteral("添加不参与货品，已选2款"));
        QCOMPARE(h.rules->goodsToSend(), (QList<int>{2051, 2052}));
    }

    // The stored goods are asked for only for a stored scheme that lists goods.
    void goodsListLoad_data() {
        QTest::addColumn<bool>("isReach");
        QTest::addColumn<int>("id"); // 0: a new scheme
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("asked");
        QTest::newRow("limited-time listing goods") << false << 4 << 1 << true;
        QTest::newRow("limited-time leaving goods out") << false << 2 << 2 << true;
        QTest::newRow("reduction listing goods") << true << 2 << 1 << true;
        QTest::newRow("all goods") << false << 4 << 0 << false;
        QTest::newRow("new scheme") << false << 0 << 1 << false;
    }
    void goodsListLoad() {
        QFETCH(bool, isReach);
        QFETCH(int, id);
        QFETCH(int, scope);
        RulesHost h(isReach);
        const Kind kind = isReach ? Kind::reach : Kind::limit;
        if (id) {
            // one goods the firm no longer has is not answered
            QList<int> stored = h.mall().schemeGoods(kind, id);
            h.mall().setSchemeGoods(kind, id, stored + QList<int>{987654});
        }
        // References to the same two fields of either record let one test body serve both kinds.
        // With id 0 the record's id is left unset, and that is what makes the scheme a new one.
        Opt<qint64> &recordId = isReach ? h.reach.id : h.limit.id;
        Opt<qint64> &recordScope = isReach ? h.reach.selectGoodsType : h.limit.selectGoodsType;
        if (id)
            recordId = id;
        recordScope = scope;
        // The fields were changed directly in the record, so load() has to read them again before
        // the goods are asked for.
        h.rules->load();
        const QString path = isReach ? QStringLiteral("mall/reach/id_list") : QStringLiteral("mall/limit/id_list");
        // Blocks until the coroutine has ended, so the request log is complete when it is counted.
        // For the rows that ask for nothing this makes a count of 0 meaningful.
        QCoro::waitFor(h.rules->loadGoods(path));
        const auto sent = custtest::sent(h.sb, "GET", path);
        QFETCH(bool, asked);
        QCOMPARE(sent.size(), asked ? 1 : 0);
        if (!asked) {
            QVERIFY(h.rules->goodsList.isEmpty());
            return;
        }
        QCOMPARE(custtest::queryOf(sent.first()), (custtest::Query{{"id", QString::number(id)}}));
        // The made-up id was appended last, so cutting off the last entry gives the expected
        // answer: a stored list [a, b] becomes [a, b, 987654], and [a, b] is left to compare with.
        const QList<int> expected = h.mall().schemeGoods(kind, id).mid(0, h.mall().schemeGoods(kind, id).size() - 1);
        // Guards the comparison below, since two empty lists would be equal and prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(h.rules->goodsList, expected);
        QCOMPARE(h.shown(h.rows->goodsRow()),
                 QStringLiteral("%1，已选%2款").arg(scope == 1 ? "添加参与货品" : "添加不参与货品").arg(expected.size()));
    }

    // The id-list paths over HTTP: an unknown scheme is refused; the points programme's list.
    void idListRoutes() {
        // The host supplies the server and the toasts here. The requests go out directly and do
        // not pass through the rules or the rows.
        RulesHost h;
        // The unknown id stands in the middle, so the answer has to drop it and still keep the
        // order of the two others: {2051, 987654, 2053} comes back as {2051, 2053}.
        h.mall().setPointsGoods({2051, 987654, 2053});
        FetchArgs points{.url = QStringLiteral("mall/points/id_list")};
        const auto p = QCoro::waitFor(DioUtils::instance().fetch<IdListEntity>(std::move(points)));
        // A missing payload is compared as an empty list, so a failed request shows up as a
        // difference instead of an access to an empty value.
        QCOMPARE(p.payload().value_or(QList<int>{}), (QList<int>{2051, 2053}));
        FetchArgs unknown{.url = QStringLiteral("mall/coupon/id_list"), .getParam = QueryParams{{QStringLiteral("id"), 404}}};
        const auto u = QCoro::waitFor(DioUtils::instance().fetch<IdListEntity>(std::move(unknown)));
        QVERIFY(!u.ok());
        QVERIFY(h.toasted("活动不存在"));
        FetchArgs coupon{.url = QStringLiteral("mall/coupon/id_list"), .getParam = QueryParams{{QStringLiteral("id"), 4}}};
        const auto c = QCoro::waitFor(DioUtils::instance().fetch<IdListEntity>(std::move(coupon)));
        QCOMPARE(c.payload().value_or(QList<int>{}), h.mall().schemeGoods(Kind::coupon, 4));
    }

    // The daily window picked on the clock: how it shows and what is sent.
    void window_data() {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end"); // dragged to; midnight is the day's end
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // Both handles end at midnight, on the same spot of the dial. As a start it reads 00:00,
        // as an end 23:59, which the row shows as "不限" and the record stores as 23:59:59.
        QTest::newRow("the whole day") << QTime(0, 0) << QTime(0, 0) << "不限" << "00:00:00|23:59:59";
        QTest::newRow("office hours") << QTime(9, 30) << QTime(18, 0) << "09:30 至 18:00" << "09:30:00|18:00:00";
        QTest::newRow("evening") << QTime(18, 5) << QTime(22, 55) << "18:05 至 22:55" << "18:05:00|22:55:00";
    }
    void window() {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        RulesHost h;
        const auto row = [&] { return h.rows->windowRow(); };
        QCOMPARE(h.shown(row()), QStringLiteral("不限"));
        h.choose(row(), 1);
        ClockRangePicker *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->rangeText(), QStringLiteral("09:00 至 18:00")); // all day starts from office hours
        // The start is dragged first and the end second. In the whole-day row the end handle is
        // dropped where the start already stands, and the picker still has to keep the two apart.
        dragHandle(picker->dial(), false, start);
        dragHandle(picker->dial(), true, end);
        drive::press(picker->confirmButton());
        // While the picker is up openPicker() returns it at once and the outer wait tries again.
        // Once it is gone the inner call looks for five seconds before it returns null, so each
        // closing takes at least that long.
        QVERIFY(waitFor([] { return !openPicker(5000); }));
        QTEST(h.shown(row()), "shown");
        // The record's times are read after this call, which brings the picked window into the
        // form that is sent, with seconds.
        QVERIFY(h.rules->writeForSave());
        QTEST(text(h.limit.dayBeginTime) + "|" + text(h.limit.dayEndTime), "sent");

        // dismissed by a press beside it: nothing changes; "不限" keeps the times for the next pick
        const QString before = h.shown(row());
        h.choose(row(), 1);
        picker = openPicker();
        QVERIFY(picker);
        // The point lies in the route's top left corner, outside the picker, so the press
        // dismisses it without a result.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(waitFor([] { return !openPicker(5000); }));
        QCOMPARE(h.shown(row()), before);
        // In the whole-day row the text is "不限" already, so switching there and back would show
        // nothing new.
        if (before != QLatin1String("不限")) {
            h.choose(row(), 0);
            QCOMPARE(h.shown(row()), QStringLiteral("不限"));
            h.choose(row(), 1);
            picker = openPicker();
            QVERIFY(picker);
            // What is expected does not depend on the data row: for the evening window, too, the
            // picker opens at 09:00 至 18:00 after "不限", and not at 18:05 至 22:55.
            QCOMPARE(picker->rangeText(), QStringLiteral("09:00 至 18:00"));
            ModalRoute::closeOwn(picker);
        }
    }

    // A loaded window: times without seconds; 00:00–23:59 is all day.
    void loadedWindow_data() {
        // An empty string stands for a field the record does not have; the test turns it into an
        // unset one before loading.
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all day") << "00:00:00" << "23:59:59" << "不限";
        QTest::newRow("none stored") << "" << "" << "不限";
        // The seconds are cut off and not rounded: 22:00:30 is shown as 22:00.
        QTest::newRow("a window") << "10:00:00" << "22:00:30" << "10:00 至 22:00";
        // A begin that cannot be read counts as 00:00 and does not spoil the end, which is read
        // although it has no seconds.
        QTest::newRow("unreadable") << "ten" << "22:00" << "00:00 至 22:00";
    }
    void loadedWindow() {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        RulesHost h;
        h.limit.dayBeginTime = begin.isEmpty() ? Opt<QString>() : Opt<QString>(begin);
        h.limit.dayEndTime = end.isEmpty() ? Opt<QString>() : Opt<QString>(end);
        h.rules->load();
        QTEST(h.shown(h.rows->windowRow()), "shown");
    }

    // Picked days go at the start and the end of the day; stored days outside
    // the picker's stay shown, the picker opening within its days.
    void dates() {
        RulesHost h;
        drive::click(h.rows->dateSelector()->button());
        QVERIFY(openCalendar());
        clickDay(QDate(2026, 3, 1));
        clickDay(QDate(2026, 3, 3));
        clickInRoute("保存");
        // The picked range reaches the rules on a later turn, after the calendar has closed. The
        // row's text has its own wait below.
        QVERIFY(waitFor([&] { return h.rules->firstDay == QDate(2026, 3, 1); }));
        QVERIFY2(waitFor([&] { return drive::shows(h.rows, "2026-03-01  至  2026-03-03"); }, kelvo::test::kPatienceMs), qPrintable(visibleTexts(h.rows)));
        // Adds the times of day: the first second of the first day and the last second of the
        // last, so that both picked days count in full.
        QVERIFY(h.rules->writeForSave());
        QCOMPARE(text(h.limit.beginDate), QStringLiteral("2026-03-01 00:00:00"));
        QCOMPARE(text(h.limit.endDate), QStringLiteral("2026-03-03 23:59:59"));

        h.limit.beginDate = QStringLiteral("1999-05-01 00:00:00");
        h.limit.endDate = QStringLiteral("2031-01-01 23:59:59");
        h.rules->load();
        // Loading shortens the record's own field to the bare day. writeForSave() puts the time
        // back, which is why the end of this test expects 00:00:00 and 23:59:59 again.
        QCOMPARE(text(h.limit.beginDate), QStringLiteral("1999-05-01"));
        QVERIFY2(waitFor([&] { return drive::shows(h.rows, "1999-05-01  至  2031-01-01"); }, kelvo::test::kPatienceMs), qPrintable(visibleTexts(h.rows)));
        drive::click(h.rows->dateSelector()->button());
        QVERIFY(openCalendar());
        const auto initial = h.rows->dateSelector()->initialRange();
        QVERIFY(initial);
        // The two ends are limited separately. 1999-05-01 is moved up to the picker's first day
        // and 2031-01-01 back to its last, while the row goes on showing the stored days.
        QCOMPARE(initial->start, DateRangeSelector::kFirstDate);
        QCOMPARE(initial->end, DateRangeSelector::lastDate());
        // Leaving the calendar by Escape must not take over the limited range: the save that
        // follows still writes the stored days of 1999 and 2031.
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QVERIFY(waitFor([] { return !openCalendar(); }));
        QVERIFY(h.rules->writeForSave());
        QCOMPARE(text(h.limit.beginDate), QStringLiteral("1999-05-01 00:00:00"));
        QCOMPARE(text(h.limit.endDate), QStringLiteral("2031-01-01 23:59:59"));
    }

    // Weekly and monthly days come from a sheet in ascending order; without a
    // day picked the repeat stays as it was.
    void repeat() {
        RulesHost h;
        const auto row = [&] { return h.rows->repeatRow(); };
        QCOMPARE(h.shown(row()), QStringLiteral("每天"));
        h.choose(row(), 1);
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        // The labels tell the sheets apart: "星期7" belongs to the weekly one, "15日" to the monthly
        // one further down.
        QVERIFY(drive::shows(ModalRoute::top(), "星期7"));
        QVERIFY(pickInSheet({4, 1})); // 星期5, then 星期2
        QCOMPARE(h.shown(row()), QStringLiteral("每周2,5"));
        QCOMPARE(text(h.limit.repeatDays), QStringLiteral("2,5"));

        // The choice of monthly takes effect once its days are confirmed. A dismissed sheet leaves
        // both the type and the days of the weekly repeat.
        h.choose(row(), 2); // monthly, dismissed
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        QVERIFY(drive::shows(ModalRoute::top(), "15日"));
        QVERIFY(pickInSheet({}, false));
        QCOMPARE(h.shown(row()), QStringLiteral("每周2,5"));

        h.choose(row(), 1); // weekly again: nothing ticked, confirmed with none
        QVERIFY(pickInSheet({}));
        QCOMPARE(h.shown(row()), QStringLiteral("每周2,5"));

        h.choose(row(), 2);
        // Cells count from 0, so 14, 0 and 2 are the days 15, 1 and 3. They are sorted as numbers
        // and give 1,3,15; sorted as text, 15 would come before 3.
        QVERIFY(pickInSheet({14, 0, 2}));
        QCOMPARE(h.shown(row()), QStringLiteral("每月1,3,15"));

        h.choose(row(), 0);
        QCOMPARE(h.shown(row()), QStringLiteral("每天"));
        QCOMPARE(text(h.limit.repeatType), QStringLiteral("每天"));
        QCOMPARE(text(h.limit.repeatDays), QString());
    }

    // Customers by price level: a dismissed picker keeps them, a choice of none is everybody.
    void customers() {
        RulesHost h(true);
        // The levels have to be in Firm before the sheet opens, and the test reads the same list
        // below to work out what to expect.
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        QList<PriceLevelData> offered;
        // Levels of type "P" are not offered. They are skipped here in the same way, so that
        // position i in `offered` matches cell i of the sheet.
        for (const auto &l : Firm::priceLevelList)
            if (l.type.get() != QLatin1String("P"))
                offered << l;
        QVERIFY(offered.size() >= 2);
        const auto row = [&] { return h.rows->customerRow(); };
        QCOMPARE(h.shown(row()), QStringLiteral("全部客户"));

        h.choose(row(), 1);
        QVERIFY(pickInSheet({0, 1}));
        // The record joins the ids with a bare comma, while the row joins the names with a comma
        // and two spaces.
        const QString ids = QString::number(offered[0].id.get()) + "," + QString::number(offered[1].id.get());
        const QString names = offered[0].name.get() + ",  " + offered[1].name.get();
        QCOMPARE(text(h.reach.tpList), ids);
        QCOMPARE(h.shown(row()), names);

        h.choose(row(), 1);
        QVERIFY(pickInSheet({}, false));
        QCOMPARE(text(h.reach.tpList), ids);
        QCOMPARE(h.shown(row()), names);

        h.choose(row(), 0);
        // The record's list is emptied at once, but `levels` keeps both picks in memory, so the
        // sheet opens with them ticked the next time.
        QCOMPARE(text(h.reach.tpList), QString());
        QCOMPARE(h.shown(row()), QStringLiteral("全部客户"));
        QCOMPARE(h.rules->levels.size(), 2); // offered again

        h.choose(row(), 1);
        QVERIFY(pickInSheet({0, 1})); // both ticked before: both off
        QCOMPARE(text(h.reach.tpList), QString());
        QCOMPARE(h.shown(row()), QStringLiteral("全部客户"));

        // loaded: "-" and unknown ids are no level
        h.reach.tpList = QString::number(offered[1].id.get()) + ",-,98765";
        // Of the three entries one is a known level, so the row shows that name alone.
        h.rules->load();
        QCOMPARE(h.shown(row()), offered[1].name.get());
    }

    // 999 goods are sent, 1,000 are refused (while the list is used).
    void goodsCount_data() {
        // The same 1,000 goods are refused under scope 1 and scope 2 but saved under scope 0,
        // where the list is not sent.
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("saves");
        QTest::newRow("999 listed") << 1 << 999 << true;
        QTest::newRow("1000 listed") << 1 << 1000 << false;
        QTest::newRow("1000 left out") << 2 << 1000 << false;
        QTest::newRow("1000 unused") << 0 << 1000 << true;
    }
    void goodsCount() {
        QFETCH(int, scope);
        QFETCH(int, count);
        RulesHost h;
        h.limit.selectGoodsType = scope;
        for (int i = 0; i < count; ++i)
            h.rules->goodsList << 1 + i;
        QFETCH(bool, saves);
        // A refusal shows itself twice, in the return value and in the toast. The toast must also
        // stay away when the record is saved.
        QCOMPARE(h.rules->writeForSave(), saves);
        QCOMPARE(h.toasted("货品不能超过999个"), !saves);
    }

    // Name and status rows write the record.
    void nameAndStatus() {
        RulesHost h;
        QCOMPARE(h.rows->statusBar()->statusText(), QStringLiteral("启用"));
        drive::press(h.rows->statusBar()->switchView());
        // Switch and name go into the record as they are used; neither check in this test needs
        // writeForSave().
        QVERIFY(waitFor([&] { return h.limit.status == Opt<qint64>(0); }));
        QCOMPARE(h.rows->statusBar()->statusText(), QStringLiteral("停用"));
        h.rows->nameEditor()->field()->setFocus();
        drive::typeText(h.rows->nameEditor()->field(), "年末清仓");
        QCOMPARE(text(h.limit.name), QStringLiteral("年末清仓"));
    }

    // The dial's labels, each at i × π/4 + π/2: midnight at the bottom, noon at the top.
    void dialLabels() {
        ClockRangeDial dial({QTime(9, 0), QTime(18, 0)});
        dial.resize(300, 300);
        QCOMPARE(ClockRangeDial::labels().size(), 8);
        QCOMPARE(ClockRangeDial::labels().first(), QStringLiteral("晚上 12点 "));
        QCOMPARE(ClockRangeDial::labels().at(4), QStringLiteral("中午 12点"));
        const QPointF c(150, 150);
        const double r = dial.radius();
        // y grows downwards, so "below the centre" is the larger y. The labels sit outside the
        // circle, hence the comparison with c ± r, and one pixel is allowed sideways for rounding.
        QVERIFY(dial.labelCenter(0).y() > c.y() + r && std::abs(dial.labelCenter(0).x() - c.x()) < 1);
        QVERIFY(dial.labelCenter(4).y() < c.y() - r);
        QVERIFY(dial.labelCenter(2).x() < c.x() - r); // 上午 6点 on the left
        QVERIFY(dial.labelCenter(6).x() > c.x() + r);
        QVERIFY(dial.labelCenter(1).x() < c.x() && dial.labelCenter(1).y() > c.y()); // 凌晨 3点 lower left
        // Label i stands for the hour 3 × i, and the sum is folded into one turn. For i = 6, at
        // 18:00, 6 × π/4 + π/2 = 2π becomes 0, which is the right-hand side.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(ClockRangeDial::angleOf(QTime(3 * i, 0)), std::fmod(i * std::numbers::pi / 4 + std::numbers::pi / 2, 2 * std::numbers::pi));
        // Midnight has a single angle, so the flag decides its meaning: as an end it is the last
        // minute of the day, as a start the first.
        QCOMPARE(ClockRangeDial::timeAt(ClockRangeDial::angleOf(QTime(0, 0)), true), QTime(23, 59));
        QCOMPARE(ClockRangeDial::timeAt(ClockRangeDial::angleOf(QTime(0, 0)), false), QTime(0, 0));
        // An angle does not give back every minute: 13:37 returns as 13:35. The times in
        // window_data() are multiples of five for this reason.
        QCOMPARE(ClockRangeDial::timeAt(ClockRangeDial::angleOf(QTime(13, 37)), false), QTime(13, 35));
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        RulesHost h;
        h.rules->goodsList = {1, 2, 3};
        h.limit.selectGoodsType = 1;
        h.limit.repeatType = QStringLiteral("每周");
        h.limit.repeatDays = QStringLiteral("1,3,5");
        // The record was filled by hand, so the rows show it after this call. The caption needs
        // the number of goods and not the goods themselves, so made-up ids are enough.
        h.rules->load();
        custscreen::shot(h.panel, "rules_" + look, gallery::dir("promote"));
        h.choose(h.rows->windowRow(), 1);
        QVERIFY(openPicker());
        custscreen::shot(h.panel, "clock_picker_" + look, gallery::dir("promote"));
        // Closes the picker while the host still stands, so the chooser waiting for it can end.
        ModalRoute::closeOwn(openPicker());
    }
};

KELVO_TEST_CLASS(TestPromoteRules);
#include "tst_promote_rules.moc"
