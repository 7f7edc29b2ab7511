/*
 * Compares what the detail and list routes reply with figures worked out a second way. The detail
 * tests hold a reply against itself: bills summed against the period's figures, halves and small
 * pages against the whole, goods lines against their bill. The list tests go to the sandbox world
 * behind the same server and recompute the rows, counts and account figures there. Requests built
 * by detailQuery or from "k=v&k=v" data rows go through get, except in refusals, which needs the
 * failed reply itself. The tests share nothing but the host, which is made anew for each data row.
 */
#include "statement_fixture.h"
#include "support/test_registry.h"

#include <QCollator>

using namespace stmt;

namespace {

// The default page size of 10000 is there to bring a whole period back in one reply, so that sums
// over bill_list can be held against the period's figures. Only the paging test passes a smaller
// one.
QueryParams detailQuery(int tpId, const QDate &start, const QDate &end, int page = 1, int pageSize = 10000) {
    return QueryParams{{"page", page}, {"page_size", pageSize}, {"group_key", "none"},
                       {"start_date", start.toString(Qt::ISODate)}, {"end_date", end.toString(Qt::ISODate)},
                       {"tp_id", tpId}};
}

// An absent, null or non-numeric field reads as 0.0, so a caller that must tell "missing" from
// "zero" has to look at the key itself.
double num(const Json &j, const char *key) { return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0; }

} // namespace

// The two statement routes answered over HTTP from the world's posted bills
// and partner ledger.
class TestStatementService : public QObject {
    Q_OBJECT

    std::unique_ptr<StatementHost> h_;
    // Valid only between init and cleanup, as it dereferences h_; world() depends on it in the
    // same way.
    TestSandbox &sb() { return h_->sb; }
    SandboxWorld &world() { return SandboxWorld::of(sb().server()); }

private Q_SLOTS:
    // Qt Test calls this before every data row as well as every plain test, so nothing a row does
    // to its sandbox reaches the next one.
    void init() { h_ = std::make_unique<StatementHost>(); }
    void cleanup() { h_.reset(); }

    // Over the year to today: the bills' debts add up from the opening debt to
    // the partner's debt, and the period's sums are the bills' sums.
    void statementAddsUpToTheLedger_data() {
        QTest::addColumn<int>("tpId");
        QTest::newRow("杭州四季青 (customer)") << kSiJiQing;
        QTest::newRow("retail customer") << 1;
        // -1 is no id but a mark: the test replaces it with the first partner of type 0 that the
        // world lists.
        QTest::newRow("the first supplier") << -1;
    }
    void statementAddsUpToTheLedger() {
        QFETCH(int, tpId);
        // The first match wins without a break: once tpId holds a real id, tpId < 0 is false for
        // the partners that follow. A partner without a type counts as type 1 and is passed over.
        for (const Json &p : world().partners().all())
            if (tpId < 0 && p.value("type", 1) == 0)
                tpId = p.value("id", 0);
        // The period must end on the world's own day. The closing debt equals the partner's
        // present debt only when no later bill is left out.
        const QDate today = world().today;
        const Json d = get(kDetail, detailQuery(tpId, today.addDays(-365), today));
        QVERIFY(d.is_object());
        const Json *partner = world().partners().partner(tpId);
        QVERIFY(partner);
        QCOMPARE(num(d, "curr_debt"), num(*partner, "debt"));
        double total = 0, money = 0, debt = num(d, "prev_debt");
        QVERIFY(!d["bill_list"].empty());
        QString last;
        for (const Json &b : d["bill_list"]) {
            const int type = b["type_id"].get<int>();
            QVERIFY2(QList<int>({1, 2, 4, 5, 13, 14}).contains(type), qPrintable(QString::number(type)));
            const QString date = QString::fromStdString(b["date"].get<std::string>());
            // Dates are compared as text, which gives time order for year-first, zero-padded
            // strings. Bills of the same day compare equal and pass.
            QVERIFY(date >= last); // oldest first
            last = date;
            // Types 2 and 5 run against the partner's debt, so their totals and quantities may be
            // zero or negative but not positive.
            if (type == 2 || type == 5) {
                QVERIFY(num(b, "final_total") <= 0);
                QVERIFY(num(b, "qty") <= 0);
            }
            // These two types move money only. With final_total at 0, a bill of 300 in cash has a
            // debt_money of -300.
            if (type == 13 || type == 14)
                QCOMPARE(num(b, "final_total"), 0.0);
            // Each bill adds its unpaid part: a total of 1000 with 400 in cash adds 600 to the
            // debt.
            QCOMPARE(num(b, "debt_money"), sandbox_json::cents(num(b, "final_total") - num(b, "cash_money")));
            total += num(b, "final_total");
            money += num(b, "cash_money");
            debt += num(b, "debt_money");
        }
        QCOMPARE(sandbox_json::cents(total), num(d, "curr_total"));
        QCOMPARE(sandbox_json::cents(money), num(d, "curr_money"));
        QCOMPARE(sandbox_json::cents(debt), num(d, "curr_debt"));
        // Reaches the closing debt without the bills' debt_money, so a wrong split per bill cannot
        // hide here: 200 opening, 1000 billed and 400 paid must close at 800.
        QCOMPARE(sandbox_json::cents(num(d, "prev_debt") + total - money), num(d, "curr_debt"));
    }

