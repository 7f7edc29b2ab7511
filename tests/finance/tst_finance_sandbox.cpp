/*
 * Checks the finance model and the report paths by asking the same question along two roads.
 * Requests go through FinanceModel or straight through DioUtils to a sandbox that init() makes
 * anew, while the expected figures are summed here from the sandbox's own bills, money moves,
 * books and partners. Other tests look at the queries that were sent, feed the model a hand-made
 * reply, or change the store and ask again. Those last ones need their order kept: ask first, then
 * change, then ask again, so that an answer worked out earlier and wrongly kept would show.
 */
#include "finance_fixture.h"
#include "clock/clock.h"
#include "sandbox_finance.h"
#include "support/test_registry.h"
#include "util/num_util.h"

using namespace financetest;

namespace {

// The default lets two figures differ by one cent but not by two: 70.05 against 70.06 passes,
// against 70.07 fails. The extra thousandth absorbs binary rounding of the cent itself. Sums of
// many rounded parts need a wider `by`.
bool near(double a, double b, double by = 0.011) { return std::abs(a - b) < by; }

// Four decimals, so that a failure message still shows differences smaller than a cent.
QString money(double v) { return QString::number(v, 'f', 4); }

// Every answer the followed indexes give (finance totals and ledgers, the cash
// reports, the staff figures), as text, to set beside those of a fresh build.
QStringList reportAnswers(const QDate &today) {
    // Both periods end with today and differ in their start, 365 and 30 days back, so a bill dated
    // between the two starts counts in one and not in the other.
    const QString yearFrom = dayStart(today.addDays(-365)).toString("yyyy-MM-dd HH:mm:ss.zzz"),
                  monthFrom = dayStart(today.addDays(-30)).toString("yyyy-MM-dd HH:mm:ss.zzz"),
                  to = dayEnd(today).toString("yyyy-MM-dd HH:mm:ss.zzz");
    // Turns one request into one line of text, path first. A failed request becomes text too, so a
    // refusal on one side of a comparison shows up as a difference instead of ending the run.
    const auto answer = [](const QString &path, std::initializer_list<std::pair<QString, QString>> items) {
        QueryParams q;
        for (const auto &[k, v] : items)
            q.set(k, v);
        // Toasts are off because a refusal is an ordinary answer here.
        FetchArgs args{.url = path, .getParam = std::move(q), .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        return path + u' ' + (reply.ok() && reply.data ? QString::fromStdString(reply.data->value("data", Json()).dump())
                                                       : QStringLiteral("refused"));
    };
    // The list has 43 entries in a fixed order: 18 from the shop and period loops, 1 total without
    // a period, 18 ledgers, 4 cash lists and 2 staff lists. Callers compare two lists entry by
    // entry, so the order must not depend on the data.
    QStringList out;
    for (const QString &shop : {QString(), QStringLiteral("1"), QStringLiteral("2")})
        for (const QString &from : {yearFrom, monthFrom}) {
            out << answer("report/finance/total", {{"type", "1"}, {"shop_id", shop}, {"start_time", from}, {"end_time", to}});
            out << answer("report/cash/total", {{"shop_id", shop}, {"start_time", from}, {"end_time", to}});
            out << answer("report/cash/account", {{"shop_id", shop}, {"start_time", from}, {"end_time", to}});
        }
    // The one total asked with neither shop nor period, so the answer for absent keys is compared
    // as well.
    out << answer("report/finance/total", {{"type", "1"}});
    // Page size 1000 is meant to bring a ledger in one request; rows beyond it would not be
    // compared.
    for (const QString &code : {"1001", "1002", "1122", "1405", "2202", "6001", "6401", "600301", "640302"})
        for (const QString &shop : {QString(), QStringLiteral("1")})
            out << answer("report/finance/detail", {{"subject_code", code}, {"shop_id", shop}, {"page", "1"},
                                                    {"page_size", "1000"}, {"start_time", yearFrom}, {"end_time", to}});
    // The same rows are grouped once without and once with the day.
    for (const QString &from : {yearFrom, monthFrom})
        for (const QString &byDay : {QStringLiteral("false"), QStringLiteral("true")})
            out << answer("report/cash/list", {{"page", "1"}, {"page_size", "1000"}, {"start_time", from}, {"end_time", to},
                                               {"grp_shop", "true"}, {"grp_sub", "true"}, {"grp_date", byDay}});
    for (const QString &from : {yearFrom, monthFrom})
        out << answer("report/performance/list", {{"start_time", from}, {"end_time", to}, {"desc", "sale_total"}});
    return out;
}

// A copy of a stored bill of the type, new, posted on `day`; 0 when the world has none.
int postCopyOf(SandboxBills &bills, int typeId, QDate day) {
    // Takes the first match in the store's own order, whichever bill that is; callers may rely on
    // its type and new date, not on its amount or shop.
    for (const Json &b : bills.stored())
        if (b.value("type_id", 0) == typeId && b.value("status", 0) >= 1) {
            // Copied before anything is changed, so the stored bill keeps its id and date.
            // Everything else in the copy, money and partner included, stays as in the original.
            Json copy = b;
            const int id = bills.newBillId();
            copy["id"] = id;
            copy["date"] = day.toString(Qt::ISODate).toStdString();
            bills.store(std::move(copy));
            // Returning straight after store() also means the loop never goes on over a collection
            // that has just grown.
            return id;
        }
    return 0;
}

} // namespace

// The finance model's requests and the sandbox's finance and cash reports, over HTTP.
class TestFinanceSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    // Valid only between init() and cleanup(); outside them sb_ is empty and this would
    // dereference null.
    TestSandbox &sb() { return *sb_; }
    QDate today_;

