/*
 * Checks the sandbox server's trend, customer and staff performance routes by asking them over
 * HTTP and working out the same figures from the lists behind them and from the world's stored
 * bills, money moves and partners. init starts a sandbox and signs a firm in before each test. The
 * helpers below turn labels into time ranges, join paged lists and add up the store, and the tests
 * compare the two sides with a small tolerance. Dates are counted from Clock::today(), so the
 * expected values move with the day of the run. One test goes through the client's FinanceModel to
 * see the totals that come with a first page.
 */
#include "home/home_fixture.h"
#include "clock/clock.h"
#include "model/finance_model.h"
#include "sandbox/books_http.h"
#include "sandbox_bills.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "support/test_registry.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;
using books_http::get;

const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString timeText(const QDateTime &t) { return t.toString(kTime); }
// Gives an empty string for a missing key, a null or a value that is no string, so callers need no
// check of their own. A number under the key reads as empty too.
QString text(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
// A missing or non-numeric value reads as 0, so a misspelt key looks like a zero amount. Tests
// that compare sums therefore also ask for some figure above 0.
double num(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
// Just over a cent: amounts such as 10.00 and 10.01 still agree despite the noise of doubles,
// 10.00 and 10.02 do not.
bool near(double a, double b) { return std::abs(a - b) < 0.011; }

// The first and last instant of a "yyyy-MM" month or a "yyyy-Qn" quarter.
std::pair<QDateTime, QDateTime> rangeOf(const QString &label) {
    const QStringList parts = label.split(u'-');
    const int year = parts.first().toInt();
    // Quarter n starts in month 3n - 2: "2024-Q2" gives 4, so April.
    const int month = parts.last().startsWith(u'Q') ? parts.last().mid(1).toInt() * 3 - 2 : parts.last().toInt();
    const int months = parts.last().startsWith(u'Q') ? 3 : 1;
    const QDate first(year, month, 1);
    // Stepping to the next period and one day back copes with months of any length. "2024-Q2" ends
    // on 2024-06-30 and "2024-02" on 2024-02-29, each at 23:59:59.
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(months).addDays(-1), QTime(23, 59, 59))};
}

// Every row of a paged list, page by page.
QList<Json> allPages(const QString &path, QueryParams query, int pageSize) {
    QList<Json> out;
    // Bounded, so a route that kept sending full pages could not hang the test; at most 99 pages
    // are read.
    for (int page = 1; page < 100; ++page) {
        QueryParams q = query;
        q.set(QStringLiteral("page"), page);
        q.set(QStringLiteral("page_size"), pageSize);
        const books_http::Reply r = get(path, q);
        // A refused page ends the list without an error, leaving the rows read so far. Callers
        // notice it through the sizes and sums they check.
        if (!r.ok || !r.data.is_array())
            return out;
        for (const Json &row : r.data)
            out << row;
        // A short page is the last one. When the total is an exact multiple of the page size, one
        // more request brings an empty page and ends the loop.
        if (int(r.data.size()) < pageSize)
            break;
    }
    return out;
}

} // namespace

// The trend and staff routes over HTTP: every figure agrees with the list
// behind it and with the store's posted bills and money.
class TestTrendSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    // Looked up from the current sandbox at each call, so it follows the one init has just made.
    SandboxWorld &world() { return SandboxWorld::of(sb_->server()); }

    // Rows of the customer list for one kind of customer in a time range, from all its pages.
    QList<Json> customers(const QString &type, const QDateTime &start, const QDateTime &end) {
        return allPages(QStringLiteral("report/customer/list"),
                        {{QStringLiteral("start_time"), timeText(start)},
                         {QStringLiteral("end_time"), timeText(end)},
                         {QStringLiteral("type"), type}},
                        20);
    }
    // Posted bills of a type on the days from..to, by the store.
    double postedSales(const QDate &from, const QDate &to, int ownerId = 0) {
        // Counts bills with type_id 4 and a status of at least 1. Both end days belong to the
        // range, and ownerId 0 means the bills of every owner.
        double sum = 0;
        for (const Json &b : world().bills().stored()) {
            // The first ten characters are the day, so the time of a bill plays no part in whether
            // it falls in the range.
            const QDate day = QDate::fromString(text(b, "date").left(10), Qt::ISODate);
            if (b.value("type_id", 0) == 4 && b.value("status", 0) >= 1 && day >= from && day <= to
                && (!ownerId || b.value("owner_id", 0) == ownerId))
                sum += num(b, "final_total");
        }
        return sum;
    }
    // Money moves of types 4 and 14, the same two bill types the "P" detail test accepts. Days are
    // compared as text, which matches date order as long as m.date is a plain "yyyy-MM-dd"; a time
    // behind it would sort after the end day and drop that day's moves.
    double moneyIn(const QDate &from, const QDate &to) {
        double sum = 0;
        for (const SandboxMoneyMove &m : world().money().moves())
            if ((m.typeId == 4 || m.typeId == 14) && m.date >= from.toString(Qt::ISODate) && m.date <= to.toString(Qt::ISODate))
                sum += m.money;
        return sum;
    }