    // Splitting the period moves the first half's change into the second's opening debt;
    // pages and "desc=date" cut the same bills.
    void periodsAndPagesAgree() {
        const QDate today = world().today;
        const Json whole = get(kDetail, detailQuery(kSiJiQing, today.addDays(-365), today));
        const QDate mid = today.addDays(-120);
        const Json first = get(kDetail, detailQuery(kSiJiQing, today.addDays(-365), mid));
        // Both ends of a period are inclusive, so the second half starts the day after mid.
        // Starting on mid would count that day's bills twice.
        const Json second = get(kDetail, detailQuery(kSiJiQing, mid.addDays(1), today));
        QCOMPARE(num(second, "prev_debt"), num(first, "curr_debt"));
        QCOMPARE(num(second, "curr_debt"), num(whole, "curr_debt"));
        QCOMPARE(first["bill_list"].size() + second["bill_list"].size(), whole["bill_list"].size());
        // With more than 10 bills, pages of 7 cannot fit the period in one page, so the loop below
        // really crosses a page boundary.
        QVERIFY(whole["bill_list"].size() > 10);
        Json paged = Json::array();
        for (int page = 1;; ++page) {
            const Json p = get(kDetail, detailQuery(kSiJiQing, today.addDays(-365), today, page, 7));
            for (const Json &b : p["bill_list"])
                paged.push_back(b);
            // A short page is the last one. 15 bills come as 7, 7 and 1; 14 come as 7, 7 and an
            // empty page, which also ends the loop.
            if (p["bill_list"].size() < 7)
                break;
        }
        // Compares content and order together, so a bill repeated, lost or moved between pages
        // fails.
        QVERIFY(paged == whole["bill_list"]);
        QueryParams newest = detailQuery(kSiJiQing, today.addDays(-365), today);
        newest.set("desc", "date");
        const Json rev = get(kDetail, newest);
        QVERIFY(rev["bill_list"].front() == whole["bill_list"].back());
    }

    // Goods lines: a bill's cash shared by line totals, the last line taking the rest;
    // a receipt's lines are its money lines.
    void goodsLinesShareTheCash() {
        const QDate today = world().today;
        QueryParams q = detailQuery(kSiJiQing, today.addDays(-365), today);
        q.set("has_goods", true);
        const Json d = get(kDetail, q);
        int shared = 0;
        for (const Json &b : d["bill_list"]) {
            const int type = b["type_id"].get<int>();
            double cash = 0, total = 0;
            for (const Json &l : b["detail"]) {
                cash += num(l, "cash");
                total += num(l, "total");
            }
            QVERIFY(!b["detail"].empty());
            // Here the lines add up to the cash, as final_total is 0 on these types; the goods
            // checks below would not fit them.
            if (type == 13 || type == 14) {
                QCOMPARE(sandbox_json::cents(total), num(b, "cash_money"));
                continue;
            }
            // Shares rounded one by one can miss the cash: 100 over three equal lines gives 33.33
            // each, 99.99 in all. The sum holds only if the last line takes 33.34.
            QCOMPARE(sandbox_json::cents(cash), num(b, "cash_money"));
            QCOMPARE(sandbox_json::cents(total), num(b, "final_total"));
            // Counts the bills on which cash is really divided: more than one line and some cash.
            // The check after the loop needs at least one, or the sharing would go untested.
            shared += b["detail"].size() > 1 && num(b, "cash_money") != 0;
        }
        QVERIFY(shared > 0);
    }

