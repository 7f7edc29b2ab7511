/*
 * Checks the report centre's bill totals and overall totals against sums worked out directly from
 * the sandbox's stored bills, books and money moves. Before each test a new sandbox is made, a
 * firm is signed in and the day range is read from the clock; the test then queries through the
 * client and compares with a small tolerance. The helpers at the top supply the expected side and
 * can also post a discounted bill, so that a test can measure how today's figures move. Such a
 * test has to read its starting figures before it posts.
 */
#include "home/home_fixture.h"
#include "clock/clock.h"
#include "model/report_model.h"
#include "report_centre_fixture.h"
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_money.h"
#include "support/test_registry.h"

#include <cmath>

using namespace reportc;

namespace {

using Docs = QList<Json>;

// An absent key, a null or a string counts as 0.0, so sums can run over bills and lines that lack
// a figure. Json's own value() would throw on a null here.
double num(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The bills of a type the store holds in a period, of the statuses given.
Docs billsOf(TestSandbox &sb, int typeId, QDate from, QDate to, QList<int> statuses = {1, 2}) {
    // The default statuses leave out status 0, the drafts, which is what the reports do when no
    // status is asked for.
    Docs out;
    for (const Json &b : SandboxBills::of(sb.server()).stored()) {
        // Ten characters are the ISO day, so a date with a time of day still falls on its day. A
        // missing or unreadable date gives an invalid QDate, which sorts before any real day and
        // so drops the bill.
        const QDate day = QDate::fromString(QString::fromStdString(b.value("date", std::string())).left(10), Qt::ISODate);
        // Both ends of the period count. A bill without a status reads as -1 and matches none of
        // the lists used here.
        if (b.value("type_id", 0) == typeId && statuses.contains(b.value("status", -1)) && day >= from && day <= to)
            out << b;
    }
    return out;
}

// Base units of a bill's goods lines.
double baseQty(const Json &bill) {
    double q = 0;
    // A line of 2 with a unit_rate of 12 adds 24 base units. A line without unit_rate adds its qty
    // as it stands, since num() alone would give 0 and lose the line.
    for (const Json &row : bill.value("rows", Json::array()))
        for (const Json &d : row.value("details", Json::array()))
            q += num(d, "qty") * (d.contains("unit_rate") ? num(d, "unit_rate") : 1.0);
    return q;
}

// For a discounted bill, total is the amount before the discount, cart the amount after it and
// round the discount itself: 321.5, 300 and 21.5 in the posted sale below.
struct Sums {
    double qty = 0, total = 0, cart = 0, profit = 0, round = 0;
};
// A figure a row doesn't carry counts as 0, and no rows give all zeros. That lets a test take a
// "before" sum on a day that has no row yet.
Sums sumOf(const QList<ReportBillTotalData> &rows) {
    Sums s;
    for (const auto &r : rows) {
        s.qty += r.qty.value_or(0);
        s.total += r.total.value_or(0);
        s.cart += r.cartTotal.value_or(0);
        s.profit += r.profit.value_or(0);
        s.round += r.sumRound.value_or(0);
    }
    return s;
}

// Two figures one cent apart pass even with floating-point noise on top; two cents apart fail.
bool near(double a, double b) { return std::abs(a - b) < 0.011; }

// A posted bill of one piece sent by the signed-in client, its total less a
// discount: a sale to 四季青 or a purchase from 新塘制衣厂.
bool postDiscountedBill(SandboxServer &server, int typeId, double total, double finalTotal) {
    SandboxWorld &w = SandboxWorld::of(server);
    // Takes the last goods of the world, so the world must hold at least one. Goods without sizes
    // or colours are sent with id 0 for them.
    const Json &g = w.goods().all().back();
    const int spec = g.at("default_spec_id").get<int>();
    const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
    const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
    // The discount isn't sent as a field of its own: the goods line and total keep the full amount
    // while final_total and cash_money carry the reduced one. With 321.5 and 300 the reports
    // should show 21.5 as discount. The bill is dated today, so only queries that include today
    // see it.
    Json body{{"type_id", typeId}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
              {"tp_id", typeId == 1 ? 301 : 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", finalTotal},
              {"cash_money", finalTotal}, {"total", total}, {"qty", 1.0},
              {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", total},
                                      {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                  {"color_id", colour}, {"qty", 1.0}, {"total", total},
                                                                  {"price", total}, {"unit_rate", 1.0}}})}}})}};
    // Goes through the client's own request path and waits for the reply, so a query made after
    // this returns true already finds the bill. Callers must check the result, or a refused bill
    // would look like a wrong report.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
}
bool postDiscountedSale(SandboxServer &server, double total, double finalTotal) {
    return postDiscountedBill(server, 4, total, finalTotal);
}

