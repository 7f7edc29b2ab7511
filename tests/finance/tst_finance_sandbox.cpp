#include "finance_fixture.h"
#include "sandbox_finance.h"
#include "support/test_registry.h"
#include "util/num_util.h"

using namespace financetest;

namespace {

bool near(double a, double b, double by = 0.011) { return std::abs(a - b) < by; }

QString money(double v) { return QString::number(v, 'f', 4); }

} // namespace

// The finance model's requests and the sandbox's finance and cash reports, over HTTP.
class TestFinanceSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    TestSandbox &sb() { return *sb_; }
    QDate today_;

    QList<FinanceDetailData> allDetail(FinanceModel::DetailArgs args) {
        QList<FinanceDetailData> out;
        for (args.page = 1;; ++args.page) {
            const auto rows = QCoro::waitFor(FinanceModel::getFinanceDetail(args));
            out << rows;
            if (rows.size() < args.pageSize)
                return out;
        }
    }

private Q_SLOTS:
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb_ = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb_));
        today_ = QDate::currentDate();
    }
    void cleanup() { sb_.reset(); }

    // Each call's query, key by key, in the order sent.
    void requestsKeyByKey() {
        const QDateTime from = dayStart(today_.addDays(-3)), to = dayEnd(today_);
        const QString f = from.toString("yyyy-MM-dd HH:mm:ss.zzz"), t = to.toString("yyyy-MM-dd HH:mm:ss.zzz");
        FinanceModel model;
        QCoro::waitFor(model.getFinanceTotal({.startTime = from, .endTime = to, .shopId = 0}));
        QCoro::waitFor(model.getFinanceTotal({.shopId = 7}));
        QCoro::waitFor(model.getFinanceTotal({}));
        const auto totals = requestsOf(sb(), "report/finance/total");
        QCOMPARE(totals.size(), 3);
        QCOMPARE(queryItems(totals[0]).mid(0, 3), (QStringList{"type=profit", "start_time=" + f, "end_time=" + t}));
        QCOMPARE(queryItems(totals[1]).mid(0, 4),
                 (QStringList{"type=profit", "shop_id=7", "start_time=" + f, "end_time=" + t}));
        QCOMPARE(queryItems(totals[2]).mid(0, 2), (QStringList{"type=profit", "shop_id=7"}));

        QCoro::waitFor(FinanceModel::getFinanceDetail({.subjectCode = "", .page = 2, .pageSize = 30}));
        QCoro::waitFor(FinanceModel::getFinanceDetail(
            {.subjectCode = "1001", .startTime = from, .endTime = to, .shopId = 2}));
        const auto details = requestsOf(sb(), "report/finance/detail");
        QCOMPARE(queryItems(details[0]).mid(0, 4),
                 (QStringList{"page=2", "page_size=30", "subject_code=", "timestamp=" + details[0].queryValue("timestamp")}));
        QVERIFY(!details[0].hasQuery("start_time") && !details[0].hasQuery("shop_id"));
        QCOMPARE(queryItems(details[1]).mid(0, 6), (QStringList{"page=1", "page_size=50", "subject_code=1001",
                                                                "start_time=" + f, "end_time=" + t, "shop_id=2"}));

        const QDateTime midDay(today_.addDays(-3), QTime(10, 30));
        QCoro::waitFor(FinanceModel::getCashList({.startTime = midDay, .endTime = midDay}));
        QCoro::waitFor(FinanceModel::getCashList({.grpShop = true, .grpSub = true, .grpDate = true}));
        const auto lists = requestsOf(sb(), "report/cash/list");
        QCOMPARE(queryItems(lists[0]).mid(0, 4),
                 (QStringList{"page=1", "page_size=50", "start_time=" + f,
                              "end_time=" + dayEnd(today_.addDays(-3)).toString("yyyy-MM-dd HH:mm:ss.zzz")}));
        QVERIFY(!lists[0].hasQuery("grp_shop") && !lists[0].hasQuery("grp_sub") && !lists[0].hasQuery("grp_date"));
        QCOMPARE(queryItems(lists[1]).mid(0, 5),
                 (QStringList{"page=1", "page_size=50", "grp_shop=true", "grp_sub=true", "grp_date=true"}));

        QCoro::waitFor(FinanceModel::getCashAccount(std::nullopt, std::nullopt, 0));
        const auto accounts = requestsOf(sb(), "report/cash/account");
        const QString todayFrom = dayStart(today_).toString("yyyy-MM-dd HH:mm:ss.zzz");
        QCOMPARE(queryItems(accounts[0]).mid(0, 2), (QStringList{"start_time=" + todayFrom, "end_time=" + t}));
        QVERIFY(!accounts[0].hasQuery("shop_id"));

        QCoro::waitFor(FinanceModel::getCashTotal(QDateTime::currentDateTime(), QDateTime::currentDateTime()));
        const auto cash = requestsOf(sb(), "report/cash/total");
        QCOMPARE(queryItems(cash[0]).mid(0, 3), (QStringList{"start_time=" + todayFrom, "end_time=" + t, "shop_id="}));
    }

    // Subjects split by their codes' starts; others are dropped, a missing total is 0.
    void subjectsSplitByCode() {
        FinanceModel model;
        QList<FinanceTotalData> reply;
        for (auto [code, total] : {std::pair{"600101", 100.10}, {"6401", 30.05}, {"1001", 8.0}, {"2202", 3.0},
                                   {"5001", 1000.0}, {"6602", 1000.0}})
            reply.append({.subjectCode = QString(code), .subjectName = QString(code), .total = total});
        reply.append({.subjectCode = QStringLiteral("1002"), .subjectName = QStringLiteral("bank")});
        reply.append({.subjectName = QStringLiteral("no code"), .total = 5.0});
        model.fill(reply);
        QCOMPARE(model.incomeList.size(), 1);
        QCOMPARE(model.expenseList.size(), 1);
        QCOMPARE(model.assetList.size(), 2);
        QCOMPARE(model.liabilityList.size(), 1);
        QCOMPARE(model.assetList[1].total, std::optional<double>(0.0));
        QCOMPARE(model.profit, 70.05);
        QCOMPARE(model.equity, 5.0);
    }

    // Profit: income (sales less returns at their amounts, other income) less expense (cost
    // of sales, expenses), as the test sums the store's posted bills; a shop keeps its own.
    void profitFromThePostedBills_data() {
        QTest::addColumn<int>("shopId");
        QTest::newRow("all shops") << 0;
        QTest::newRow("中山路店") << 2;
    }
    void profitFromThePostedBills() {
        QFETCH(int, shopId);
        const QDate from = today_.addDays(-90);
        const SandboxBooks &books = SandboxBooks::of(sb().server());
        double sales = 0, cost = 0, income = 0, expense = 0;
        int skuLines = 0;
        for (Json b : postedBills(sb(), from, today_, shopId)) {
            const int type = b.value("type_id", 0);
            if (type == 4 || type == 5) {
                books.decorate(b, true);
                const int s = type == 4 ? 1 : -1;
                sales += s * num(b, "final_total");
                for (const Json &row : b.value("rows", Json::array()))
                    for (const Json &d : row.value("details", Json::array())) {
                        cost += s * num(d, "cost_total");
                        ++skuLines;
                    }
            }
            if (type == 16)
                income += subjectMoney(b, "6003");
            if (type == 15)
                expense += subjectMoney(b, "6403");
        }
        QVERIFY(sales > 1000 && (shopId || expense > 100));
        FinanceModel model;
        const auto outcome = QCoro::waitFor(
            model.getFinanceTotal({.startTime = dayStart(from), .endTime = dayEnd(today_), .shopId = shopId}));
        QCOMPARE(outcome, FinanceModel::Outcome::shown);
        const double want = sales + income - cost - expense;
        // The bills show each SKU line's cost in cents, the report sums the exact costs.
        QVERIFY2(near(model.profit, want, 0.011 + 0.005 * skuLines),
                 qPrintable(money(model.profit) + " " + money(want)));
        QVERIFY(near(subjectIn(model.incomeList, "6001")->total.value_or(0), sales));
        QVERIFY(near(subjectIn(model.expenseList, "6403")->total.value_or(-1), 0)); // a parent counts nothing
        QVERIFY(near(model.expenseTotal, cost + expense, 0.011 + 0.005 * skuLines));
        QVERIFY(near(model.incomeTotal, sales + income));
        for (const auto &s : model.incomeList)
            QCOMPARE(s.shopId, shopId ? std::optional<int>(shopId) : std::nullopt);
    }

    // The balance view as at today: money accounts at their balances, partners' debts as
    // base/tp/list lists them, the stock at its value, equity = assets − liabilities.
    void balancesAsAtToday() {
        FinanceModel model;
        QCoro::waitFor(model.getFinanceTotal({.startTime = dayStart(today_.addDays(-30)), .endTime = dayEnd(today_)}));
        const SandboxMoney &cash = SandboxMoney::of(sb().server());
        for (const QString code : {"1001", "1002", "1003", "1004"})
            QVERIFY2(near(subjectIn(model.assetList, code)->total.value_or(0), cash.balance(code)), qPrintable(code));
        QVERIFY(cash.balance("1001") > 0);
        double receivable = 0, payable = 0;
        for (int page = 1;; ++page) {
            FetchArgs args{.url = "base/tp/list", .getParam = QueryParams{{"page", page}, {"page_size", 200}}};
            const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            QVERIFY(reply.ok());
            const Json &rows = reply.data->at("data");
            for (const Json &p : rows)
                (p.value("type", 0) == 1 ? receivable : payable) += num(p, "debt");
            if (rows.size() < 200)
                break;
        }
        QVERIFY(receivable > 0 && payable > 0);
        QVERIFY2(near(subjectIn(model.assetList, "1122")->total.value_or(0), receivable),
                 qPrintable(money(subjectIn(model.assetList, "1122")->total.value_or(0)) + " " + money(receivable)));
        QVERIFY(near(subjectIn(model.liabilityList, "2202")->total.value_or(0), payable));
        QVERIFY(near(subjectIn(model.assetList, "1405")->total.value_or(0),
                     SandboxBooks::of(sb().server()).stockValue(), 0.02));
        QCOMPARE(model.equity, NumUtil::subtract(model.assetTotal, model.liabilityTotal));
        QVERIFY(model.assetTotal > model.liabilityTotal);
    }

    // A subject's ledger: the period's bills booked on it, newest first, adding up to its total.
    void ledgerOfAnExpenseSubject() {
        const QDate from = today_.addDays(-120);
        QList<int> want;
        double wantSum = 0;
        for (const Json &b : postedBills(sb(), from, today_))
            if (b.value("type_id", 0) == 15 && subjectMoney(b, "640302") != 0) {
                want << b.value("id", 0);
                wantSum += subjectMoney(b, "640302");
            }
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
        QCOMPARE(QSet<int>(got.begin(), got.end()), QSet<int>(want.begin(), want.end()));
        QCOMPARE(got.size(), want.size());
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].billDate.value_or("") >= rows[i].billDate.value_or(""));
        QVERIFY(near(sum, wantSum));
        FinanceModel model;
        QCoro::waitFor(model.getFinanceTotal({.startTime = dayStart(from), .endTime = dayEnd(today_)}));
        QVERIFY(near(subjectIn(model.expenseList, "640302")->total.value_or(0), sum));
        for (const QString code : {"", "9999"})
            QVERIFY(QCoro::waitFor(FinanceModel::getFinanceDetail({.subjectCode = code})).isEmpty());
    }

    // The cash list per account: without the shop, each balance is the account's balance;
    // in and out are the period's money lines; the day grouping adds up to the same.
    void cashListFromTheMoneyLines() {
        const QDate from = today_.addDays(-20);
        const SandboxMoney &cash = SandboxMoney::of(sb().server());
        QHash<QString, QPair<double, double>> want;
        for (const SandboxMoneyMove &m : cash.moves()) {
            const QDate d = QDate::fromString(m.date, Qt::ISODate);
            if (d >= from && d <= today_)
                (m.money > 0 ? want[m.code].first : want[m.code].second) += std::abs(m.money);
        }
        const auto byAccount = QCoro::waitFor(FinanceModel::getCashList(
            {.startTime = dayStart(from), .endTime = dayEnd(today_), .grpSub = true, .pageSize = 100}));
        QCOMPARE(byAccount.size(), want.size());
        for (const CashListData &r : byAccount) {
            const QString code = r.subjectCode.value_or("");
            QVERIFY2(near(r.receiptTotal.value_or(0), want[code].first), qPrintable(code));
            QVERIFY(near(r.payTotal.value_or(0), want[code].second));
            QVERIFY2(near(r.balance.value_or(0), cash.balance(code)), qPrintable(code));
            QVERIFY(!r.subjectName.value_or("").isEmpty());
        }
        const auto byDay = QCoro::waitFor(FinanceModel::getCashList(
            {.startTime = dayStart(from), .endTime = dayEnd(today_), .grpShop = true, .grpSub = true,
             .grpDate = true, .pageSize = 1000}));
        QHash<QString, double> in;
        for (const CashListData &r : byDay) {
            in[r.subjectCode.value_or("")] += r.receiptTotal.value_or(0);
            QVERIFY(!r.billDate.value_or("").isEmpty() && !r.shopName.value_or("").isEmpty());
        }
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
        QVERIFY(near(total->total.value_or(0), accIn - accOut));
        QCOMPARE(accounts.size(), 4);
    }

    // A day of a shop: a sale posted now is in today's account row of its shop only.
    void aPostedSaleReachesItsShopAndDay() {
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
        QVERIFY(near(a, b));
        QVERIFY(near(aa - ba, 88.8));
    }

    // Totals and ledgers asked before a bill is posted, changed to a draft or
    // deleted follow it on the next query (they are worked out once per state).
    void figuresFollowTheStore() {
        const QDateTime from = dayStart(today_), to = dayEnd(today_);
        const auto figures = [&](const QString &code) {
            FinanceModel m;
            QCoro::waitFor(m.getFinanceTotal({.startTime = from, .endTime = to, .shopId = 1}));
            const QList<FinanceTotalData> both = m.incomeList + m.assetList; // kept: `s` points into it
            const FinanceTotalData *s = subjectIn(both, code);
            return s ? s->total.value_or(0) : 0.0;
        };
        const auto ledger = [&] {
            return allDetail({.subjectCode = "6001", .page = 1, .pageSize = 50, .startTime = from, .endTime = to});
        };
        const double sales = figures("6001"), cash = figures("1001");
        const qsizetype rows = ledger().size();
        const int id = postCashSale(sb().server(), 77.7);
        QVERIFY(id > 0);
        QVERIFY(near(figures("6001"), sales + 77.7));
        QVERIFY(near(figures("1001"), cash + 77.7));
        const auto after = ledger();
        QCOMPARE(after.size(), rows + 1);
        QVERIFY(std::any_of(after.begin(), after.end(), [id](const auto &r) { return r.billId.value_or(0) == id; }));
        // The bill back to a draft leaves the books again.
        QVERIFY(SandboxBills::of(sb().server()).rollback(id).value_or("?").isEmpty());
        QVERIFY(near(figures("6001"), sales));
        QCOMPARE(ledger().size(), rows);
    }

    // Wrong queries are refused with the key named.
    void badQueriesAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("total time") << "report/finance/total" << "start_time" << "yesterday";
        QTest::newRow("total shop") << "report/finance/total" << "shop_id" << "x";
        QTest::newRow("detail page") << "report/finance/detail" << "page" << "0";
        QTest::newRow("cash list page size") << "report/cash/list" << "page_size" << "0";
        QTest::newRow("cash account time") << "report/cash/account" << "end_time" << "2026-13-01";
    }
    void badQueriesAreRefused() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QueryParams q{{"subject_code", "1001"},
                      {"start_time", dayStart(today_)},
                      {"end_time", dayEnd(today_)}};
        q.set(key, value);
        FetchArgs args{.url = path, .getParam = std::move(q), .toastFailure = false};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        QVERIFY(!reply.ok());
        QVERIFY(!reply.failureText().isEmpty());
    }
};

KELVO_TEST_CLASS(TestFinanceSandbox);
#include "tst_finance_sandbox.moc"
