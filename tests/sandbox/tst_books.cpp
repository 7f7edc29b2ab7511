/*
 * Checks the cost bookkeeping of a simulated firm by working out the same figure in two ways and
 * comparing them. Short scripts of bills posted over HTTP pin the moving average to hand-worked
 * numbers, while the generated firms are held to identities: stock value against the flow of the
 * lines, day totals against a walk over those lines. The helpers on top turn bill lines into
 * expected values, and the test classes below feed them worlds that are emptied, generated or
 * changed through the routes. Helpers that return a value report trouble as text, because the
 * QtTest check macros can only leave a function returning void.
 */
#include "books_http.h"
#include "clock/clock.h"
#include "sandbox_report.h"
#include "support/test_registry.h"
#include "world_costs.h"

#include <QTest>
#include <QUrlQuery>

namespace books_test {

using namespace books_http;

// Runs a script of bills over HTTP in an emptied firm, one step a bill:
//   "buy Q P [@D]"  a purchase of Q at P (D days back)   "sell Q [@D]"  a sale
//   "ret Q [of N]"  a sale return (naming step N's sale)  "move Q"  a transfer 1 → 2
//   "gain Q"        a stock gain                          "undo N"  step N back to draft
// and keeps the bill id of each step.
struct Script {
    // Set by the caller before run(); each step of a script trades this one SKU, so every bill has
    // a single line.
    Sku sku;
    // Steps count from 1 in the scripts, so the bill of step N sits at index N - 1. That only
    // holds while each successful step appends exactly one entry.
    QList<int> ids;
    // Filled by fail() with the step's text and the server's message; the test prints it when
    // run() returns false.
    QString failure;