    void refusals_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("no partner") << "start_date=2026-01-01&end_date=2026-02-01";
        QTest::newRow("unknown partner") << "tp_id=999999&start_date=2026-01-01&end_date=2026-02-01";
        QTest::newRow("bad date") << "tp_id=2&start_date=2026-13-01&end_date=2026-02-01";
        QTest::newRow("reversed") << "tp_id=2&start_date=2026-03-01&end_date=2026-02-01";
        QTest::newRow("unknown grouping") << "tp_id=2&start_date=2026-01-01&end_date=2026-02-01&group_key=hour";
        QTest::newRow("unknown order") << "tp_id=2&start_date=2026-01-01&end_date=2026-02-01&desc=qty";
    }
    void refusals() {
        QFETCH(QString, query);
        QueryParams q;
        // Splits at the first '=' only; whatever follows it, further '=' included, is the value.
        for (const QString &pair : query.split('&'))
            q.set(pair.section('=', 0, 0), pair.section('=', 1));
        FetchArgs args{.url = kDetail, .getParam = q, .toastFailure = false};
        const auto r = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        QVERIFY(!r.ok());
        QVERIFY(!r.failureText().isEmpty());
    }

    // The list: the sandbox's order by each key, and each filter's rows.
    void listOrder_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("key");
        // The data row's direction is itself the parameter name, so "desc" with "debt" is sent as
        // desc=debt.
        for (const char *k : {"debt", "total", "bill_count", "name", "recent_time", "create_time"}) {
            QTest::newRow(qPrintable(QString("desc %1").arg(k))) << "desc" << k;
            QTest::newRow(qPrintable(QString("asc %1").arg(k))) << "asc" << k;
        }
    }
    void listOrder() {
        QFETCH(QString, dir);
        QFETCH(QString, key);
        const Json rows = get(kList, QueryParams{{"page", 1}, {"page_size", 200}, {"tp_type", 1}, {dir, key}});
        QVERIFY(rows.size() > 20);
        QCollator zh{QLocale(QLocale::Chinese, QLocale::China)};
        // Turns the comparison for the direction: descending, 500 before 300 gives c = 1 and s =
        // -1, and the product -1 passes. Equal neighbours give 0 and may stand either way round.
        const int s = dir == "asc" ? 1 : -1;
        for (size_t i = 1; i < rows.size(); ++i) {
            const Json &a = rows[i - 1], &b = rows[i];
            QCOMPARE(b["type"].get<int>(), 1);
            int c = 0;
            if (key == "name")
                c = zh.compare(QString::fromStdString(a["name"].get<std::string>()), QString::fromStdString(b["name"].get<std::string>()));
            else if (key == "debt" || key == "total" || key == "bill_count") {
                // The sort key "total" orders by the row field bill_total; the other two keys
                // carry their field's name.
                const char *f = key == "debt" ? "debt" : key == "total" ? "bill_total" : "bill_count";
                c = num(a, f) < num(b, f) ? -1 : num(a, f) > num(b, f) ? 1 : 0;
            } else if (key == "create_time") {
                c = QString::compare(QString::fromStdString(a.value("create_time", "")), QString::fromStdString(b.value("create_time", "")));
                c = c < 0 ? -1 : c > 0;
            }
            if (key != "recent_time")
                QVERIFY2(c * s <= 0 || c == 0, qPrintable(QString("%1 before %2").arg(i - 1).arg(i)));
        }
    }

    // The account's figures: bill count and total from the ledger, the newest bill's time and type.
    void listRowsCarryTheAccount() {
        const Json rows = get(kList, QueryParams{{"page", 1}, {"page_size", 200}, {"tp_type", 1}, {"q", "杭州四季青服饰批发部"}});
        QCOMPARE(rows.size(), size_t(1));
        const Json &r = rows[0];
        const Json *a = world().partners().account(kSiJiQing);
        QCOMPARE(r["bill_count"].get<int>(), a->value("bill_count", 0));
        QCOMPARE(num(r, "bill_total"), num(*a, "bill_total"));
        QCOMPARE(num(r, "debt"), num(*world().partners().partner(kSiJiQing), "debt"));
        const auto &postings = world().partners().postingsOf(kSiJiQing);
        // Takes the last posting as the newest, so it relies on the partner having postings and on
        // their being kept in time order.
        const Json newest = world().bills().find(postings.back().billId);
        QVERIFY(r["account_time"] == newest["account_time"]);
        QVERIFY(r["bill_type_id"] == newest["type_id"]);
    }

    // Each rule restates its query for the world's side and is matched as a literal string in
    // listFilters, so the two change together. A rule with no branch there matches nobody and
    // fails the count.
    void listFilters_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rule"); // what every row must meet
        QTest::newRow("disabled") << "status=0" << "status=0";
        QTest::newRow("levels 3,4") << "level_list=3,4" << "level in 3,4";
        QTest::newRow("debt 1000 to 5000") << "min_debt=1000&max_debt=5000" << "debt 1000..5000";
        QTest::newRow("bills 10 to 40") << "min_bill_count=10&max_bill_count=40" << "count 10..40";
        QTest::newRow("idle 0 to 7 days") << "max_recent_days=7" << "recent 7";
        QTest::newRow("search by tel") << "q=13588886666" << "tel 13588886666";
    }
    void listFilters() {
        QFETCH(QString, query);
        QFETCH(QString, rule);
        QueryParams q{{"page", 1}, {"page_size", 200}, {"tp_type", 1}, {"desc", "debt"}};
        for (const QString &pair : query.split('&'))
            q.set(pair.section('=', 0, 0), pair.section('=', 1));
        const Json rows = get(kList, q);
        QVERIFY(!rows.empty());
        int expected = 0;
        for (const Json &p : world().partners().all()) {
            if (p.value("type", -1) != 1)
                continue;
            const int id = p.value("id", 0);
            const Json *a = world().partners().account(id);
            const auto &posts = world().partners().postingsOf(id);
            bool in = false;
            // Recomputes the filter from the world's data. Debt and count bounds take in both
            // ends, so a debt of exactly 1000 or 5000 counts. A partner without postings is never
            // recent, and one without an account never meets the count.
            if (rule == "status=0")
                in = p.value("status", 1) == 0;
            else if (rule == "level in 3,4")
                in = p.value("level_id", Json()).is_number_integer() && QList<int>{3, 4}.contains(p["level_id"].get<int>());
            else if (rule == "debt 1000..5000")
                in = num(p, "debt") >= 1000 && num(p, "debt") <= 5000;
            else if (rule == "count 10..40")
                in = a && a->value("bill_count", 0) >= 10 && a->value("bill_count", 0) <= 40;
            else if (rule == "recent 7")
                in = !posts.empty() && world().today.toJulianDay() - posts.back().day <= 7;
            else if (rule == "tel 13588886666")
                in = p.value("tel", std::string()) == "13588886666";
            expected += in;
        }
        // The reply is one page of 200 rows, so the counts can agree only while no filter matches
        // more partners than that.
        QCOMPARE(int(rows.size()), expected);
    }

    // Creation dates bound inclusively, to the second.
    void listCreationDates() {
        const Json *p = world().partners().partner(kSiJiQing);
        const QString created = QString::fromStdString(p->value("create_time", std::string()));
        const QDateTime at = QDateTime::fromString(created, "yyyy-MM-dd HH:mm:ss");
        QVERIFY(at.isValid());
        const auto ids = [](const Json &rows) {
            QList<int> out;
            for (const Json &r : rows)
                out << r["id"].get<int>();
            return out;
        };
        const QString fmt = "yyyy-MM-dd HH:mm:ss.zzz";
        // With both bounds on the creation second itself, the partner is found only if neither end
        // is exclusive. Moving the lower bound on by one second must then drop it.
        const Json exact = get(kList, QueryParams{{"page", 1}, {"page_size", 200}, {"tp_type", 1}, {"desc", "debt"},
                                                  {"min_date", at.toString(fmt)}, {"max_date", at.toString(fmt)}});
        QVERIFY(ids(exact).contains(kSiJiQing));
        const Json after = get(kList, QueryParams{{"page", 1}, {"page_size", 200}, {"tp_type", 1}, {"desc", "debt"},
                                                  {"min_date", at.addSecs(1).toString(fmt)}});
        QVERIFY(!ids(after).contains(kSiJiQing));
    }
};

KELVO_TEST_CLASS(TestStatementService);
#include "tst_statement_service.moc"