QDateTime dayStart(QDate d) { return QDateTime(d, QTime(0, 0)); }
// Periods run from dayStart of the first day to this last whole second of the last day, so today's
// bills are inside a query that ends today.
QDateTime dayEnd(QDate d) { return QDateTime(d, QTime(23, 59, 59)); }

} // namespace

// The report centre's two routes answered from the world's books, over HTTP.
class TestReportCentreSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    TestSandbox &sb() { return *sb_; }
    // Set once in init, so the expected sums and the queries of one test use the same days.
    QDate today_, yearAgo_;

    // Every page of a bill totals query.
    QList<ReportBillTotalData> allPages(BillTotalArgs args) {
        // args is a copy, so the caller's page number stays as it was. A page shorter than
        // pageSize is the last one. When the rows fill their pages exactly, one more request is
        // made and its empty page ends the loop: 100 rows at 50 a page take three calls.
        QList<ReportBillTotalData> out;
        for (args.page = 1;; ++args.page) {
            const auto rows = QCoro::waitFor(ReportModel::billTotal(args));
            out << rows;
            if (rows.size() < args.pageSize)
                return out;
        }
    }
    // Both end days count, so this spans 366 days. No grouping and no status are set; a test adds
    // the grouping it needs to its own copy.
    BillTotalArgs saleYear() const {
        return {.typeId = 4, .startTime = dayStart(yearAgo_), .endTime = dayEnd(today_)};
    }