    // Stops at the first refused bill, since the numbers of later steps and the expected costs
    // rest on the earlier ones having been posted. A word starting with @ is taken out before the
    // others are counted, so it may stand anywhere after the verb without shifting quantity or
    // price.
    bool run(const QStringList &steps) {
        for (const QString &step : steps) {
            const QStringList w = step.split(u' ', Qt::SkipEmptyParts);
            int back = 0;
            QStringList args;
            for (const QString &a : w.mid(1))
                if (a.startsWith(u'@'))
                    back = a.mid(1).toInt();
                else
                    args << a;
            // "@1" gives yesterday, and no mark gives today. A back-dated step is thus posted
            // later than the bills before it but dated earlier, which is what forces a re-costing.
            const QDate day = Clock::today().addDays(-back);
            const double qty = args.value(0).toDouble();
            Json body;
            if (w[0] == "undo") {
                // In "undo 2" the argument 2 picks ids[1]. QList::value gives 0 rather than
                // asserting when the step number is out of range.
                const Reply r = post("bill/rollback", Json{{"id", ids.value(args.value(0).toInt() - 1)}});
                if (!r.ok)
                    return fail(step, r.msg);
                // A rollback makes no bill, but the 0 keeps its place in the list: without it, a
                // step after an undo would be found one index too low.
                ids.append(0);
                continue;
            }
            // Sales and returns are all priced at 30, so a test's profit depends on its quantity
            // and cost alone. "ret 5 of 3" passes on the bill id kept for step 3, while a plain
            // "ret 5" passes 0 and so names no sale.
            if (w[0] == "buy")
                body = billBody(1, sku, qty, args.value(1).toDouble(), day);
            else if (w[0] == "sell")
                body = billBody(4, sku, qty, 30, day);
            else if (w[0] == "ret")
                body = billBody(5, sku, qty, 30, day, 1, 0, args.value(1) == "of" ? ids.value(args.value(2).toInt() - 1) : 0);
            else if (w[0] == "move")
                body = billBody(7, sku, qty, 0, day, 1, 2);
            else if (w[0] == "gain")
                body = billBody(8, sku, qty, 0, day);
            const Reply r = post("bill/info", body);
            if (!r.ok)
                return fail(step, r.msg);
            ids.append(r.data.value("id", 0));
        }
        return true;
    }
    // Returns false so that run() can record the reason and leave in one statement.
    bool fail(const QString &step, const QString &msg) {
        failure = step + ": " + msg;
        return false;
    }
};

// The cost per base unit a warehouse holds the goods at, as goods_distribute shows it.
double unitCostShown(int goodsId, int whseId) {
    const Reply r = get("report/stock/goods_distribute", {{"goods_id", QString::number(goodsId)}});
    for (const auto &row : r.data)
        if (row.value("whse_id", 0) == whseId)
            return row.value("price", 0.0);
    // No row for the warehouse. A negative cost cannot be mistaken for an expected one, so the
    // comparison in costCases fails instead of matching a default 0.
    return -1;
}

// What the lines say a goods in a warehouse holds, at cost: the opening stock
// at the purchase price, what came in less what went out, and what the books
// revalued (adjustments, stock run out held at the average).
QHash<QPair<int, int>, double> flowOfLines(const SandboxWorld &w) {
    // Keyed by goods and warehouse, and holding only what the lines moved. The opening value and
    // the revaluation come from the holding and are added in valueIdentityFault.
    QHash<QPair<int, int>, double> flow;
    for (const SandboxBooks::Line &l : w.books().lines()) {
        // Lines that are no longer alive stay in the list, so each walk over it has to skip them
        // or a rolled-back bill would still count.
        if (!l.alive)
            continue;
        // The type decides the sign: 1, 5, 8 and 10 bring value in, 2, 4 and 9 take it out. A new
        // bill type that moves stock needs a case here, or the default drops it and the identity
        // breaks by its cost.
        switch (l.typeId) {
        case 1: case 5: case 8: case 10: flow[{l.goodsId, l.whseId}] += l.costTotal; break;
        case 2: case 4: case 9: flow[{l.goodsId, l.whseId}] -= l.costTotal; break;
        // One line moves both warehouses by the same cost, so a transfer leaves the firm's total
        // unchanged. Moving 4 at 11.5 takes 46 from whseId and adds 46 to whseInId.
        case 7:
            flow[{l.goodsId, l.whseId}] -= l.costTotal;
            flow[{l.goodsId, l.whseInId}] += l.costTotal;
            break;
        // An assembly has both directions in one bill: product lines add their cost, the other
        // lines take theirs away.
        case 11: flow[{l.goodsId, l.whseId}] += l.product ? l.costTotal : -l.costTotal; break;
        default: break;
        }
    }
    return flow;
}

// For each goods and warehouse: opening value + what came in − what went out
// (from the lines' costs) = the stock's quantity at the current cost.
QString valueIdentityFault(const SandboxWorld &w) {
    // Returns the first mismatch as text and an empty string when all holdings agree. Value and
    // quantity are tested apart, because a wrong quantity at a wrong cost could still give the
    // right value.
    const auto flow = flowOfLines(w);
    QHash<QPair<int, int>, double> baseQty;
    // SKUs of one goods may be counted in different units. Each quantity is multiplied by its
    // unit's rate before summing, since the holding keeps one quantity per goods and warehouse.
    for (const SandboxStock::Sku &s : w.stock().allSkus())
        baseQty[{s.key.goodsId, s.key.whseId}] += s.qty * w.goods().unitRate(s.key.goodsId, s.key.specId);
    for (const auto &[goods, whse] : w.books().holdings()) {
        const SandboxBooks::Holding h = w.books().holding(goods, whse);
        const double books = h.openingValue + flow.value({goods, whse}) + h.revalued;
        // Mind the order of the arguments: stockValue takes the warehouse first, holding takes the
        // goods first. Both are plain ints, so the compiler would not notice a swap.
        const double shown = w.books().stockValue(whse, goods);
        // The allowance is one cent plus a share of the value for rounding over many lines. A
        // stock worth 1,000,000 may differ by 0.01 + 0.1 = 0.11.
        if (std::abs(books - shown) > 0.01 + 1e-7 * std::abs(shown))
            return QStringLiteral("goods %1 whse %2: the flow gives %3, the stock is worth %4").arg(goods).arg(whse).arg(books).arg(shown);
        if (std::abs(h.qty - baseQty.value({goods, whse})) > 1e-6)
            return QStringLiteral("goods %1 whse %2: the books hold %3, the stock %4").arg(goods).arg(whse).arg(h.qty).arg(baseQty.value({goods, whse}));
    }
    return {};
}

// The firm's sales, cost of sales and profit over a period, from the lines one by one.
struct Sales {
    // Net figures: returns are already taken off all three.
    double amount = 0, cost = 0, profit = 0;
};
// Both ends of the period count. This walk is the independent side of checkSales, so it must not
// use the day totals itself.
Sales salesOfLines(const SandboxWorld &w, const QDate &from, const QDate &to) {
    Sales s;
    for (const SandboxBooks::Line &l : w.books().lines()) {
        if (!l.alive || (l.typeId != 4 && l.typeId != 5))
            continue;
        const QDate day = QDate::fromJulianDay(l.day());
        if (day < from || day > to)
            continue;
        // A return lowers both sales and cost of sales. One of 150 that cost 57.5 adds -150 and
        // -57.5.
        const double sign = l.typeId == 5 ? -1 : 1;
        s.amount += sign * l.amount;
        s.cost += sign * l.costTotal;
        // Added without the sign, unlike the two sums above: checkSales expects the total to equal
        // amount less cost, so a return's profit() has to be negative by itself.
        s.profit += l.profit();
    }
    return s;
}

// The slack covers floating-point noise only, absolute up to 1 and relative to b above it. An
// expected value must therefore be written as the route rounds it: 14.33 does not match 14.3333.
bool sameFigure(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

// The scripted cases, where each expected cost can be worked out by hand because the firm starts
// with no business of its own.
class TestSandboxBooks : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

private Q_SLOTS:
    // QtTest runs this before every test function and again before every data row, so no script
    // sees the bills of another. The clearing matters for the numbers: any stock left over would
    // enter the averages.
    void init() {
        sb = std::make_unique<TestSandbox>();
        signIn(*sb, QStringLiteral("13800138000"));
        SandboxWorld::of(sb->server()).clearBusiness();
    }
    // Runs after a failed row as well, so the sandbox is gone before init() makes the next one.
    void cleanup() { sb.reset(); }

    // Each script's bills, then what a step's bill cost ("cost N X": bill/info's
    // cost_total) and what a warehouse holds the goods at ("unit W X").
    void costCases_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("checks");
        // (10 × 10 + 10 × 13) / 20 = 230 / 20 = 11.5, the starting point of most rows below.
        QTest::newRow("two purchases average") << QStringList{"buy 10 10", "buy 10 13"} << QStringList{"unit 1 11.5"};
        QTest::newRow("a sale goes out at the average")
            << QStringList{"buy 10 10", "buy 10 13", "sell 5"} << QStringList{"cost 3 57.5", "unit 1 11.5"};
        // After the sale 15 remain at 11.5, worth 172.5. Ten more at 20 make 372.5 for 25, or 14.9
        // each. The return brings back the sale's own 57.5, giving 430 / 30 = 14.33.
        QTest::newRow("a return naming its sale comes back at the sale's cost")
            << QStringList{"buy 10 10", "buy 10 13", "sell 5", "buy 10 20", "ret 5 of 3"}
            << QStringList{"cost 5 57.5", "unit 1 14.33"};
        // The same bills, but with no sale to look up the 5 come back at the 14.9 then current:
        // 74.5 instead of 57.5.
        QTest::newRow("a return naming no sale comes back at the current cost")
            << QStringList{"buy 10 10", "buy 10 13", "sell 5", "buy 10 20", "ret 5"} << QStringList{"cost 5 74.5"};
        QTest::newRow("a transfer carries the cost")
            << QStringList{"buy 10 10", "buy 10 13", "move 4"} << QStringList{"cost 3 46", "unit 2 11.5", "unit 1 11.5"};
        QTest::newRow("a stock gain comes in at the current cost")
            << QStringList{"buy 10 10", "buy 10 13", "gain 2"} << QStringList{"cost 3 23", "unit 1 11.5"};
        // The sale was first costed at 10 each, 50 in all. The purchase dated yesterday then comes
        // before it, the average becomes 11.5 and the sale's cost has to rise to 57.5.
        QTest::newRow("a purchase back-dated before a sale re-costs it")
            << QStringList{"buy 10 10", "sell 5", "buy 10 13 @1"} << QStringList{"cost 2 57.5", "unit 1 11.5"};
        // The re-costing must follow the goods into warehouse 2: the 4 moved units go from 40 to
        // 46, and their new home shows 11.5.
        QTest::newRow("a purchase back-dated before a transfer re-costs what it carried")
            << QStringList{"buy 10 10", "move 4", "buy 10 13 @1"} << QStringList{"cost 2 46", "unit 2 11.5"};
        // Without the purchase at 13 the sale draws on 10 at 10 again, so its cost falls from 57.5
        // to 50.
        QTest::newRow("rollback restores the cost before")
            << QStringList{"buy 10 10", "buy 10 13", "sell 5", "undo 2"} << QStringList{"cost 3 50", "unit 1 10"};
        // With the sale gone, the return has no cost to copy. The three purchases hold 430 for 30,
        // and 5 × 14.3333 is 71.67.
        QTest::newRow("the sale's rollback sends its return to the current cost")
            << QStringList{"buy 10 10", "buy 10 13", "sell 5", "buy 10 20", "ret 5 of 3", "undo 3"}
            << QStringList{"cost 5 71.67"};
    }
    void costCases() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, checks);
        Script script{plainSku(SandboxWorld::of(sb->server()))};
        QVERIFY(script.sku.goodsId);
        QVERIFY2(script.run(steps), qPrintable(script.failure));
        // Kept bill by bill as they came, then the books built again at once from the bills.
        for (const bool rebuilt : {false, true}) {
            // The second round puts the same checks to books computed afresh. A difference between
            // the rounds means the bill-by-bill upkeep and the full rebuild have drifted apart.
            if (rebuilt)
                SandboxWorld::of(sb->server()).books().rebuild();
            for (const QString &check : checks) {
                const QStringList w = check.split(u' ');
                const double want = w[2].toDouble();
                const QString where = check + (rebuilt ? " (rebuilt)" : "");
                if (w[0] == "cost") {
                    // For "cost N X" the second word is a step number, for "unit W X" it is a
                    // warehouse.
                    const int id = script.ids.value(w[1].toInt() - 1);
                    const Reply r = get("bill/info", {{"id", QString::number(id)}});
                    QVERIFY2(r.ok, qPrintable(r.msg));
                    // Checked on its own first, because value() would turn a missing key into 0
                    // and hide that the route left it out.
                    QVERIFY2(r.data.contains("cost_total"), qPrintable(where));
                    QVERIFY2(sameFigure(r.data.value("cost_total", 0.0), want), qPrintable(where));
                    // A script's bill has one line, so that line must carry the whole cost of the
                    // bill.
                    QVERIFY2(sameFigure(r.data["rows"][0]["details"][0].value("cost_total", 0.0), want), qPrintable(where));
                } else {
                    QVERIFY2(sameFigure(unitCostShown(script.sku.goodsId, w[1].toInt()), want), qPrintable(where));
                }
            }
        }
    }

    // A sale's profit is its amount less its cost, line by line and on the bill.
    void aSaleCarriesItsProfit() {
        Script script{plainSku(SandboxWorld::of(sb->server()))};
        QVERIFY2(script.run({"buy 10 10", "buy 10 13", "sell 5"}), qPrintable(script.failure));
        const Reply r = get("bill/info", {{"id", QString::number(script.ids[2])}});
        // 5 sold at 30 make 150, and at the average of 11.5 they cost 57.5, which leaves 92.5.
        QCOMPARE(r.data.value("profit", 0.0), 150 - 57.5);
        QCOMPARE(r.data["rows"][0]["details"][0].value("cost_price", 0.0), 11.5);
        QCOMPARE(r.data["rows"][0]["details"][0].value("profit", 0.0), 150 - 57.5);
        QCOMPARE(r.data["rows"][0].value("profit", 0.0), 150 - 57.5);
    }
};

