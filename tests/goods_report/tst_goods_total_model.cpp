/*
 * Calls the goods totals model directly, without a window, and checks both sides of the service:
 * the query items it receives and the figures it answers. Every test signs in to its own sandbox,
 * so request logs and posted bills do not mix. The query tests fill the model's filter, make a
 * call and compare the recorded items in order. The figure tests add up the book lines by
 * themselves and hold the sums against the rows, fetching page after page where a result may
 * exceed one. The lists read their period from the model's filter, whereas details and histories
 * take it as arguments.
 */
#include "goods_report_fixture.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "json/number_text.h"

using namespace goodsrep;

namespace {

// Sets every field the full query test expects. The amount bounds are reversed, 10 to 2, to show
// that they go out untouched, and the partner carries a name and phone of which just the id may be
// sent.
GoodsReportDrawerData fullDrawer() {
    GoodsReportDrawerData d;
    d.minQty = QStringLiteral("1");
    d.maxQty = QStringLiteral("900");
    d.minTotal = QStringLiteral("10");
    d.maxTotal = QStringLiteral("2");
    d.attrList = {3, 7};
    d.startTime = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    d.endTime = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59));
    d.tp = Json{{"id", 2}, {"name", "杭州四季青服饰批发部"}, {"tel", "0571"}};
    d.whse = Json{{"id", 1}, {"name", "总仓"}};
    d.owner = Json{{"id", 5}, {"name", "李小梅"}};
    return d;
}

// Read from the clock once at program start, so the requests and the sums over the books use the
// same two days.
const Period kYear{Clock::today().addDays(-365), Clock::today()};

QString day(const QDate &d) { return d.toString(Qt::ISODate); }

} // namespace

// The goods totals calls as the service receives them, and the sandbox's
// answers checked against the posted lines of the books.
class TestGoodsTotalModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    TestSandbox &sb() { return *sb_; }

    // Every row of a period's list, page by page.
    template <class Data, class Row>
    QList<Row> allRows(GoodsTotalModel &m, bool purchase, int pageSize = 200) {
        // Stops at the first page shorter than pageSize. With 400 rows and a size of 200 a third,
        // empty page ends the loop. A failed page returns an empty list rather than part of the
        // rows, so callers check for a minimum number.
        QList<Row> rows;
        for (int page = 1;; ++page) {
            std::optional<Data> data;
            // The call is chosen by the row type at compile time, because the two calls return
            // different types and just one of them fits data. The purchase argument plays no part
            // in it.
            if constexpr (std::is_same_v<Data, GoodsSaleListData>)
                data = QCoro::waitFor(m.getGoodsSaleList(page, pageSize));
            else
                data = QCoro::waitFor(m.getGoodsPurchaseList(page, pageSize, QString()));
            Q_UNUSED(purchase);
            if (!data)
                return {};
            rows += data->ls;
            if (data->ls.size() < pageSize)
                return rows;
        }
    }