private Q_SLOTS:
    // Runs before each test and each data row. If the sign-in check fails, Qt Test skips the test
    // itself, so the tests can rely on a signed-in client.
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb_ = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb_));
        today_ = Clock::today();
        yearAgo_ = today_.addDays(-365);
    }
    void cleanup() { sb_.reset(); }

    // A year of sales with no dimension is one row of the store's sums; by day or by
    // goods, every page together gives the same.
    void aYearAgreesWithTheStore_data() {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<bool>("byGoods");
        QTest::newRow("no dimension") << false << false;
        QTest::newRow("by date") << true << false;
        QTest::newRow("by goods") << false << true;
    }
    void aYearAgreesWithTheStore() {
        QFETCH(bool, byDate);
        QFETCH(bool, byGoods);
        Sums want;
        // The expected side uses the raw bills and not any report code, so a mistake in the
        // report's grouping or paging can't cancel itself out.
        for (const Json &b : billsOf(sb(), 4, yearAgo_, today_)) {
            want.qty += baseQty(b);
            want.total += num(b, "total");
            want.cart += num(b, "final_total");
        }
        // Guards against a store without sales, where zero would agree with zero and the
        // comparisons would prove nothing.
        QVERIFY(want.total > 1000);
        BillTotalArgs args = saleYear();
        args.grouping.grpDate = byDate;
        args.grouping.grpGoods = byGoods;
        const QList<ReportBillTotalData> rows = allPages(args);
        // No grouping must fold everything into one row. The lower bound on the grouped cases
        // fails a query whose grouping flag is ignored, which the sums alone wouldn't notice.
        if (!byDate && !byGoods)
            QCOMPARE(rows.size(), 1);
        else
            QVERIFY(rows.size() > 50);
        const Sums got = sumOf(rows);
        QVERIFY2(near(got.qty, want.qty), qPrintable(QString("%1 %2").arg(got.qty).arg(want.qty)));
        QVERIFY2(near(got.total, want.total), qPrintable(QString("%1 %2").arg(got.total, 0, 'f', 4).arg(want.total, 0, 'f', 4)));
        QVERIFY2(near(got.cart, want.cart), qPrintable(QString("%1 %2").arg(got.cart).arg(want.cart)));
        // The days are ISO text, so comparing them as strings compares them as dates. The
        // comparison is strict and therefore also fails if both rows lack a date.
        if (byDate) // newest first, named by day
            QVERIFY(rows.first().date.value_or("") > rows.last().date.value_or(""));
        if (byGoods)
            QVERIFY(!rows.first().goodsName.value_or("").isEmpty());
    }

    // The first page tells the sums of every group's figures and the number
    // of groups: what every page together holds, and the store's sales.
    void firstPageTellsTheWhole_data() {
        QTest::addColumn<bool>("overall");
        QTest::addColumn<bool>("byGoods");
        QTest::newRow("bill totals by day") << false << false;
        QTest::newRow("bill totals by day and goods") << false << true;
        QTest::newRow("overall by day") << true << false;
        QTest::newRow("overall by day and goods") << true << true;
    }
    void firstPageTellsTheWhole() {
        QFETCH(bool, overall);
        QFETCH(bool, byGoods);
        const QDate from = today_.addDays(-90);
        // Three sources are set side by side: told is what the first page says of the whole,
        // summed is what the rows of every page add up to, and the stored bills are brought in at
        // the end.
        QHash<QString, double> summed;
        qsizetype groups = 0;
        QHash<QString, double> told;
        std::optional<qint64> count;
        // Adds up each numeric field under its own key, so the check needn't know the row's
        // layout. Whole numbers under an "_id" key are left out, as an id such as goods_id 7 is no
        // amount, while a qty that happens to be whole is still added.
        const auto add = [&summed](const Json &row) {
            for (const auto &[key, value] : row.items())
                if (value.is_number_float() || (value.is_number() && key.find("_id") == std::string::npos))
                    summed[QString::fromStdString(key)] += value.get<double>();
        };
        if (overall) {
            OverallTotalArgs args{.startTime = dayStart(from), .endTime = dayEnd(today_), .showPur = true, .showSale = true};
            args.grouping = {.grpDate = true, .grpGoods = byGoods};
            const auto first = QCoro::waitFor(ReportModel::overallTotalPage(args));
            told = first.sums;
            count = first.count;
            // Pages by hand with the same stopping rule as allPages, which takes bill totals only.
            for (args.page = 1;; ++args.page) {
                const auto rows = QCoro::waitFor(ReportModel::overallTotal(args));
                for (const auto &r : rows)
                    add(r.toJson());
                groups += rows.size();
                if (rows.size() < args.pageSize)
                    break;
            }
        } else {
            BillTotalArgs args{.typeId = 4, .startTime = dayStart(from), .endTime = dayEnd(today_)};
            args.grouping = {.grpDate = true, .grpGoods = byGoods};
            const auto first = QCoro::waitFor(ReportModel::billTotalPage(args));
            told = first.sums;
            count = first.count;
            const auto rows = allPages(args);
            for (const auto &r : rows)
                add(r.toJson());
            groups = rows.size();
        }
        // Enough groups must exist for the comparison to mean something; a reply folded into a few
        // rows fails here.
        QVERIFY(groups > (byGoods ? 50 : 30));
        // Compared as optionals, so a first page that gives no count at all fails too.
        QCOMPARE(count, std::optional<qint64>(groups));
        // The amount after discount goes by a different key in each report; both are compared with
        // the bills' final_total below.
        const QString sales = overall ? QStringLiteral("sale_total") : QStringLiteral("cart_total");
        // The two reports don't share all these keys, so one that no row carried is skipped. The
        // allowance grows with the groups because each row may be half a cent off: 60 groups allow
        // 0.011 + 0.30 = 0.311.
        for (const QString &key : {sales, QStringLiteral("qty"), QStringLiteral("sale_qty"), QStringLiteral("pur_total"),
                                   QStringLiteral("profit"), QStringLiteral("sale_profit")}) {
            if (!summed.contains(key))
                continue;
            // each row in cents, the whole summed before its rounding
            QVERIFY2(std::abs(told.value(key) - summed.value(key)) < 0.011 + 0.005 * groups,
                     qPrintable(QString("%1: %2 told, %3 summed").arg(key).arg(told.value(key)).arg(summed.value(key))));
        }
        // Here the tolerance is the narrow one, since the told sum is rounded once and not per
        // row. Without this step the report would only be compared with itself.
        double store = 0;
        for (const Json &b : billsOf(sb(), 4, from, today_))
            store += num(b, "final_total");
        QVERIFY2(near(told.value(sales), store), qPrintable(QString("%1 %2").arg(told.value(sales)).arg(store)));
    }

    // Profit is what the sales brought in less the cost the books give their lines.
    void profitIsAmountLessCost() {
        const QDate from = today_.addDays(-60);
        const SandboxBooks &books = SandboxBooks::of(sb().server());
        double want = 0;
        int skuLines = 0;
        for (int type : {4, 5})
            for (Json b : billsOf(sb(), type, from, today_)) {
                books.decorate(b, true);
                double cost = 0;
                for (const Json &row : b.value("rows", Json::array()))
                    for (const Json &d : row.value("details", Json::array())) {
                        cost += num(d, "cost_total");
                        ++skuLines;
                    }
                // A return takes profit away. A sale of 300 that cost 180 adds 120, a return of
                // 100 that cost 60 takes off 40, and 80 is expected.
                want += (type == 4 ? 1 : -1) * (num(b, "final_total") - cost);
            }
        BillTotalArgs sales{.typeId = 4, .startTime = dayStart(from), .endTime = dayEnd(today_)};
        BillTotalArgs returns = sales;
        returns.typeId = 5;
        // The report already gives the profit of returns with its minus sign, so the two sums are
        // added and not subtracted.
        const double got = sumOf(allPages(sales)).profit + sumOf(allPages(returns)).profit;
        // A bill shows each SKU's cost in cents while the report sums the exact
        // costs: half a cent a SKU line apart at most.
        QVERIFY2(std::abs(got - want) < 0.011 + 0.005 * skuLines,
                 qPrintable(QString("%1 %2 (%3 lines)").arg(got, 0, 'f', 4).arg(want, 0, 'f', 4).arg(skuLines)));
    }

    // A sale posted a moment ago moves today's row by its amount; its discount goes to 优惠.
    void aPostedSaleMovesToday() {
        BillTotalArgs args{.typeId = 4, .startTime = dayStart(today_), .endTime = dayEnd(today_)};
        args.grouping.grpDate = true;
        // Today may have no sales yet; the empty reply then sums to zeros and the differences
        // below still hold.
        const Sums before = sumOf(QCoro::waitFor(ReportModel::billTotal(args)));
        QVERIFY(postDiscountedSale(sb().server(), 321.5, 300));
        const QList<ReportBillTotalData> after = QCoro::waitFor(ReportModel::billTotal(args));
        // One day grouped by day must stay one row: the new sale joins today's row and doesn't
        // open a second.
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().date.value_or(""), today_.toString(Qt::ISODate));
        QVERIFY(near(sumOf(after).total - before.total, 321.5));
        QVERIFY(near(sumOf(after).cart - before.cart, 300));
        QVERIFY(near(sumOf(after).round - before.round, 21.5));
        QVERIFY(near(sumOf(after).qty - before.qty, 1));
    }

    // Drafts count only when 草稿 is asked for.
    void draftsOnlyWithTheirStatus() {
        BillTotalArgs args{.typeId = 4, .startTime = dayStart(yearAgo_), .endTime = dayEnd(today_)};
        const Sums posted = sumOf(QCoro::waitFor(ReportModel::billTotal(args)));
        // Status 0 is a real choice and not "unset": it switches the same query from posted bills
        // to drafts alone.
        args.filter.status = 0;
        const Sums drafts = sumOf(QCoro::waitFor(ReportModel::billTotal(args)));
        double want = 0;
        for (const Json &b : billsOf(sb(), 4, yearAgo_, today_, {0}))
            want += num(b, "final_total");
        // The world must hold drafts with an amount, or an empty answer would pass for a right
        // one.
        QVERIFY(want > 0);
        QVERIFY2(near(drafts.cart, want), qPrintable(QString("%1 %2").arg(drafts.cart).arg(want)));
        // The query without a status must give another figure, which shows that the filter changed
        // the answer.
        QVERIFY(!near(posted.cart, drafts.cart));
    }

    // Bad input is refused with its reason; nothing is answered.
    void badQueriesAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("bad start") << "start_time" << "2026-13-01 00:00:00.000";
        QTest::newRow("end before start") << "end_time" << "2000-01-01 00:00:00.000";
        QTest::newRow("status 7") << "status" << "7";
        QTest::newRow("settle 5") << "settle" << "5";
        QTest::newRow("source x") << "source" << "x";
        QTest::newRow("grp_date maybe") << "grp_date" << "maybe";
        QTest::newRow("attr_dict not JSON") << "attr_dict" << "{31:";
    }
    void badQueriesAreRefused() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        ToastRecorder toasts;
        // Starts from a query the other tests use with success and sets a single key, so a refusal
        // can be put down to that key.
        QueryParams q = ReportModel::billTotalQuery(saleYear());
        q.set(key, value);
        FetchArgs args{.url = kBill, .getParam = q, .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<ReportBillTotalEntity>(std::move(args)));
        QVERIFY(!reply.ok());
        // The reason must name the key at fault. For an end before its start that is end_time, the
        // one changed here.
        QVERIFY2(reply.failureText().contains(key), qPrintable(reply.failureText()));
    }

    // The overall totals carry the staff id and the three figures the bills give:
    // stock-check amounts and the discounts of purchases and sales.
    void overallCarriesTheMendedFigures() {
        OverallTotalArgs args{.startTime = dayStart(yearAgo_), .endTime = dayEnd(today_), .showAdjust = true,
                              .showCash = true, .showPur = true, .showSale = true};
        args.grouping.grpOwner = true;
        const QList<ReportOverallTotalData> rows = QCoro::waitFor(ReportModel::overallTotal(args));
        // With fewer than two staff rows, grouping by owner wouldn't be put to the test.
        QVERIFY(rows.size() >= 2);
        double sale = 0, adjust = 0, receipts = 0;
        for (const auto &r : rows) {
            QVERIFY(r.ownerId.value_or(0) > 0);
            QVERIFY(!r.ownerName.value_or("").isEmpty());
            sale += r.saleTotal.value_or(0);
            adjust += r.stockAdjustTotal.value_or(0);
            receipts += r.receiptTotal.value_or(0);
        }
        // Splitting by staff must lose nothing: the staff rows' sales together equal the year's
        // bill totals after discount.
        const Sums bills = sumOf(allPages(saleYear()));
        QVERIFY2(near(sale, bills.cart), qPrintable(QString("%1 %2").arg(sale).arg(bills.cart)));
        QVERIFY(adjust != 0);
        double moved = 0;
        // Receipts are checked against the money moves and not the bills, taking those whose
        // direction is above zero, within the same days.
        for (const SandboxMoneyMove &m : SandboxMoney::of(sb().server()).moves()) {
            const QDate day = QDate::fromString(m.date, Qt::ISODate);
            if (day >= yearAgo_ && day <= today_ && SandboxMoney::direction(m.typeId) > 0)
                moved += m.money;
        }
        QVERIFY2(near(receipts, moved), qPrintable(QString("%1 %2").arg(receipts).arg(moved)));

        // A discounted sale posted now shows in today's 销售优惠.
        args.grouping = {.grpDate = true};
        args.startTime = dayStart(today_);
        const auto before = QCoro::waitFor(ReportModel::overallTotal(args));
        QVERIFY(postDiscountedSale(sb().server(), 100.0, 90.0));
        const auto after = QCoro::waitFor(ReportModel::overallTotal(args));
        QCOMPARE(after.size(), 1);
        // Stands in for today's row when there was none before the sale; its absent figures read
        // as 0. It has to outlive the reference taken below.
        const ReportOverallTotalData none;
        const ReportOverallTotalData &was = before.isEmpty() ? none : before.first();
        // The sale of 100 paid with 90 moves the sales amount by 90 and the discount by 10.
        QVERIFY(near(after.first().saleTotal.value_or(0) - was.saleTotal.value_or(0), 90.0));
        QVERIFY(near(after.first().saleRoundTotal.value_or(0) - was.saleRoundTotal.value_or(0), 10.0));
    }

    // The money received is that of the bills the filter and the days take, with
    // or without the bill or day read by a group.
    void overallCashFollowsTheFilter_data() {
        QTest::addColumn<bool>("byPartner");
        QTest::addColumn<bool>("grpDate");
        QTest::addColumn<int>("days");
        QTest::newRow("a month, one row") << false << false << 30;
        QTest::newRow("a month by day") << false << true << 30;
        QTest::newRow("one partner's month") << true << false << 30;
        QTest::newRow("one partner's quarter by day") << true << true << 90;
    }
    void overallCashFollowsTheFilter() {
        QFETCH(bool, byPartner);
        QFETCH(bool, grpDate);
        QFETCH(int, days);
        const QDate from = today_.addDays(-days);
        const QMap<int, nlohmann::ordered_json> &bills = SandboxBills::of(sb().server()).stored();
        // Gives 0 for a move whose bill isn't in the store or has no numeric partner; 0 is then
        // passed over when a partner is chosen.
        const auto partnerOf = [&bills](int billId) {
            const auto it = bills.constFind(billId);
            if (it == bills.constEnd())
                return 0;
            const auto tp = it->find("tp_id");
            return tp != it->end() && tp->is_number() ? tp->get<int>() : 0;
        };
        const QList<SandboxMoneyMove> &moves = SandboxMoney::of(sb().server()).moves();
        // the partner of the most moves: one with money both in and out of the days
        QHash<int, int> counts;
        for (const SandboxMoneyMove &m : moves)
            counts[partnerOf(m.billId)] += 1;
        int partner = 0;
        // Keeps the partner with the highest count. On a tie the first one met stays, and QHash
        // has no fixed order, so nothing below may depend on which partner it is.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.key() != 0 && (partner == 0 || it.value() > counts.value(partner)))
                partner = it.key();
        QVERIFY(partner != 0);
        double moved = 0, movedOutside = 0;
        for (const SandboxMoneyMove &m : moves) {
            // Only money coming in counts, and in the partner cases only that of the chosen
            // partner's bills.
            if (SandboxMoney::direction(m.typeId) <= 0 || (byPartner && partnerOf(m.billId) != partner))
                continue;
            // The conditional picks which of the two sums the move is added to, so each remaining
            // move lands in exactly one.
            const QDate day = QDate::fromString(m.date, Qt::ISODate);
            (day >= from && day <= today_ ? moved : movedOutside) += m.money;
        }
        QVERIFY(moved > 0);
        // Money outside the days must exist, or a query that ignored its period would give the
        // same figure and pass.
        QVERIFY(movedOutside > 0);

        // One page is enough: the longest case groups 91 days at most, well under 500 rows.
        OverallTotalArgs args{.pageSize = 500, .startTime = dayStart(from), .endTime = dayEnd(today_), .showCash = true};
        args.grouping.grpDate = grpDate;
        if (byPartner) {
            TpData tp;
            tp.id = partner;
            args.filter.tp = tp;
        }
        const QList<ReportOverallTotalData> rows = QCoro::waitFor(ReportModel::overallTotal(args));
        QVERIFY(!rows.isEmpty());
        double receipts = 0;
        for (const auto &r : rows)
            receipts += r.receiptTotal.value_or(0);
        QVERIFY2(near(receipts, moved), qPrintable(QString("%1 %2").arg(receipts).arg(moved)));
    }

    // A discounted purchase or sale posted now moves today's amount by what
    // was paid and its own 优惠 column by the discount, and no other.
    void discountsOfToday_data() {
        QTest::addColumn<int>("typeId");
        QTest::newRow("进货优惠") << 1;
        QTest::newRow("销售优惠") << 4;
    }
    void discountsOfToday() {
        QFETCH(int, typeId);
        // Purchases and sales are both asked for in either case, so that the side not posted to
        // can be seen to stay still.
        OverallTotalArgs args{.startTime = dayStart(today_), .endTime = dayEnd(today_), .showPur = true, .showSale = true};
        args.grouping = {.grpDate = true};
        const auto before = QCoro::waitFor(ReportModel::overallTotal(args));
        QVERIFY(postDiscountedBill(sb().server(), typeId, 250.0, 238.0));
        const auto after = QCoro::waitFor(ReportModel::overallTotal(args));
        QCOMPARE(after.size(), 1);
        const ReportOverallTotalData none;
        const ReportOverallTotalData &was = before.isEmpty() ? none : before.first();
        const ReportOverallTotalData &now = after.first();
        const bool pur = typeId == 1;
        // The change of one figure, with an absent one read as 0, so a column that appears only
        // after the bill still gives its full amount.
        auto moved = [](const Opt<double> &a, const Opt<double> &b) { return a.value_or(0) - b.value_or(0); };
        // With 250 less 238 paid, a purchase moves purTotal by 238 and purRoundTotal by 12 while
        // both sale figures move by 0; a sale is the mirror image.
        QVERIFY(near(moved(now.purTotal, was.purTotal), pur ? 238.0 : 0.0));
        QVERIFY(near(moved(now.purRoundTotal, was.purRoundTotal), pur ? 12.0 : 0.0));
        QVERIFY(near(moved(now.saleTotal, was.saleTotal), pur ? 0.0 : 238.0));
        QVERIFY(near(moved(now.saleRoundTotal, was.saleRoundTotal), pur ? 0.0 : 12.0));
    }
};

KELVO_TEST_CLASS(TestReportCentreSandbox);
#include "tst_report_centre_sandbox.moc"