private Q_SLOTS:
    // The order matters: the environment is ready before the sandbox is made, and the firm is
    // signed in on that sandbox before a test sends its first request.
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb_ = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb_));
    }
    void cleanup() { sb_.reset(); }

    // Each period's new, trading and dormant customers are exactly the rows
    // the customer list gives for it; new customers and the total also agree
    // with the partners' creation times.
    void trendFiguresAreTheirLists_data() {
        // Either kind covers one year, as 12 months or 4 quarters.
        QTest::addColumn<QString>("dateType");
        QTest::addColumn<int>("periods");
        QTest::newRow("month") << "month" << 12;
        QTest::newRow("quarter") << "quarter" << 4;
    }
    void trendFiguresAreTheirLists() {
        QFETCH(QString, dateType);
        QFETCH(int, periods);
        // A customer of today: the world's own may all be older than the periods asked.
        const books_http::Reply made = books_http::post(QStringLiteral("base/customer/list"),
                                                        Json{{"name", "今日新客"}, {"tel", "13900000001"}, {"status", 1}});
        // Without this customer the sum of new ones could be 0 and the check after the loop would
        // fail for want of data.
        QVERIFY2(made.ok, qPrintable(made.msg));
        const books_http::Reply trend = get(QStringLiteral("home/block/cust_trend"), {{QStringLiteral("date_type"), dateType}});
        QVERIFY2(trend.ok, qPrintable(trend.msg));
        QCOMPARE(int(trend.data.size()), periods);
        int freshSeen = 0;
        for (const Json &p : trend.data) {
            const QString label = text(p, "date");
            const auto [start, end] = rangeOf(label);
            // The total runs on while the new count belongs to one period: a customer created on
            // 10 March is in all_count for March and each later month, but in new_count for March
            // alone.
            int all = 0, fresh = 0;
            for (const Json &c : world().partners().all()) {
                // Customers are partners of type 1; those marked sys are left out of the counts.
                if (c.value("type", 0) != 1 || c.value("sys", false))
                    continue;
                const QDateTime created = QDateTime::fromString(text(c, "create_time"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // The comparison yields 0 or 1, which is added to the count. Creation times are
                // kept to the second, so an end of 23:59:59 takes in the last one of the day.
                all += created <= end;
                fresh += created >= start && created <= end;
            }
            QCOMPARE(num(p, "all_count"), double(all));
            QCOMPARE(num(p, "new_count"), double(fresh));
            // New customers are checked three ways: by the trend row, by the list and by the
            // store. The trading and dormant ones below are compared between the two routes.
            QCOMPARE(int(customers(QStringLiteral("new"), start, end).size()), fresh);
            QCOMPARE(double(customers(QStringLiteral("active"), start, end).size()), num(p, "trade_count"));
            // The key has a capital L. In lower case num would find nothing and return 0.
            QCOMPARE(double(customers(QStringLiteral("lazy"), start, end).size()), num(p, "Lazy_count"));
            // Customers both new and trading belong to either group, so their number cannot pass
            // the smaller one.
            QVERIFY(num(p, "new_trade_count") <= std::min(num(p, "new_count"), num(p, "trade_count")));
            freshSeen += fresh;
        }
        // Guards against an empty success: with no new customer in any period the comparisons
        // above would all hold as 0 against 0.
        QVERIFY2(freshSeen > 0, "customers are dated inside the periods");
        // An active list and a trade_count that were both empty would agree as well, so the last
        // period must show some trade.
        QVERIFY(num(trend.data[periods - 1], "trade_count") > 0);
    }

    // A row carries its last trade; today's birthdays are in a list that starts today at 00:00:00.
    void customerRows() {
        const QDateTime now = Clock::now();
        const QList<Json> active = customers(QStringLiteral("active"), now.addDays(-30), now);
        QVERIFY(!active.isEmpty());
        const Json &first = active.first();
        QVERIFY(!text(first, "recent_date").isEmpty());
        QVERIFY(first.at("final_total").is_number());
        QVERIFY(first.value("id", 0) > 0);
        QVERIFY(!text(first, "name").isEmpty());
        // Dates written alike sort as text in time order. Equal ones may stand side by side.
        for (qsizetype i = 1; i < active.size(); ++i) // the most recent trade first
            QVERIFY(text(active[i - 1], "recent_date") >= text(active[i], "recent_date"));

        // all() is read here as const, so the chosen customer is fetched again by id as a pointer
        // that can be written through. The loop runs on to the end, which leaves the last customer
        // that fits.
        Json *someone = nullptr;
        for (const Json &c : world().partners().all())
            if (c.value("type", 0) == 1 && !c.value("sys", false))
                someone = world().partners().partner(c.value("id", 0));
        QVERIFY(someone);
        // Born in a leap year, so that a leap day is a birthday as it is.
        (*someone)["birthday"] =
            QDate(1988, Clock::today().month(), Clock::today().day()).toString(Qt::ISODate).toStdString();
        const QDateTime todayStart(Clock::today(), QTime(0, 0));
        // Reduces rows to their ids, so a customer can be looked up in a list without comparing
        // whole rows.
        const auto ids = [](const QList<Json> &rows) {
            QList<int> out;
            for (const Json &r : rows)
                out << r.value("id", 0);
            return out;
        };
        QVERIFY(ids(customers(QStringLiteral("birthday"), todayStart, now.addDays(7))).contains(someone->value("id", 0)));
        // The same birthday with a start one second before midnight must be missing: a birthday
        // counts from 00:00:00 of its day, which a start at 23:59:59 has already passed.
        const QDateTime todayEnd(Clock::today(), QTime(23, 59, 59));
        const int id = someone->value("id", 0);
        QVERIFY(!ids(customers(QStringLiteral("birthday"), todayEnd, now.addDays(7))).contains(id));
    }

    void customerListRefusals_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        // Each case spoils one parameter and keeps the others good, so the message can be traced
        // to it: here an unknown type with a proper range, below a known type with an empty start.
        QTest::newRow("kind") << "old" << "2024-05-01 00:00:00.000" << "参数 type 无效";
        QTest::newRow("no start") << "new" << "" << "时间范围无效";
    }
    void customerListRefusals() {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, message);
        const books_http::Reply r = get(QStringLiteral("report/customer/list"),
                                        {{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 20},
                                         {QStringLiteral("start_time"), start},
                                         {QStringLiteral("end_time"), QStringLiteral("2024-05-31 23:59:59.000")},
                                         {QStringLiteral("type"), type}});
        QVERIFY(!r.ok);
        // The exact wording is compared, so a change of a message on the server has to be made in
        // the data rows as well.
        QCOMPARE(r.msg, message);
    }

    // Days page back over the world's year, newest first, each the store's posted
    // sales and money; past the year's first day the pages end.
    void saleTrendPagesBackOverTheYear() {
        const QDate today = Clock::today();
        QList<Json> days = allPages(QStringLiteral("home/block/sale_trend"), {{QStringLiteral("date_type"), QStringLiteral("day")}}, 20);
        // At 20 a page this is 18 full pages and one of 5, whose shortness ends the reading.
        QCOMPARE(days.size(), 365);
        QCOMPARE(text(days.first(), "date"), today.toString(Qt::ISODate));
        // Today is the first of the 365 days, which puts the last one 364 days back.
        QCOMPARE(text(days.last(), "date"), today.addDays(-364).toString(Qt::ISODate));
        double sales = 0, cash = 0;
        for (const Json &d : days) {
            sales += num(d, "sale_total");
            cash += num(d, "cash_money");
        }
        // Keeps the two comparisons below from passing as 0 against 0.
        QVERIFY(sales > 0 && cash > 0);
        // Allows one cent for each day, 3.65 over 365 days, as small differences of single days
        // add up in the sum.
        QVERIFY(std::abs(sales - postedSales(today.addDays(-364), today)) < 0.01 * days.size());
        QVERIFY(std::abs(cash - moneyIn(today.addDays(-364), today)) < 0.01 * days.size());
        const QDate some = today.addDays(-45);
        // Index 45 is 45 days back, since today has index 0. It lies on the third page of 20, so a
        // repeated or skipped row at a page break would show up here as a wrong date.
        const Json &row = days[45];
        QCOMPARE(text(row, "date"), some.toString(Qt::ISODate));
        QVERIFY(near(num(row, "sale_total"), postedSales(some, some)));
        QVERIFY(near(num(row, "cash_money"), moneyIn(some, some)));

        const books_http::Reply months = get(QStringLiteral("home/block/sale_trend"),
                                             {{QStringLiteral("date_type"), QStringLiteral("month")},
                                              {QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 12}});
        QCOMPARE(int(months.data.size()), 12);
        // Counting from the first of the month keeps the steps exact: from 1 May, one month back
        // is 1 April and one day back is 30 April.
        const QDate thisMonth(today.year(), today.month(), 1);
        QCOMPARE(text(months.data[0], "date"), thisMonth.toString(QStringLiteral("yyyy-MM")));
        // Index 1 is last month, which is over, so its range runs to the day before this month
        // begins.
        QVERIFY(near(num(months.data[1], "sale_total"),
                     postedSales(thisMonth.addMonths(-1), thisMonth.addDays(-1))));
    }

    // The first page of days or months tells the sums and the number of every
    // page together, the rows the client would load by scrolling to the end.
    void saleTrendFirstPageTellsTheWhole_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("days") << QStringLiteral("day");
        QTest::newRow("months") << QStringLiteral("month");
    }
    void saleTrendFirstPageTellsTheWhole() {
        QFETCH(QString, kind);
        // The expected totals are added up from the pages themselves and then held against what
        // the first page alone reports.
        const QList<Json> all = allPages(QStringLiteral("home/block/sale_trend"), {{QStringLiteral("date_type"), kind}}, 20);
        double sales = 0, cash = 0;
        for (const Json &d : all) {
            sales += num(d, "sale_total");
            cash += num(d, "cash_money");
        }
        QVERIFY(sales > 0 && cash > 0);
        // Goes through the client's model, so this covers the reading of the sums and the count as
        // well as the route.
        const ReportPage<SaleTrendData> first = QCoro::waitFor(FinanceModel::getSaleTrendPage(kind, 1, 20));
        // Holds for months too, so the list of months has to fill a whole page of 20.
        QCOMPARE(first.rows.size(), 20);
        // Compared as an optional, so a first page that brings no count fails here instead of
        // passing as 0.
        QCOMPARE(first.count, std::optional<qint64>(all.size()));
        QVERIFY2(near(first.sums.value(QStringLiteral("sale_total")), sales),
                 qPrintable(QString("%1 %2").arg(first.sums.value(QStringLiteral("sale_total"))).arg(sales)));
        QVERIFY(near(first.sums.value(QStringLiteral("cash_money")), cash));
        // a later page tells nothing of the whole
        QVERIFY(!QCoro::waitFor(FinanceModel::getSaleTrendPage(kind, 2, 20)).count);
    }

    // The bills of a day's figure add up to it: sales for "S", the money brought for "P".
    void saleTrendDetailAddsUp_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("amount");
        // The figure is the key in the trend row and the amount the key in its bills. Sales go by
        // different names on the two sides, collections by the same one.
        QTest::newRow("sales") << "S" << "sale_total" << "cart_total";
        QTest::newRow("collections") << "P" << "cash_money" << "cash_money";
    }
    void saleTrendDetailAddsUp() {
        QFETCH(QString, type);
        QFETCH(QString, figure);
        QFETCH(QString, amount);
        // Reads 60 days in a single page, enough to choose a busy one from.
        const books_http::Reply days = get(QStringLiteral("home/block/sale_trend"),
                                           {{QStringLiteral("date_type"), QStringLiteral("day")},
                                            {QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 60}});
        QVERIFY(days.ok);
        // Starts as a null value, so the first day is taken whatever its figure; after that a day
        // must be strictly larger to replace it. With no days at all it stays null, num gives 0
        // and the check below fails.
        Json busiest;
        for (const Json &d : days.data)
            if (!busiest.is_object() || num(d, figure.toLatin1()) > num(busiest, figure.toLatin1()))
                busiest = d;
        QVERIFY(num(busiest, figure.toLatin1()) > 0);
        const QDate day = QDate::fromString(text(busiest, "date"), Qt::ISODate);
        // The range is the whole chosen day, from midnight to 23:59:59, read in pages of 30.
        const QList<Json> bills = allPages(QStringLiteral("report/sale_trend/detail"),
                                           {{QStringLiteral("start_time"), timeText(QDateTime(day, QTime(0, 0)))},
                                            {QStringLiteral("end_time"), timeText(QDateTime(day, QTime(23, 59, 59)))},
                                            {QStringLiteral("type"), type}},
                                           30);
        double sum = 0;
        for (const Json &b : bills) {
            sum += num(b, amount.toLatin1());
            QCOMPARE(text(b, "date").left(10), day.toString(Qt::ISODate));
            const int billType = b.value("type_id", 0);
            // Under "S" every bill has to be of type 4, while "P" may also bring those of type 14.
            QVERIFY(billType == 4 || (type == "P" && billType == 14));
        }
        QVERIFY2(near(sum, num(busiest, figure.toLatin1())), qPrintable(QString::number(sum)));
    }

    // The staff list's profit is the report centre's; its sales the member's posted
    // sales; "asc" turns the order; the detail's bills are the member's sales and returns.
    void performanceAgreesWithTheBooks() {
        const QDate today = Clock::today();
        // Starts at midnight 90 days ago and ends tonight, 91 days in all. Both routes and
        // postedSales get this same span, otherwise their sums could not agree.
        const QString start = timeText(QDateTime(today.addDays(-90), QTime(0, 0)));
        const QString end = timeText(QDateTime(today, QTime(23, 59, 59)));
        // The sort column is the value and the direction is the key: "desc" here, "asc" in the
        // later request.
        const books_http::Reply list = get(QStringLiteral("report/performance/list"),
                                           {{QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end},
                                            {QStringLiteral("desc"), QStringLiteral("sale_total")}});
        QVERIFY2(list.ok, qPrintable(list.msg));
        const books_http::Reply overall = get(QStringLiteral("report/center/overall"),
                                              {{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 50}, {QStringLiteral("show_sale"), true},
                                               {QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end}});
        QVERIFY2(overall.ok, qPrintable(overall.msg));
        // The overall report answers with a single row of totals, which is read below as the other
        // side of the profit check.
        QCOMPARE(int(overall.data.size()), 1);
        QVERIFY(list.data.size() > 1);
        const Json totals = overall.data[0];
        double profit = 0;
        for (const Json &row : list.data) {
            profit += num(row, "profit");
            // The row's id is the owner of the bills. postedSales treats 0 as everyone, so a row
            // without an id would be held against the sales of the whole staff.
            QVERIFY(near(num(row, "sale_total"), postedSales(today.addDays(-90), today, row.value("id", 0))));
        }
        QVERIFY2(near(profit, num(totals, "sale_profit")), qPrintable(QString::number(profit)));
        for (size_t i = 1; i < list.data.size(); ++i)
            QVERIFY(num(list.data[i - 1], "sale_total") >= num(list.data[i], "sale_total"));
        // Sorts by another column as well as the other way round, so a server that ignored the key
        // and kept the order by sales would be likely to fail.
        const books_http::Reply asc = get(QStringLiteral("report/performance/list"),
                                          {{QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end},
                                           {QStringLiteral("asc"), QStringLiteral("profit")}});
        QVERIFY(asc.ok);
        for (size_t i = 1; i < asc.data.size(); ++i)
            QVERIFY(num(asc.data[i - 1], "profit") <= num(asc.data[i], "profit"));

        // The first row has the highest sales, as the order was just checked, and its bills are
        // read in full below.
        const Json &top = list.data[0];
        const int owner = top.value("id", 0);
        QList<Json> bills;
        Json first;
        // allPages wants an array as data, while this route sends an object with the bills under
        // bill_list, so the pages are walked here by hand.
        for (int page = 1; page < 200; ++page) {
            const books_http::Reply info = get(QStringLiteral("report/performance/info"),
                                               {{QStringLiteral("page"), page}, {QStringLiteral("page_size"), 10},
                                                {QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end},
                                                {QStringLiteral("owner_id"), owner}});
            QVERIFY2(info.ok, qPrintable(info.msg));
            // The lists of goods and partners are checked from the first page alone.
            if (page == 1)
                first = info.data;
            for (const Json &b : info.data["bill_list"])
                bills << b;
            // Fewer than 10 bills, the page size asked for, means the last page.
            if (info.data["bill_list"].size() < 10)
                break;
        }
        int sales = 0;
        double saleSum = 0, profitSum = 0;
        for (const Json &b : bills) {
            const int type = b.value("type_id", 0);
            QVERIFY(type == 4 || type == 5);
            // Type 4 adds and type 5 takes away, so the sign of a total must fit its type; 0 is
            // allowed for both.
            QVERIFY(type == 4 ? num(b, "total") >= 0 : num(b, "total") <= 0);
            sales += type == 4;
            // Returns stay out of the sales but count in the profit. A sale of 100 and a return of
            // -30 give a saleSum of 100, while the profit of both bills is added.
            saleSum += type == 4 ? num(b, "total") : 0;
            profitSum += num(b, "profit");
        }
        QCOMPARE(sales, top.value("sale_bill_count", 0));
        QVERIFY(near(saleSum, num(top, "sale_total")));
        // One cent for each bill plus the usual margin: with 50 bills the profits may differ by up
        // to 0.511.
        QVERIFY(std::abs(profitSum - num(top, "profit")) < 0.01 * bills.size() + 0.011);
        const Json goods = first["goods_list"], partners = first["tp_list"];
        // Both lists are short rankings of at most three entries. They must not be empty, because
        // goods[0] and partners[0] are read below.
        QVERIFY(!goods.empty() && goods.size() <= 3);
        QVERIFY(!partners.empty() && partners.size() <= 3);
        for (size_t i = 1; i < goods.size(); ++i)
            QVERIFY(num(goods[i - 1], "total") >= num(goods[i], "total"));
        QVERIFY(!text(goods[0], "name").isEmpty() && !text(partners[0], "name").isEmpty());
    }

    // An unset period is the key alone: the member's whole history.
    void performanceInfoWithoutPeriod() {
        const books_http::Reply info = get(QStringLiteral("report/performance/info"),
                                           {{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 10},
                                            {QStringLiteral("start_time"), std::nullopt},
                                            {QStringLiteral("end_time"), std::nullopt},
                                            {QStringLiteral("owner_id"), 1}});
        QVERIFY2(info.ok, qPrintable(info.msg));
        // A full first page shows that leaving the period unset does not shut the bills out.
        QCOMPARE(int(info.data["bill_list"].size()), 10);
        // The period keys are left out along with the owner, and the refusal must name owner_id.
        const books_http::Reply none = get(QStringLiteral("report/performance/info"),
                                           {{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 10}});
        QVERIFY(!none.ok);
        QCOMPARE(none.msg, QStringLiteral("参数 owner_id 无效"));
    }
};

KELVO_TEST_CLASS(TestTrendSandbox);
#include "tst_trend_sandbox.moc"