    // Reads a whole ledger page by page. `args` is taken by value and its page is overwritten, so
    // whatever page the caller set has no effect. pageSize must be above 0, since with 0 no page
    // could be shorter than it and the loop would not end.
    QList<FinanceDetailData> allDetail(FinanceModel::DetailArgs args) {
        QList<FinanceDetailData> out;
        for (args.page = 1;; ++args.page) {
            const auto rows = QCoro::waitFor(FinanceModel::getFinanceDetail(args));
            out << rows;
            // A page that is not full is the last one. With 6 rows and a page size of 3 the pages
            // hold 3, 3 and 0 rows, so an exact multiple costs one more, empty request.
            if (rows.size() < args.pageSize)
                return out;
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so bills posted by one test
    // are not there for the next. A failed sign-in here keeps the test body from running.
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb_ = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb_));
        // Read once per test, so that the periods asked for and the sums made here share the same
        // day.
        today_ = Clock::today();
    }
    // Drops the sandbox after each test or data row; the next init() builds another.
    void cleanup() { sb_.reset(); }

    // Each call's query, key by key, in the order sent.
    void requestsKeyByKey() {
        const QDateTime from = dayStart(today_.addDays(-3)), to = dayEnd(today_);
        const QString f = from.toString("yyyy-MM-dd HH:mm:ss.zzz"), t = to.toString("yyyy-MM-dd HH:mm:ss.zzz");
        // One model for all three calls on purpose: it remembers its filters between them, which
        // the third call relies on.
        FinanceModel model;
        // Shop 0 stands for all shops and sends no shop_id: start_time follows type directly in
        // the expected query.
        QCoro::waitFor(model.getFinanceTotal({.startTime = from, .endTime = to, .shopId = 0}));
        QCoro::waitFor(model.getFinanceTotal({.shopId = 7}));
        // Empty arguments keep what was set before, so shop 7 from the second call is sent again.
        QCoro::waitFor(model.getFinanceTotal({}));
        const auto totals = requestsOf(sb(), "report/finance/total");
        QCOMPARE(totals.size(), 3);
        // mid() cuts the query to its leading items, because others, such as the timestamp, come
        // after the ones under test.
        QCOMPARE(queryItems(totals[0]).mid(0, 3), (QStringList{"type=profit", "start_time=" + f, "end_time=" + t}));
        QCOMPARE(queryItems(totals[1]).mid(0, 4),
                 (QStringList{"type=profit", "shop_id=7", "start_time=" + f, "end_time=" + t}));
        QCOMPARE(queryItems(totals[2]).mid(0, 2), (QStringList{"type=profit", "shop_id=7"}));

        // An empty subject code is still sent, as an empty value, while an unset period and shop
        // leave their keys out.
        QCoro::waitFor(FinanceModel::getFinanceDetail({.subjectCode = "", .page = 2, .pageSize = 30}));
        QCoro::waitFor(FinanceModel::getFinanceDetail(
            {.subjectCode = "1001", .startTime = from, .endTime = to, .shopId = 2}));
        const auto details = requestsOf(sb(), "report/finance/detail");
        // The timestamp's value cannot be known beforehand, so it is taken from the request
        // itself; what is checked is its place, right after subject_code.
        QCOMPARE(queryItems(details[0]).mid(0, 4),
                 (QStringList{"page=2", "page_size=30", "subject_code=", "timestamp=" + details[0].queryValue("timestamp")}));
        QVERIFY(!details[0].hasQuery("start_time") && !details[0].hasQuery("shop_id"));
        QCOMPARE(queryItems(details[1]).mid(0, 6), (QStringList{"page=1", "page_size=50", "subject_code=1001",
                                                                "start_time=" + f, "end_time=" + t, "shop_id=2"}));

        // Both ends are 10:30 on the same day, and the query must be widened to that whole day,
        // from its start to its end.
        const QDateTime midDay(today_.addDays(-3), QTime(10, 30));
        QCoro::waitFor(FinanceModel::getCashList({.startTime = midDay, .endTime = midDay}));
        QCoro::waitFor(FinanceModel::getCashList({.grpShop = true, .grpSub = true, .grpDate = true}));
        const auto lists = requestsOf(sb(), "report/cash/list");
        QCOMPARE(queryItems(lists[0]).mid(0, 4),
                 (QStringList{"page=1", "page_size=50", "start_time=" + f,
                              "end_time=" + dayEnd(today_.addDays(-3)).toString("yyyy-MM-dd HH:mm:ss.zzz")}));
        // A grouping that is off is left out of the query, not sent as false.
        QVERIFY(!lists[0].hasQuery("grp_shop") && !lists[0].hasQuery("grp_sub") && !lists[0].hasQuery("grp_date"));
        QCOMPARE(queryItems(lists[1]).mid(0, 5),
                 (QStringList{"page=1", "page_size=50", "grp_shop=true", "grp_sub=true", "grp_date=true"}));

        // Without a period the account request asks for today, and shop 0 leaves shop_id out.
        QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 0));
        const auto accounts = requestsOf(sb(), "report/cash/account");
        const QString todayFrom = dayStart(today_).toString("yyyy-MM-dd HH:mm:ss.zzz");
        QCOMPARE(queryItems(accounts[0]).mid(0, 2), (QStringList{"start_time=" + todayFrom, "end_time=" + t}));
        QVERIFY(!accounts[0].hasQuery("shop_id"));

        // Two moments of today become the whole day here as well, but unlike the account request
        // this one sends shop_id even when it is empty.
        QCoro::waitFor(FinanceModel::getCashTotal(Clock::now(), Clock::now()));
        const auto cash = requestsOf(sb(), "report/cash/total");
        QCOMPARE(queryItems(cash[0]).mid(0, 3), (QStringList{"start_time=" + todayFrom, "end_time=" + t, "shop_id="}));
    }

    // Subjects split by their codes' starts; others are dropped, a missing total is 0.
    void subjectsSplitByCode() {
        // Nothing is sent here: fill() gets a reply made by hand, so the split and the sums are
        // tested apart from the reports.
        FinanceModel model;
        QList<FinanceTotalData> reply;
        // 5001 and 6602 carry 1000 each, so that either one slipping into a list would throw the
        // sums far off.
        for (auto [code, total] : {std::pair{"600101", 100.10}, {"6401", 30.05}, {"1001", 8.0}, {"2202", 3.0},
                                   {"5001", 1000.0}, {"6602", 1000.0}})
            reply.append({.subjectCode = QString(code), .subjectName = QString(code), .total = total});
        // No total is given, so this row must still be listed among the assets, counting as 0.
        reply.append({.subjectCode = QStringLiteral("1002"), .subjectName = QStringLiteral("bank")});
        reply.append({.subjectName = QStringLiteral("no code"), .total = 5.0});
        model.fill(reply);
        QCOMPARE(model.incomeList.size(), 1);
        QCOMPARE(model.expenseList.size(), 1);
        QCOMPARE(model.assetList.size(), 2);
        QCOMPARE(model.liabilityList.size(), 1);
        QCOMPARE(model.assetList[1].total, std::optional<double>(0.0));
        // 100.10 from 600101 less 30.05 from 6401.
        QCOMPARE(model.profit, 70.05);
        // Assets 8.0 + 0 less liabilities 3.0. The 5.0 of the row without a code is not in it.
        QCOMPARE(model.equity, 5.0);
    }

    // Profit: income (sales less returns at their amounts, other income) less expense (cost
    // of sales, expenses), as the test sums the store's posted bills; a shop keeps its own.
    void profitFromThePostedBills_data() {
        // Each row is a shop id, with 0 for all shops; the second row asks whether a shop's
        // figures leave out the others' bills.
        QTest::addColumn<int>("shopId");
        QTest::newRow("all shops") << 0;
        QTest::newRow("中山路店") << 2;
    }
    void profitFromThePostedBills() {
        QFETCH(int, shopId);
        const QDate from = today_.addDays(-90);
        const SandboxBooks &books = SandboxBooks::of(sb().server());
        double sales = 0, cost = 0, income = 0, expense = 0;
        // Counted only to size the tolerance further down.
        int skuLines = 0;
        // Each bill is taken by value because decorate() below works on it in place; the totals
        // and costs are read from it afterwards.
        for (Json b : postedBills(sb(), from, today_, shopId)) {
            const int type = b.value("type_id", 0);
            if (type == 4 || type == 5) {
                books.decorate(b, true);
                // Returns go through the same sums with the sign turned, so a sale of 100 and a
                // return of 30 leave 70, and the cost of the returned goods comes off too.
                const int s = type == 4 ? 1 : -1;
                sales += s * num(b, "final_total");
                for (const Json &row : b.value("rows", Json::array()))
                    for (const Json &d : row.value("details", Json::array())) {
                        cost += s * num(d, "cost_total");
                        // Returned lines count up as well: their rounding adds to the possible gap
                        // just as that of sold lines does.
                        ++skuLines;
                    }
            }
            if (type == 16)
                income += subjectMoney(b, "6003");
            if (type == 15)
                expense += subjectMoney(b, "6403");
        }
        // Guards against an empty world, where 0 would equal 0 and prove nothing. One shop alone
        // may have few expenses, so that bound holds for all shops only.
        QVERIFY(sales > 1000 && (shopId || expense > 100));
        FinanceModel model;
        const auto outcome = QCoro::waitFor(
            model.getFinanceTotal({.startTime = dayStart(from), .endTime = dayEnd(today_), .shopId = shopId}));
        QCOMPARE(outcome, FinanceModel::Outcome::shown);
        // The tolerance below allows half a cent for each SKU line: with 200 lines it is 0.011 +
        // 1.0 = 1.011. The sales check further down has no such allowance, as no line costs enter
        // it.
        const double want = sales + income - cost - expense;
        // The bills show each SKU line's cost in cents, the report sums the exact costs.
        QVERIFY2(near(model.profit, want, 0.011 + 0.005 * skuLines),
                 qPrintable(money(model.profit) + " " + money(want)));
        QVERIFY(near(subjectIn(model.incomeList, "6001")->total.value_or(0), sales));
        // The fallback is -1 so that a missing total fails instead of passing for the expected 0.
        // The money sits on the subjects below 6403, and listing it on the parent too would count
        // it twice in expenseTotal.
        QVERIFY(near(subjectIn(model.expenseList, "6403")->total.value_or(-1), 0)); // a parent counts nothing
        QVERIFY(near(model.expenseTotal, cost + expense, 0.011 + 0.005 * skuLines));
        QVERIFY(near(model.incomeTotal, sales + income));
        // Rows carry the shop that was asked for, and none when all shops were.
        for (const auto &s : model.incomeList)
            QCOMPARE(s.shopId, shopId ? std::optional<int>(shopId) : std::nullopt);
    }

    // The balance view as at today: money accounts at their balances, partners' debts as
    // base/tp/list lists them, the stock at its value, equity = assets − liabilities.
    void balancesAsAtToday() {
        FinanceModel model;
        // The period covers 30 days, yet the assets are compared with full balances: these
        // subjects show what stands at the end of the period, not what moved within it.
        QCoro::waitFor(model.getFinanceTotal({.startTime = dayStart(today_.addDays(-30)), .endTime = dayEnd(today_)}));
        const SandboxMoney &cash = SandboxMoney::of(sb().server());
        for (const QString code : {"1001", "1002", "1003", "1004"})
            QVERIFY2(near(subjectIn(model.assetList, code)->total.value_or(0), cash.balance(code)), qPrintable(code));
        // Keeps the comparison above from passing merely because the cash account is empty on both
        // sides.
        QVERIFY(cash.balance("1001") > 0);
        double receivable = 0, payable = 0;
        // Walks the partner list in pages of 200 until one comes back short, since one page need
        // not hold all the partners.
        for (int page = 1;; ++page) {
            FetchArgs args{.url = "base/tp/list", .getParam = QueryParams{{"page", page}, {"page_size", 200}}};
            const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            QVERIFY(reply.ok());
            // Refers into `reply`, which lives until the end of this turn of the loop.
            const Json &rows = reply.data->at("data");
            for (const Json &p : rows)
                (p.value("type", 0) == 1 ? receivable : payable) += num(p, "debt");
            if (rows.size() < 200)
                break;
        }
        // Both sides must hold some debt, or the two comparisons below would match on zeros.
        QVERIFY(receivable > 0 && payable > 0);
        QVERIFY2(near(subjectIn(model.assetList, "1122")->total.value_or(0), receivable),
                 qPrintable(money(subjectIn(model.assetList, "1122")->total.value_or(0)) + " " + money(receivable)));
        QVERIFY(near(subjectIn(model.liabilityList, "2202")->total.value_or(0), payable));
        // The stock value gets a wider tolerance than the default, 0.02.
        QVERIFY(near(subjectIn(model.assetList, "1405")->total.value_or(0),
                     SandboxBooks::of(sb().server()).stockValue(), 0.02));
        QCOMPARE(model.equity, NumUtil::subtract(model.assetTotal, model.liabilityTotal));
        QVERIFY(model.assetTotal > model.liabilityTotal);
    }

    // A subject's ledger: the period's bills booked on it, newest first, adding up to its total.
    void ledgerOfAnExpenseSubject() {
        // Half a year: the world's expense bills fall on random days, and 60 days
        // held three of them or fewer on some days the world was made.
        const QDate from = today_.addDays(-180);
        // Bill ids in the order postedBills() gives them; the order is not compared with the
        // ledger's, only the contents.
        QList<int> want;
        double wantSum = 0;
        for (const Json &b : postedBills(sb(), from, today_))
            if (b.value("type_id", 0) == 15 && subjectMoney(b, "640302") != 0) {
                want << b.value("id", 0);
                wantSum += subjectMoney(b, "640302");
            }
        // More than 3, because the ledger is read 3 rows at a time: the fourth bill forces a
        // second page.
        QVERIFY(want.size() > 3);
        const auto rows = allDetail({.subjectCode = "640302", .pageSize = 3, .startTime = dayStart(from),
                                     .endTime = dayEnd(today_)});
        QList<int> got;
        double sum = 0;
        for (const auto &r : rows) {
            got << r.billId.value_or(0);
            sum += r.total.value_or(0);
            QCOMPARE(r.billTypeId, std::optional<int>(15));
            QCOMPARE(r.subjectName.value_or(""), QStringLiteral("水电费"));
        }
        // The sets show that the same bills are there; the size check that follows catches a bill
        // listed twice, for instance on two neighbouring pages, which a set would swallow.
        QCOMPARE(QSet<int>(got.begin(), got.end()), QSet<int>(want.begin(), want.end()));
        QCOMPARE(got.size(), want.size());
        // Dates are compared as text, and bills of the same date may stand in either order.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].billDate.value_or("") >= rows[i].billDate.value_or(""));
        QVERIFY(near(sum, wantSum));
        FinanceModel model;
        QCoro::waitFor(model.getFinanceTotal({.startTime = dayStart(from), .endTime = dayEnd(today_)}));
        QVERIFY(near(subjectIn(model.expenseList, "640302")->total.value_or(0), sum));
        // An empty code and one the test expects no bills under must both give an empty ledger.
        for (const QString code : {"", "9999"})
            QVERIFY(QCoro::waitFor(FinanceModel::getFinanceDetail({.subjectCode = code})).isEmpty());
    }

    // The cash list per account: without the shop, each balance is the account's balance;
    // in and out are the period's money lines; the day grouping adds up to the same.
    void cashListFromTheMoneyLines() {
        const QDate from = today_.addDays(-20);
        const SandboxMoney &cash = SandboxMoney::of(sb().server());
        // Per account code, money in is `first` and money out is `second`, both as positive sums.
        QHash<QString, QPair<double, double>> want;
        for (const SandboxMoneyMove &m : cash.moves()) {
            const QDate d = QDate::fromString(m.date, Qt::ISODate);
            // Both end days belong to the period, as they do in the request, which runs from
            // dayStart to dayEnd.
            if (d >= from && d <= today_)
                (m.money > 0 ? want[m.code].first : want[m.code].second) += std::abs(m.money);
        }
        const auto byAccount = QCoro::waitFor(FinanceModel::getCashList(
            {.startTime = dayStart(from), .endTime = dayEnd(today_), .grpSub = true, .pageSize = 100}));
        // An account has a row only if money moved on it in the period; this also settles that the
        // lookups in `want` below find existing keys, not new zeros.
        QCOMPARE(byAccount.size(), want.size());
        for (const CashListData &r : byAccount) {
            const QString code = r.subjectCode.value_or("");
            QVERIFY2(near(r.receiptTotal.value_or(0), want[code].first), qPrintable(code));
            QVERIFY(near(r.payTotal.value_or(0), want[code].second));
            // The balance is the account's whole balance, while in and out above cover just the 20
            // days.
            QVERIFY2(near(r.balance.value_or(0), cash.balance(code)), qPrintable(code));
            QVERIFY(!r.subjectName.value_or("").isEmpty());
        }
        // Grouped by shop, account and day, one account spreads over many rows, hence the larger
        // page.
        const auto byDay = QCoro::waitFor(FinanceModel::getCashList(
            {.startTime = dayStart(from), .endTime = dayEnd(today_), .grpShop = true, .grpSub = true,
             .grpDate = true, .pageSize = 1000}));
        QHash<QString, double> in;
        for (const CashListData &r : byDay) {
            in[r.subjectCode.value_or("")] += r.receiptTotal.value_or(0);
            QVERIFY(!r.billDate.value_or("").isEmpty() && !r.shopName.value_or("").isEmpty());
        }
        // Runs over `want`, so an account missing from the day rows comes out as 0 and fails if it
        // had receipts.
        for (auto it = want.constBegin(); it != want.constEnd(); ++it)
            QVERIFY(near(in[it.key()], it->first));
        // the total and the accounts read the same lines
        const auto total = QCoro::waitFor(FinanceModel::getCashTotal(dayStart(from), dayEnd(today_)));
        const auto accounts = QCoro::waitFor(FinanceModel::getCashAccount(dayStart(from), dayEnd(today_)));
        double accIn = 0, accOut = 0;
        for (const auto &a : accounts) {
            accIn += a.receiptTotal.value_or(0);
            accOut += a.payTotal.value_or(0);
        }
        QVERIFY(total && near(total->receiptTotal.value_or(0), accIn) && near(total->payTotal.value_or(0), accOut));
        // The total is what came in less what went out, so it is negative when more was paid than
        // received.
        QVERIFY(near(total->total.value_or(0), accIn - accOut));
        // A fixed number of rows, whereas the cash list above has one for each account that moved.
        QCOMPARE(accounts.size(), 4);
    }

    // A day of a shop: a sale posted now is in today's account row of its shop only.
    void aPostedSaleReachesItsShopAndDay() {
        // No period means today. Both "before" figures have to be read ahead of the sale, because
        // only differences are checked: the day may already have receipts of its own.
        const auto before = QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 2));
        const auto beforeAll = QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 0));
        QVERIFY(postCashSale(sb().server(), 88.8) != 0); // shop 1
        const auto after = QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 2));
        const auto afterAll = QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 0));
        double b = 0, a = 0, ba = 0, aa = 0;
        for (const auto &r : before) b += r.receiptTotal.value_or(0);
        for (const auto &r : after) a += r.receiptTotal.value_or(0);
        for (const auto &r : beforeAll) ba += r.receiptTotal.value_or(0);
        for (const auto &r : afterAll) aa += r.receiptTotal.value_or(0);
        // Shop 2 must not move at all, while all shops together rise by exactly the sale, say from
        // 120.00 to 208.80.
        QVERIFY(near(a, b));
        QVERIFY(near(aa - ba, 88.8));
    }

    // Totals and ledgers asked before a bill is posted, changed to a draft or
    // deleted follow it on the next query (they are worked out once per state).
    void figuresFollowTheStore() {
        const QDateTime from = dayStart(today_), to = dayEnd(today_);
        // Asks with a new model each time, so no figure is left over from an earlier reply. A
        // subject absent from the reply counts as 0, which makes the first bill of a day
        // comparable too.
        const auto figures = [&](const QString &code) {
            FinanceModel m;
            QCoro::waitFor(m.getFinanceTotal({.startTime = from, .endTime = to, .shopId = 1}));
            const QList<FinanceTotalData> both = m.incomeList + m.assetList; // kept: `s` points into it
            const FinanceTotalData *s = subjectIn(both, code);
            return s ? s->total.value_or(0) : 0.0;
        };
        // The shop is not set here, unlike in `figures`, so the row count covers all shops.
        const auto ledger = [&] {
            return allDetail({.subjectCode = "6001", .page = 1, .pageSize = 50, .startTime = from, .endTime = to});
        };
        // These first questions give the reports a state to remember; without them a stale answer
        // could not show after the sale.
        const double sales = figures("6001"), cash = figures("1001");
        const qsizetype rows = ledger().size();
        const int id = postCashSale(sb().server(), 77.7);
        QVERIFY(id > 0);
        QVERIFY(near(figures("6001"), sales + 77.7));
        // One cash sale is booked on two sides, so income and the cash account rise by the same
        // 77.7.
        QVERIFY(near(figures("1001"), cash + 77.7));
        const auto after = ledger();
        QCOMPARE(after.size(), rows + 1);
        QVERIFY(std::any_of(after.begin(), after.end(), [id](const auto &r) { return r.billId.value_or(0) == id; }));
        // The bill back to a draft leaves the books again.
        QVERIFY(SandboxBills::of(sb().server()).rollback(id).value_or("?").isEmpty());
        // Back to the figures from before the sale, in the totals and in the ledger alike.
        QVERIFY(near(figures("6001"), sales));
        QCOMPARE(ledger().size(), rows);
    }

    // After a sale, a purchase dated before it, the sale taken back, an edit,
    // money bills and a partner on the other side, the indexes that followed
    // the bills and books answer as ones built afresh from them.
    void theIndexesFollowTheBooks() {
        SandboxWorld &w = SandboxWorld::of(sb().server());
        // Held across the calls of `same`, so it relies on the world keeping this bills object in
        // place when it takes business over.
        SandboxBills &bills = w.bills();
        QVERIFY(!reportAnswers(today_).isEmpty()); // built before the changes
        // Compares the followed answers with rebuilt ones after a change. The followed ones must
        // be read first, as the takeover replaces what they were built from. The second reading
        // also builds the indexes anew, so the next step again changes a store that has already
        // been asked.
        const auto same = [&](const char *step) {
            const QStringList followed = reportAnswers(today_);
            // The same business again from a copy: stores the indexes have not seen, built anew.
            w.takeBusinessOf(SandboxWorld(w));
            const QStringList built = reportAnswers(today_);
            QCOMPARE(followed.size(), built.size());
            for (qsizetype i = 0; i < followed.size(); ++i)
                if (followed[i] != built[i]) {
                    // Finds the first character that differs. The message then shows 120
                    // characters of each side, starting 80 before it: a difference at 200 prints
                    // 120 to 239.
                    qsizetype at = 0;
                    while (at < built[i].size() && at < followed[i].size() && built[i][at] == followed[i][at])
                        ++at;
                    QFAIL(qPrintable(QString::fromLatin1(step) + u' ' + built[i].left(40) + QStringLiteral(" … ") +
                                     followed[i].mid(std::max<qsizetype>(0, at - 80), 120) + QStringLiteral(" ≠ ") +
                                     built[i].mid(std::max<qsizetype>(0, at - 80), 120)));
                }
        };
        const int sale = postCashSale(sb().server(), 66.6, 2, "1002", today_.addDays(-2));
        QVERIFY(sale > 0);
        same("a sale");
        // QFAIL inside the lambda returns from the lambda only, so each step has to ask whether it
        // failed and leave the test itself.
        if (QTest::currentTestFailed())
            return;
        // bought before the sale: the sale's cost changes with it
        QVERIFY(postCashBill(sb().server(), 1, 301, 3.33, 1, "1001", today_.addDays(-5)) > 0);
        same("a purchase");
        if (QTest::currentTestFailed())
            return;
        // An empty text means the rollback went through. The fallback "x" makes an answer without
        // a value fail as well.
        QVERIFY(bills.rollback(sale).value_or("x").isEmpty());
        same("the sale taken back");
        if (QTest::currentTestFailed())
            return;
        // Dated today at first, then moved to another day, shop and amount at once: the indexes
        // must take the old figures out of one place and put the new ones in another.
        const int other = postCashSale(sb().server(), 12.5);
        Json edited = bills.stored().value(other);
        edited["date"] = today_.addDays(-9).toString(Qt::ISODate).toStdString();
        edited["shop_id"] = 2;
        edited["subject"][0]["money"] = 10.0;
        // Changed together with the subject line above, so the bill's cash money and its booking
        // still agree at 10.0.
        edited["cash_money"] = 10.0;
        bills.store(std::move(edited));
        (void)bills.edit(other);
        same("an edit");
        if (QTest::currentTestFailed())
            return;
        // Copies of stored bills keep their subjects and money; a 0 means the world had none of
        // that type to copy, and the step would test nothing.
        QVERIFY(postCopyOf(bills, 15, today_) > 0);
        QVERIFY(postCopyOf(bills, 14, today_.addDays(-1)) > 0);
        same("money bills");
        if (QTest::currentTestFailed())
            return;
        // The partner is changed through the pointer, without storing any bill, so the debts must
        // change sides although no bill did.
        Json *partner = w.partners().partner(2);
        QVERIFY(partner);
        (*partner)["type"] = 2;
        same("a customer turned supplier");
        if (QTest::currentTestFailed())
            return;
    }

    // Wrong queries are refused with the key named.
    void badQueriesAreRefused_data() {
        // Each row puts one wrong value into a query that is otherwise well formed, so a refusal
        // can only come from that key.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("total time") << "report/finance/total" << "start_time" << "yesterday";
        QTest::newRow("total shop") << "report/finance/total" << "shop_id" << "x";
        QTest::newRow("detail page") << "report/finance/detail" << "page" << "0";
        QTest::newRow("cash list page size") << "report/cash/list" << "page_size" << "0";
        // Has the shape of a date but a thirteenth month, so checking the shape alone would let it
        // through.
        QTest::newRow("cash account time") << "report/cash/account" << "end_time" << "2026-13-01";
    }
    void badQueriesAreRefused() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The same valid base serves all the paths; the bad value is then set over it.
        QueryParams q{{"subject_code", "1001"},
                      {"start_time", dayStart(today_)},
                      {"end_time", dayEnd(today_)}};
        q.set(key, value);
        // The failure is expected, so no toast is raised for it.
        FetchArgs args{.url = path, .getParam = std::move(q), .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        QVERIFY(!reply.ok());
        QVERIFY(!reply.failureText().isEmpty());
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output must be included after the
// definition, as the last line does.
KELVO_TEST_CLASS(TestFinanceSandbox);
#include "tst_finance_sandbox.moc"