private Q_SLOTS:
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        // The calls need a signed-in session, and the sandbox is new for every test.
        nettest::signIn(*sb_);
    }
    void cleanup() { sb_.reset(); }

    void listQueries_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("fresh sales") << false << false << "" << QStringList{"page=1", "page_size=50", "desc=qty"};
        // An empty sort is still sent as a key with no value.
        QTest::newRow("fresh purchases") << true << false << "" << QStringList{"page=1", "page_size=50", "desc="};
        QTest::newRow("search after the sort") << false << false << "T恤"
                                               << QStringList{"page=1", "page_size=50", "desc=qty", "q=T恤"};
        // The items are compared as an ordered list, so this order is part of the check. Attribute
        // ids are joined by a comma, and the period is cut to plain dates.
        const QStringList filter{"min_qty=1",     "max_qty=900",   "min_total=10",           "max_total=2",
                                 "attr_list=3,7", "start_time=2026-03-01", "end_time=2026-03-31", "tp_id=2",
                                 "whse_id=1",     "owner_id=5"};
        // The search text belongs between the sort and the filter.
        QTest::newRow("the whole filter in order")
            << true << true << "AB" << (QStringList{"page=1", "page_size=50", "desc=", "q=AB"} + filter);
    }
    void listQueries() {
        QFETCH(bool, purchase);
        QFETCH(bool, filled);
        QFETCH(QString, q);
        QFETCH(QStringList, items);
        // The answers are ignored in this test; what counts is the one request recorded for the
        // path.
        GoodsTotalModel m;
        if (filled)
            m.drawerData = fullDrawer();
        if (purchase)
            QCoro::waitFor(m.getGoodsPurchaseList(1, 50, q));
        else
            QCoro::waitFor(m.getGoodsSaleList(1, 50, q));
        const auto sent = requestsOf(sb(), purchase ? kPurList : kSaleList);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(itemsOf(sent.first()), items);
    }

    // The same option flips the direction; another starts descending.
    void chooseSortTurnsAndFlips() {
        GoodsTotalModel m;
        // Option 1 is the amount and 0 the quantity. One model goes through all the steps, as the
        // flip depends on the option chosen before.
        const QList<std::pair<int, QString>> steps{{1, "desc=total"}, {1, "asc=total"}, {0, "desc=qty"}};
        for (const auto &[option, item] : steps) {
            m.chooseSort(option);
            QCoro::waitFor(m.getGoodsSaleList(1, 50));
            // The sort is the third item, after page and page size. A shorter list would give an
            // empty text and fail the comparison instead of reading past the end.
            QCOMPARE(itemsOf(requestsOf(sb(), kSaleList).last()).value(2), item);
        }
    }

    // Info and lines send the period as full date-times, and nothing without one.
    void infoAndHistoryQueries() {
        GoodsTotalModel m;
        // These calls keep the time of day down to milliseconds, unlike the lists, which send the
        // date alone.
        const QDateTime from(QDate(2026, 3, 1), QTime(0, 0)), to(QDate(2026, 3, 31), QTime(23, 59, 59));
        QCoro::waitFor(m.getGoodsSaleInfo({.goodsId = 7, .startTime = from, .endTime = to}));
        QCoro::waitFor(m.getGoodsPurchaseInfo({.goodsId = 7}));
        QCoro::waitFor(m.getGoodsSaleHistory({.goodsId = 7, .page = 2, .pageSize = 50, .startTime = from, .endTime = to}));
        QCoro::waitFor(m.getGoodsPurchaseHistory({.goodsId = 7, .page = 1, .pageSize = 50}));
        QCOMPARE(itemsOf(requestsOf(sb(), kSaleInfo).last()),
                 (QStringList{"goods_id=7", "start_time=2026-03-01 00:00:00.000", "end_time=2026-03-31 23:59:59.000"}));
        QCOMPARE(itemsOf(requestsOf(sb(), kPurInfo).last()), QStringList{"goods_id=7"});
        // In the history calls the paging comes before the goods id.
        QCOMPARE(itemsOf(requestsOf(sb(), kSaleHistory).last()),
                 (QStringList{"page=2", "page_size=50", "goods_id=7", "start_time=2026-03-01 00:00:00.000",
                              "end_time=2026-03-31 23:59:59.000"}));
        QCOMPARE(itemsOf(requestsOf(sb(), kPurHistory).last()), (QStringList{"page=1", "page_size=50", "goods_id=7"}));
    }

    // Over a year every page's 金额 adds up to the posted lines less returns,
    // and each row's 笔数 is the bills that hold the goods.
    void listAgreesWithTheBooks_data() {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("sales") << false;
        QTest::newRow("purchases") << true;
    }
    void listAgreesWithTheBooks() {
        QFETCH(bool, purchase);
        GoodsTotalModel m;
        m.drawerData.startTime = QDateTime(kYear.first, QTime(0, 0));
        m.drawerData.endTime = QDateTime(kYear.last, QTime(23, 59, 59));
        // Sales are type 4 with returns 5, purchases 1 with returns 2.
        const int type = purchase ? 1 : 4, back = purchase ? 2 : 5;
        const LineSums all = sumLines(sb(), kYear, type, back);
        // A set of bill ids for each goods: three lines of goods 7 on one bill count as one bill,
        // and a return bill counts like any other.
        QHash<int, QSet<int>> billsOf;
        for (const SandboxBooks::Line &l : world(sb()).books().lines())
            if (l.alive && (l.typeId == type || l.typeId == back) && kYear.holds(l.day()))
                billsOf[l.goodsId].insert(l.billId);
        double total = 0, qty = 0;
        int rows = 0;
        // A row without a count gives -1, which no set size can equal. The row is added to the
        // sums before the comparison, so a wrong count does not distort the totals below.
        const auto check = [&](const auto &row) {
            ++rows;
            total += row.total.value_or(0);
            qty += row.qty.value_or(0);
            QCOMPARE(row.count.value_or(-1), int(billsOf.value(row.id.value_or(0)).size()));
        };
        if (purchase)
            for (const auto &row : allRows<GoodsPurListData, GoodsPurListDataLs>(m, true))
                check(row);
        else
            for (const auto &row : allRows<GoodsSaleListData, GoodsSaleListDataL>(m, false))
                check(row);
        QVERIFY(rows > 10);
        // Every goods with a line in the period has one row. This also catches a failed page, for
        // which allRows() gives no rows.
        QCOMPARE(rows, int(billsOf.size()));
        // Amounts are rounded row by row, so the tolerance grows with their number: 60 rows allow
        // less than 0.60. Quantities get a small fixed one.
        QVERIFY2(std::abs(total - all.amount) < 0.01 * rows, qPrintable(QString("%1 vs %2").arg(total).arg(all.amount)));
        QVERIFY(std::abs(qty - all.qty) < 1e-3);
    }

    // A row's detail: 销售总额 − 退货金额 is its 金额, and so are its lines over all pages.
    void detailAddsUpToTheRow() {
        GoodsTotalModel m;
        m.drawerData.startTime = QDateTime(kYear.first, QTime(0, 0));
        m.drawerData.endTime = QDateTime(kYear.last, QTime(23, 59, 59));
        // On a new model the first choice of an option sorts descending.
        m.chooseSort(1); // the largest amount first
        const auto list = QCoro::waitFor(m.getGoodsSaleList(1, 5));
        QVERIFY(list && !list->ls.isEmpty());
        const GoodsSaleListDataL row = list->ls.first();
        const int id = row.id.value_or(0);
        // The period has to be handed over again, since this call does not take it from the
        // filter; with another period the sums could not match the row.
        const auto info = QCoro::waitFor(
            m.getGoodsSaleInfo({.goodsId = id, .startTime = m.drawerData.startTime, .endTime = m.drawerData.endTime}));
        QVERIFY(info);
        // The default of -1 makes a row without a total fail rather than pass as zero.
        QCOMPARE(info->saleTotal.value_or(0) - info->backTotal.value_or(0), row.total.value_or(-1));
        QVERIFY(std::abs(info->saleQty.value_or(0) - info->backQty.value_or(0) - row.qty.value_or(0)) < 1e-6);
        // The price is the average over the sales before returns: 300 for 4 pieces gives 75.
        QVERIFY(std::abs(info->price.value_or(0) - info->saleTotal.value_or(0) / info->saleQty.value_or(1)) < 1e-4);
        double skuTotal = 0;
        // The parts already have returns taken off, as they add up to the row's net amount. An
        // empty entry counts as zero.
        for (const auto &sku : info->detail.value_or(QList<Opt<GoodsSaleInfoDataDetail>>()))
            skuTotal += sku ? sku->total.value_or(0) : 0;
        QVERIFY(std::abs(skuTotal - row.total.value_or(0)) < 0.05);
        double total = 0, profit = 0;
        int bills = 0;
        // Dates are compared as text, which works with the year in front. "9999" sorts after any
        // date of the books, so the first line passes.
        QString newest = QStringLiteral("9999");
        for (int page = 1;; ++page) {
            const auto lines = QCoro::waitFor(m.getGoodsSaleHistory(
                {.goodsId = id, .page = page, .pageSize = 50, .startTime = m.drawerData.startTime, .endTime = m.drawerData.endTime}));
            for (const GoodsSaleHistoryData &l : lines) {
                total += *l.total;
                profit += *l.profit;
                QVERIFY(*l.date <= newest); // newest first
                newest = *l.date;
                // Returns come with negative quantity and amounts, which is why the plain sums
                // above already give the net figures.
                if (*l.typeId == 5)
                    QVERIFY(*l.qty < 0 && *l.total <= 0);
            }
            bills += int(lines.size());
            if (lines.size() < 50)
                break;
        }
        // The history has one line per bill, so the number of lines over all pages equals the
        // row's count.
        QCOMPARE(bills, row.count.value_or(-1));
        QVERIFY(std::abs(total - row.total.value_or(0)) < 0.01 * bills);
        QVERIFY(std::abs(profit - row.profit.value_or(0)) < 0.01 * bills);
    }

    // Today's row of a goods grows by exactly a sale posted now.
    void aPostedSaleRaisesToday() {
        GoodsTotalModel m;
        m.drawerData.startTime = QDateTime(Clock::today(), QTime(0, 0));
        m.drawerData.endTime = QDateTime(Clock::today(), QTime(23, 59, 59));
        // The search by this goods' code keeps the list short enough for one page.
        const Json &g = world(sb()).goods().all().back();
        const QString code = QString::fromStdString(g.at("code").get<std::string>());
        // The code may match other goods too, so the row is picked by id. Goods with no sale today
        // have no row and give zeros: 0 and 0 before the post would become 246.5 and 1 after it.
        const auto rowOf = [&]() -> std::pair<double, int> {
            const auto data = QCoro::waitFor(m.getGoodsSaleList(1, 50, code));
            if (data)
                for (const auto &r : data->ls)
                    if (r.id == g.at("id").get<int>())
                        return {r.total.value_or(0), r.count.value_or(0)};
            return {0, 0};
        };
        const auto before = rowOf();
        const int spec = g.at("default_spec_id").get<int>();
        // Goods without sizes or colours use 0 for the missing id.
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        // The same amount stands at bill, goods and item level and must agree: 2 pieces at 123.25
        // make 246.5.
        Json body{{"type_id", 4}, {"status", 1}, {"date", day(Clock::today()).toStdString()}, {"tp_id", 2},
                  {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 246.5}, {"cash_money", 246.5},
                  {"total", 246.5}, {"qty", 2.0},
                  {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 2.0}, {"total", 246.5},
                                          {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                      {"color_id", colour}, {"qty", 2.0},
                                                                      {"price", 123.25}, {"unit_rate", 1.0}}})}}})}};
        FetchArgs post{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        QVERIFY(QCoro::waitFor(DioUtils::instance().fetch<>(std::move(post))).ok());
        const auto after = rowOf();
        // The differences are checked, so sales already posted today do not matter.
        QCOMPARE(after.first - before.first, 246.5);
        QCOMPARE(after.second - before.second, 1);
    }

    // Each narrowing keeps only the rows it names.
    void filtersNarrowTheRows_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("amount from") << "min_total";
        QTest::newRow("quantity to") << "max_qty";
        QTest::newRow("attribute values") << "attr_list";
        QTest::newRow("search by code") << "q";
        QTest::newRow("warehouse") << "whse_id";
    }
    void filtersNarrowTheRows() {
        QFETCH(QString, what);
        GoodsTotalModel m;
        m.drawerData.startTime = QDateTime(kYear.first, QTime(0, 0));
        m.drawerData.endTime = QDateTime(kYear.last, QTime(23, 59, 59));
        // The full list is read before any narrowing is set and serves as the base for the
        // expected rows.
        const QList<GoodsSaleListDataL> every = allRows<GoodsSaleListData, GoodsSaleListDataL>(m, false);
        QVERIFY(every.size() > 10);
        // A row from the middle gives a threshold that really occurs. With a total of 120.5 the
        // rows at 120.5 and above stay.
        const GoodsSaleListDataL mid = every[every.size() / 2];
        QString q;
        std::function<bool(const GoodsSaleListDataL &)> keeps;
        if (what == "min_total") {
            // The threshold as typed: every digit, so the row that equals it stays.
            m.drawerData.minTotal = kelvo::realQText(mid.total.value_or(0));
            keeps = [&](const GoodsSaleListDataL &r) { return r.total.value_or(0) >= mid.total.value_or(0); };
        } else if (what == "max_qty") {
            m.drawerData.maxQty = kelvo::realQText(mid.qty.value_or(0));
            keeps = [&](const GoodsSaleListDataL &r) { return r.qty.value_or(0) <= mid.qty.value_or(0); };
        } else if (what == "attr_list") {
            // Two values of different types: a goods carrying either is kept.
            QSet<int> carrying;
            // The ids are stored as comma-joined text. They are split and compared as whole
            // numbers, so 3010 is not taken for 301.
            for (const Json &g : world(sb()).goods().all())
                for (const QString &p : QString::fromStdString(g.value("attr_list", std::string())).split(u','))
                    if (p.toInt() == 301 || p.toInt() == 312)
                        carrying.insert(g.value("id", 0));
            QVERIFY(!carrying.isEmpty());
            m.drawerData.attrList = {301, 312};
            // The set is captured by value because it ends with this block, while keeps is called
            // after it.
            keeps = [carrying](const GoodsSaleListDataL &r) { return carrying.contains(r.id.value_or(0)); };
        } else if (what == "q") {
            // The search text travels as an argument of the call, not in the filter.
            q = mid.code.value_or(QString());
            keeps = [q](const GoodsSaleListDataL &r) { return r.code.value_or(QString()).contains(q); };
        } else {
            // Goods sold from several warehouses keep a row with a smaller amount, so filtering
            // the full list can't give the expected rows. The grand total is compared instead:
            // sales of 100 and 30 with a return of 20 make 110. The test ends here for this case.
            m.drawerData.whse = Json{{"id", 2}};
            const LineSums s = [&] {
                LineSums out;
                for (const SandboxBooks::Line &l : world(sb()).books().lines())
                    if (l.alive && (l.typeId == 4 || l.typeId == 5) && kYear.holds(l.day()) && l.whseId == 2)
                        out.amount += (l.typeId == 5 ? -1 : 1) * l.amount;
                return out;
            }();
            const auto data = QCoro::waitFor(m.getGoodsSaleList(1, 50));
            QVERIFY(data);
            QVERIFY(std::abs(data->total.value_or(0) - s.amount) < 0.01 * every.size());
            return;
        }
        // Keeps the order of the full list, so the comparison also shows that narrowing does not
        // reorder the rows.
        QList<int> want;
        for (const auto &r : every)
            if (keeps(r))
                want << r.id.value_or(0);
        // A copy takes along the filter set above and the sort.
        auto narrowed = m;
        QList<int> got;
        for (int page = 1;; ++page) {
            const auto data = QCoro::waitFor(narrowed.getGoodsSaleList(page, 200, q));
            QVERIFY(data);
            for (const auto &r : data->ls)
                got << r.id.value_or(0);
            if (data->ls.size() < 200)
                break;
        }
        QVERIFY(!got.isEmpty());
        if (what != "q") // the code may be found inside a name or barcode too
            QCOMPARE(got, want);
        else
            QVERIFY(got.contains(mid.id.value_or(0)));
    }

    // A refused list or info gives none and the toast; a line without a required key empties its page.
    void failures() {
        ToastRecorder toasts;
        // The presenter points at a local object, so it has to be taken off again before this
        // function ends.
        Toast::setPresenter(&toasts);
        GoodsTotalModel m;
        // The refusal must name the bad field, which shows that the text was sent as typed and
        // turned down by the service.
        m.drawerData.minQty = QStringLiteral("abc");
        QVERIFY(!QCoro::waitFor(m.getGoodsSaleList(1, 50)));
        QVERIFY(toasts.texts().join(u'|').contains(QStringLiteral("min_qty")));
        QVERIFY(!QCoro::waitFor(m.getGoodsSaleInfo({.goodsId = 999999})));
        const Json line{{"date", "2026-03-01"}, {"id", 5}, {"profit", 1.0}, {"qty", 1.0}, {"total", 2.0},
                        {"tp_name", "x"}, {"type_id", 4}}; // no tp_id
        // The reply itself succeeds; it is the missing key in its one line that leaves the result
        // empty.
        sb().server().answerNext("GET", kSaleHistory, SandboxReply::ok(Json::array({line})));
        QVERIFY(QCoro::waitFor(m.getGoodsSaleHistory({.goodsId = 5, .page = 1, .pageSize = 50})).isEmpty());
        Toast::setPresenter(nullptr);
    }
};

KELVO_TEST_CLASS(TestGoodsTotalModel);
#include "tst_goods_total_model.moc"