// The firm's sales over a period: the day totals agree with the lines, profit = sales − cost of sales.
void checkSales(const SandboxWorld &w, const QDate &from, const QDate &to) {
    SandboxReportQuery q{.start = from, .end = to, .types = {4, 5}, .group = SandboxReportQuery::Group::none};
    // Makes sure the day totals can answer this query; otherwise the comparison with the lines
    // would not test them.
    QVERIFY(q.byDayTotals());
    const SandboxReportResult byDays = sandboxReport(w, q);
    const Sales lines = salesOfLines(w, from, to);
    // A period without sales would let the comparisons below pass as 0 against 0.
    QVERIFY(lines.cost > 0);
    QCOMPARE(cents(byDays.sum.cost), cents(lines.cost));
    QCOMPARE(cents(byDays.sum.amount), cents(lines.amount));
    QCOMPARE(cents(byDays.sum.profit), cents(lines.amount - lines.cost));
    QCOMPARE(cents(lines.profit), cents(lines.amount - lines.cost));
}

// A generated firm: its stock values follow from the lines, its cost of sales from the day totals.
void checkFirm(const SandboxWorld &w) {
    // A failed check inside checkSales leaves only that helper, so the second period is still
    // tested after the first has failed.
    const QString fault = valueIdentityFault(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    checkSales(w, w.today.addDays(-364), w.today);
    // A period that ends before today shows whether both bounds cut the totals, which the full
    // year up to today cannot.
    checkSales(w, w.today.addDays(-90), w.today.addDays(-30));
}

// The large firm alone: its generation takes most of a test's time.
class TestBooksOfTheLargeFirm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Generated, and after bills of every kind that re-cost what came later are
    // taken back: the year's first purchase, sale, sale return, transfer and
    // assembly; then deleted.
    void generatedFirmBalances() {
        // Made for this test alone, since the rollbacks and deletions below change it.
        const auto w = SandboxWorld::make(SandboxWorld::Firm::large, Clock::today());
        checkFirm(*w);
        const QStringList faults = world_costs::costFaults(*w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        const auto &bills = w->bills().documents();
        QList<int> undo;
        // The break leaves only the inner loop, so each type gives its first posted bill. The ids
        // are gathered before anything is rolled back, so the list is not being walked while bills
        // change.
        for (const int type : {1, 4, 5, 7, 11})
            for (const Json &b : bills)
                if (b.value("type_id", 0) == type && b.value("status", 0) >= 1) {
                    undo.append(b.value("id", 0));
                    break;
                }
        QCOMPARE(undo.size(), 5); // one of each kind
        for (const int id : std::as_const(undo)) {
            const auto refused = w->bills().rollback(id);
            // Three outcomes: no value means there is no such bill, a text is the reason for a
            // refusal, and an empty text is success.
            QVERIFY2(refused && refused->isEmpty(), qPrintable(refused.value_or(QStringLiteral("no bill"))));
            // A bill back in draft must have no lines left in the books.
            QVERIFY(w->books().linesOf(id).empty());
        }
        checkFirm(*w);
        // The bills are drafts by now, so deleting them must not move any figure; the last
        // checkFirm confirms it.
        for (const int id : std::as_const(undo))
            QVERIFY(w->bills().remove(id) == QString());
        checkFirm(*w);
    }
};

// The books of every firm, as generated and after a run of bills over HTTP.
class TestBooksIdentities : public QObject {
    Q_OBJECT


private Q_SLOTS:
    void generatedFirmsBalance_data() {
        QTest::addColumn<QString>("firm");
        for (const char *firm : {"garment", "food", "electronics"})
            QTest::newRow(firm) << QString::fromLatin1(firm);
    }
    void generatedFirmsBalance() {
        QFETCH(QString, firm);
        // The worlds are only read here, with no server or sign-in between the test and the books.
        checkFirm(SandboxWorld::prototype(SandboxWorld::firmNamed(firm)));
    }

    // Posted, back-dated, rolled back and re-saved bills over HTTP keep the
    // identities, and every route shows the same stock value.
    void aRunOfBillsKeepsTheBooks() {
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        SandboxWorld &w = SandboxWorld::of(sb.server());
        const Sku sku = plainSku(w);
        const QDate today = Clock::today();
        QVERIFY(post("bill/info", billBody(1, sku, 20, 9, today.addDays(-40))).ok);
        const Reply sale = post("bill/info", billBody(4, sku, 3, 30, today));
        QVERIFY2(sale.ok, qPrintable(sale.msg));
        // Posted after today's sale but dated ten days earlier, so it slips in ahead of a bill
        // already costed.
        QVERIFY(post("bill/info", billBody(4, sku, 2, 30, today.addDays(-10))).ok);
        QVERIFY(post("bill/info", billBody(7, sku, 2, 0, today.addDays(-5), 1, 2)).ok);
        // an old purchase paid in full at the counter (no payment wrote it off)
        int oldPurchase = 0;
        // The age of over 100 days puts the purchase ahead of the bills posted above, so its
        // rollback has to re-cost a long stretch of later lines.
        for (const Json &b : w.bills().documents())
            if (b.value("type_id", 0) == 1 && b.value("status", 0) == 1
                && b.value("cash_money", 0.0) >= b.value("final_total", 0.0)
                && QDate::fromString(QString::fromStdString(b.value("date", std::string())), Qt::ISODate) < today.addDays(-100)) {
                oldPurchase = b.value("id", 0);
                break;
            }
        QVERIFY(oldPurchase);
        const Reply undone = post("bill/rollback", Json{{"id", oldPurchase}});
        QVERIFY2(undone.ok, qPrintable(undone.msg));
        // Saving under the same id replaces the sale of 3 by one of 4. The checks on linesOf below
        // would find two lines, or the old quantity, if the first version stayed in the books.
        Json again = billBody(4, sku, 4, 30, today);
        again["id"] = sale.data.value("id", 0);
        QVERIFY(call(Method::PUT, "bill/info", again).ok);

        const QString fault = valueIdentityFault(w);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        checkSales(w, today.addDays(-364), today);
        const Reply resaved = get("bill/info", {{"id", QString::number(sale.data.value("id", 0))}});
        const auto saleLines = w.books().linesOf(sale.data.value("id", 0));
        QCOMPARE(int(saleLines.size()), 1);
        QCOMPARE(saleLines[0]->qty, 4.0);
        // The cost is taken at the moment of the line, not at the present average, and rounded to
        // cents as the route gives it.
        QCOMPARE(resaved.data.value("cost_total", 0.0),
                 cents(4 * w.books().unitCostAt(sku.goodsId, 1, saleLines[0]->time)));

        // one valuation in every route
        const double value = cents(w.books().stockValue());
        QCOMPARE(get("home/block/desktop_total", {}).data.value("stock_total", 0.0), value);
        double byRatio = 0;
        const Reply ratio = get("home/block/stock_ratio", {});
        for (const auto &c : ratio.data)
            byRatio += c.value("stock_total", 0.0);
        // Each class is rounded by itself and may be off by half a cent, so the allowance grows
        // with the rows: 10 classes may differ by 0.06.
        QVERIFY(std::abs(byRatio - value) <= 0.005 * double(ratio.data.size()) + 0.01);
        double byWhse = 0;
        const Reply distribute = get("report/stock/goods_distribute", {{"goods_id", QString::number(sku.goodsId)}});
        for (const auto &row : distribute.data)
            byWhse += row.value("total", 0.0);
        // Warehouse 0 asks for the goods' value over all warehouses. This side is not rounded, so
        // beyond half a cent a row only floating-point noise is allowed.
        QVERIFY(std::abs(byWhse - w.books().stockValue(0, sku.goodsId)) <= 0.005 * double(distribute.data.size()) + 1e-9);

        // the performance route's profit is the sales less their cost
        const Reply perf = get("report/performance/list", {{"start_time", today.addDays(-364).toString(Qt::ISODate)},
                                                           {"end_time", today.toString(Qt::ISODate)}});
        QVERIFY2(perf.ok, qPrintable(perf.msg));
        const Sales lines = salesOfLines(w, today.addDays(-364), today);
        double profit = 0, sales = 0;
        for (const auto &row : perf.data) {
            profit += row.value("profit", 0.0);
            // Returned sales come off here because salesOfLines has already netted returns out of
            // the cost.
            sales += row.value("sale_total", 0.0) - row.value("back_total", 0.0);
        }
        QVERIFY2(std::abs(profit - (sales - lines.cost)) < 0.01 * double(perf.data.size()) + 0.01,
                 qPrintable(QStringLiteral("%1 vs %2").arg(profit).arg(sales - lines.cost)));
    }


    // A staff member without the cost right gets no cost figure; the administrator gets them.
    void costFiguresNeedTheCostRight_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys"); // the cost keys of each row (or of the reply)
        QTest::newRow("desktop totals") << "home/block/desktop_total" << QStringList{"stock_total"};
        QTest::newRow("stock by class") << "home/block/stock_ratio" << QStringList{"stock_total"};
        QTest::newRow("goods by warehouse") << "report/stock/goods_distribute" << QStringList{"price", "total"};
        QTest::newRow("goods by SKU") << "report/stock/goods_detail" << QStringList{"price", "total"};
        QTest::newRow("a sale") << "bill/info" << QStringList{"cost_total", "profit"};
    }
    void costFiguresNeedTheCostRight() {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        TestSandbox sb;
        const SandboxWorld &w = SandboxWorld::of(sb.server());
        const Sku sku = plainSku(w);
        int saleId = 0;
        // There is no break, so the last matching sale is the one asked for. The sandbox is not
        // emptied here, as the test needs its generated sales and stock.
        for (const Json &b : w.bills().documents())
            if (b.value("type_id", 0) == 4 && b.value("status", 0) == 1)
                saleId = b.value("id", 0);
        // One query serves all the paths: the stock routes are given goods and warehouse,
        // bill/info the id.
        const QueryParams query{{"goods_id", QString::number(sku.goodsId)}, {"whse_id", "1"}, {"id", QString::number(saleId)}};
        // The administrator goes first, which proves that the keys exist. A misspelt key would
        // otherwise look like a figure properly withheld from the staff member.
        for (const bool right : {true, false}) {
            signIn(sb, right ? QStringLiteral("13800138000") : QStringLiteral("13800138001"));
            const Reply r = get(path, query);
            QVERIFY2(r.ok, qPrintable(r.msg));
            // Some routes answer with a list and others with one object; wrapping the object lets
            // one loop check both.
            const Json rows = r.data.is_array() ? r.data : Json::array({r.data});
            QVERIFY(!rows.empty());
            for (const auto &row : rows)
                for (const QString &key : keys)
                    QVERIFY2(row.contains(key.toStdString()) == right, qPrintable(key + (right ? " missing" : " shown")));
            if (path == "bill/info")
                for (const auto &d : r.data["rows"][0]["details"])
                    QCOMPARE(d.contains("cost_price"), right);
            else
                QVERIFY(rows[0].contains("qty") || rows[0].contains("stock_qty"));
        }
    }


    // Bad queries are refused naming the key, over HTTP where a route reads
    // them and in the one reader every report route uses; nothing changes.
    void badQueriesAreRefusedByKey_data() {
        QTest::addColumn<QString>("path"); // "" the reader itself
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");
        const QString perf = QStringLiteral("report/performance/list");
        QTest::newRow("end before start") << perf << "start_time=2026-02-01&end_time=2026-01-01 10:00:00" << "end_time";
        QTest::newRow("a text for a date") << perf << "start_time=yesterday" << "start_time";
        QTest::newRow("an unknown sort") << perf << "desc=price" << "desc";
        QTest::newRow("a negative page") << perf << "page=-1&page_size=10" << "page";
        QTest::newRow("a text for a page size") << perf << "page_size=ten" << "page_size";
        QTest::newRow("an unknown group") << "" << "group=week" << "group";
        QTest::newRow("an unknown sort key") << "" << "sort=price" << "sort";
        QTest::newRow("a text for a goods") << "" << "goods_id=1,abc" << "goods_id";
        QTest::newRow("an unknown status") << "" << "status=3" << "status";
        QTest::newRow("a page of 0") << "" << "page=0" << "page";
    }
    void badQueriesAreRefusedByKey() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, key);
        QueryParams params;
        SandboxRequest request;
        // The same pairs fill both forms, HTTP parameters and a bare request, and the path decides
        // which one is used.
        for (const auto &[k, v] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) {
            params.set(k, v);
            request.query.append({k, v});
        }
        if (path.isEmpty()) {
            const auto read = SandboxReportQuery::read(request, {});
            // The reader returns either a query or the text of its refusal; a null pointer here
            // means that it accepted the bad input.
            const QString *refused = std::get_if<QString>(&read);
            QVERIFY(refused);
            QVERIFY2(refused->contains(key), qPrintable(*refused));
            return;
        }
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        const size_t lines = SandboxWorld::of(sb.server()).books().lines().size();
        const Reply r = get(path, params);
        QVERIFY(!r.ok);
        QVERIFY2(r.msg.contains(key), qPrintable(r.msg));
        QCOMPARE(SandboxWorld::of(sb.server()).books().lines().size(), lines);
        // The same path without the query must work, so the refusal came from the parameter and
        // not from the route or the sign-in.
        QVERIFY(get(path, {}).ok);
    }

    // The day totals answer what a walk over the lines answers, whatever posted them.
    void dayTotalsAgreeWithTheLines_data() {
        using G = SandboxReportQuery::Group;
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("shops");
        QTest::addColumn<QList<int>>("staff");
        QTest::addColumn<int>("status");
        // The last column is the status, where 0 stands for no status filter. An empty list
        // likewise leaves its field open.
        QTest::newRow("sales by day") << int(G::day) << QList<int>{4, 5} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("every type by month") << int(G::month) << QList<int>{} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("by bill type") << int(G::billType) << QList<int>{} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("one shop's sales by staff") << int(G::staff) << QList<int>{4} << QList<int>{1} << QList<int>{} << 0;
        QTest::newRow("one seller's by shop") << int(G::shop) << QList<int>{} << QList<int>{} << QList<int>{2} << 0;
        QTest::newRow("checked sales") << int(G::none) << QList<int>{4} << QList<int>{} << QList<int>{} << 2;
    }
    void dayTotalsAgreeWithTheLines() {
        QFETCH(int, group);
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, shops);
        QFETCH(QList<int>, staff);
        QFETCH(int, status);
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        SandboxWorld &w = SandboxWorld::of(sb.server());
        const Sku sku = plainSku(w);
        QVERIFY(post("bill/info", billBody(1, sku, 20, 9, Clock::today().addDays(-60))).ok);
        const Reply sale = post("bill/info", billBody(4, sku, 3, 30, Clock::today().addDays(-20)));
        // Taking a sale back makes the day totals subtract what they had added, while the walk
        // just no longer meets the line.
        QVERIFY(post("bill/rollback", Json{{"id", sale.data.value("id", 0)}}).ok);
        QVERIFY(post("bill/info", billBody(4, sku, 1, 30, Clock::today())).ok);
        SandboxReportQuery q{.start = Clock::today().addDays(-200), .types = types, .shops = shops, .staff = staff,
                             .group = SandboxReportQuery::Group(group), .sort = SandboxReportQuery::Sort::amount,
                             .desc = true};
        if (status)
            q.status = status;
        QVERIFY(q.byDayTotals());
        const SandboxReportResult byDays = sandboxReport(w, q), byWalk = sandboxReportByWalk(w, q);
        // Two empty reports would agree on everything, so there has to be something to compare.
        QVERIFY(byWalk.groups > 0);
        QCOMPARE(byDays.groups, byWalk.groups);
        for (int i = 0; i < byWalk.rows.size(); ++i) {
            QCOMPARE(byDays.rows[i].key, byWalk.rows[i].key);
            QCOMPARE(byDays.rows[i].bills, byWalk.rows[i].bills);
            QCOMPARE(cents(byDays.rows[i].amount), cents(byWalk.rows[i].amount));
            QCOMPARE(cents(byDays.rows[i].cost), cents(byWalk.rows[i].cost));
            QCOMPARE(cents(byDays.rows[i].profit), cents(byWalk.rows[i].profit));
        }
        // Neighbours are compared on the grid, so sums that differ only in their last bits count
        // as equal and do not break the order.
        for (int i = 1; i < byDays.rows.size(); ++i)
            QVERIFY(onGrid(byDays.rows[i - 1].amount) >= onGrid(byDays.rows[i].amount));
    }

    // Two days of equal sales stand in the order of their keys in both engines,
    // also when one of them had a bill rolled back (the day totals then take the
    // amount off again) and their sums were added in another order.
    void equalDaysStandByKey() {
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        SandboxWorld &w = SandboxWorld::of(sb.server());
        const Sku sku = plainSku(w);
        const QDate first = Clock::today().addDays(-40), second = Clock::today().addDays(-10);
        SandboxReportQuery q{.start = Clock::today().addDays(-60), .types = {4, 5}, .group = SandboxReportQuery::Group::day,
                             .sort = SandboxReportQuery::Sort::amount, .desc = true};
        double top = 0, firstHas = 0, secondHas = 0;
        // The generated firm already has sales, so the walk first finds the best day and what the
        // two chosen days hold.
        for (const SandboxReportRow &r : sandboxReportByWalk(w, q).rows) {
            top = std::max(top, r.amount);
            if (r.key == first.toJulianDay())
                firstHas = r.amount;
            if (r.key == second.toJulianDay())
                secondHas = r.amount;
        }
        // Both days are brought to one figure above every other day's.
        const double target = std::ceil(top / 100) * 100 + 1000.37;
        // The first day gets there in pieces. If it holds 200, the bills are 3200.27 and 0.10,
        // then 3 × 0.7 = 2.10 is added and taken back; the second day gets its gap in one bill.
        // The sums may then differ in the last bits though both read 3400.37.
        QVERIFY(post("bill/info", billBody(4, sku, 1, cents(target - firstHas - 0.1), first)).ok);
        QVERIFY(post("bill/info", billBody(4, sku, 1, 0.1, first)).ok);
        const Reply undone = post("bill/info", billBody(4, sku, 3, 0.7, first));
        QVERIFY(post("bill/rollback", Json{{"id", undone.data.value("id", 0)}}).ok);
        QVERIFY(post("bill/info", billBody(4, sku, 1, cents(target - secondHas), second)).ok);
        QVERIFY(q.byDayTotals());
        const SandboxReportResult byDays = sandboxReport(w, q), byWalk = sandboxReportByWalk(w, q);
        QVERIFY(byWalk.rows.size() >= 2);
        for (const SandboxReportResult *r : {&byDays, &byWalk}) {
            QCOMPARE(cents(r->rows[0].amount), cents(target));
            QCOMPARE(cents(r->rows[1].amount), cents(target));
            // Amounts sort downwards but ties go by rising key, so the earlier day comes first in
            // spite of desc.
            QCOMPARE(r->rows[0].key, int(first.toJulianDay()));
            QCOMPARE(r->rows[1].key, int(second.toJulianDay()));
        }
    }

    // Groups the day totals cannot answer add up to the same sums; pages cut the sorted groups.
    void groupsOfLinesAddUp_data() {
        using G = SandboxReportQuery::Group;
        QTest::addColumn<int>("group");
        QTest::newRow("goods") << int(G::goods);
        QTest::newRow("sku") << int(G::sku);
        QTest::newRow("partner") << int(G::partner);
        QTest::newRow("warehouse") << int(G::whse);
    }
    void groupsOfLinesAddUp() {
        QFETCH(int, group);
        const SandboxWorld &w = SandboxWorld::prototype(SandboxWorld::Firm::garment);
        // No group is set at first, so the result gives the sums that each grouping has to
        // reproduce.
        SandboxReportQuery q{.start = w.today.addDays(-90), .end = w.today, .types = {4, 5}};
        const SandboxReportResult all = sandboxReport(w, q);
        q.group = SandboxReportQuery::Group(group);
        q.sort = SandboxReportQuery::Sort::profit;
        q.desc = true;
        const SandboxReportResult grouped = sandboxReport(w, q);
        QCOMPARE(cents(grouped.sum.cost), cents(all.sum.cost));
        QCOMPARE(cents(grouped.sum.amount), cents(all.sum.amount));
        // Page 2 below needs at least one row, which takes two groups at the smallest page size of
        // 1.
        QVERIFY(grouped.groups >= 2);
        for (int i = 1; i < grouped.rows.size(); ++i)
            QVERIFY(onGrid(grouped.rows[i - 1].profit) >= onGrid(grouped.rows[i].profit));
        q.page = 2;
        // With 10 groups a page holds 3, so page 2 must start at grouped.rows[3] and have min(3,
        // 7) = 3 rows. The max keeps the size at 1 when there are only two groups.
        q.pageSize = std::max(1, grouped.groups / 3);
        const SandboxReportResult page = sandboxReport(w, q);
        // The count stays that of all groups, not of the rows on the page.
        QCOMPARE(page.groups, grouped.groups);
        QCOMPARE(page.rows.size(), std::min(q.pageSize, grouped.groups - q.pageSize));
        QCOMPARE(page.rows[0].key, grouped.rows[q.pageSize].key);
        QCOMPARE(page.rows[0].profit, grouped.rows[q.pageSize].profit);
    }
};

} // namespace books_test

using books_test::TestSandboxBooks;
using books_test::TestBooksIdentities;
using books_test::TestBooksOfTheLargeFirm;
// The classes carry Q_OBJECT inside a .cpp, so moc's output has to be included after their
// definitions; without that last include their meta-objects would be missing at link time.
KELVO_TEST_CLASS(TestSandboxBooks);
KELVO_TEST_CLASS(TestBooksIdentities);
KELVO_TEST_CLASS(TestBooksOfTheLargeFirm);
#include "tst_books.moc"
