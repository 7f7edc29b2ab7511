#include "books_http.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "world_costs.h"

#include <QTest>

namespace world_sense_test {

using namespace books_http;

// Every page of a list route, page_size rows a page.
Json allPages(const QString &path, QueryParams query, int pageSize) {
    Json rows = Json::array();
    for (int page = 1;; ++page) {
        QueryParams q = query;
        q.set(QStringLiteral("page"), page);
        q.set(QStringLiteral("page_size"), pageSize);
        const Reply r = get(path, q);
        if (!r.ok || !r.data.is_array())
            return Json();
        for (const auto &row : r.data)
            rows.push_back(row);
        if (int(r.data.size()) < pageSize)
            return rows;
    }
}

QString dateTime(const QDate &day, bool end) {
    return day.toString(Qt::ISODate) + (end ? QStringLiteral(" 23:59:59.000") : QStringLiteral(" 00:00:00.000"));
}

// The generated firms as a shop owner reads them.
class TestWorldMakesSense : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void costsAreAShopsCosts_data() {
        QTest::addColumn<QString>("firm");
        for (const char *firm : {"garment", "food", "electronics", "household"})
            QTest::newRow(firm) << QString::fromLatin1(firm);
    }
    void costsAreAShopsCosts() {
        QFETCH(QString, firm);
        const QStringList faults = world_costs::costFaults(SandboxWorld::prototype(SandboxWorld::firmNamed(firm)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every goods of the summary opens with what the books held at the period's
    // start and closes, through its movements at cost, with what the stock list
    // shows today, quantity and value; no goods the warehouses hold is missing.
    void theSummaryClosesAtTheStockList_data() {
        QTest::addColumn<int>("monthsBack");
        QTest::addColumn<int>("daysBack");
        QTest::newRow("month") << 1 << 0;
        QTest::newRow("quarter ending today") << 3 << 0;
        QTest::newRow("year") << 0 << 364;
    }
    void theSummaryClosesAtTheStockList() {
        QFETCH(int, monthsBack);
        QFETCH(int, daysBack);
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        const QDate today = Clock::today();
        const QDate start = daysBack ? today.addDays(-daysBack) : today.addMonths(-monthsBack).addDays(1);
        // a cost adjustment within the period revalues without a line
        const Sku sku = plainSku(SandboxWorld::of(sb.server()));
        const Reply adjusted = post("bill/adjust_cost", Json{{"goods_id", sku.goodsId}, {"whse_id", 1},
                                                             {"cost_price", 31.5}, {"owner_id", 1}});
        QVERIFY2(adjusted.ok, qPrintable(adjusted.msg));

        const Json summary = allPages(QStringLiteral("report/goods_jxc/list"),
                                      {{"start_time", dateTime(start, false)}, {"end_time", dateTime(today, true)},
                                       {"grp_type", "0"}, {"q", ""}},
                                      200);
        const Json stock = allPages(QStringLiteral("report/stock/list"), {{"show_zero", "false"}}, 500);
        QVERIFY(summary.is_array() && stock.is_array());
        QHash<int, QPair<double, double>> listed;
        for (const auto &row : stock)
            listed.insert(row.value("id", 0), {row.value("stock_qty", 0.0), row.value("stock_total", 0.0)});
        QVERIFY(listed.size() > 100);
        int moved = 0;
        QSet<int> summed;
        for (const auto &row : summary) {
            const int id = row.value("goods_id", 0);
            summed.insert(id);
            const QString where = QStringLiteral("goods %1").arg(QString::fromStdString(row.value("goods_code", std::string())));
            double qty = 0, total = 0;
            for (const char *part : {"up", "pur", "sale", "trans", "adj"}) {
                qty += row.value(std::string(part) + "_qty", 0.0);
                total += row.value(std::string(part) + "_total", 0.0);
            }
            moved += row.value("sale_qty", 0.0) != 0;
            const auto shown = listed.value(id);
            QVERIFY2(std::abs(qty - shown.first) < 1e-6, qPrintable(QStringLiteral("%1: closes at %2, the stock list shows %3").arg(where).arg(qty).arg(shown.first)));
            QVERIFY2(std::abs(total - shown.second) < 0.011,
                     qPrintable(QStringLiteral("%1: closes at %2, the stock list shows %3").arg(where).arg(total, 0, 'f', 2).arg(shown.second, 0, 'f', 2)));
            // a sale leaves at cost: what it took out is worth what the goods was held at
            if (row.value("sale_qty", 0.0) < 0)
                QVERIFY2(row.value("sale_total", 0.0) < 0, qPrintable(where));
        }
        QVERIFY(moved > 20);
        for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
            QVERIFY2(summed.contains(it.key()), qPrintable(QStringLiteral("goods %1 is held but not summed").arg(it.key())));
    }
};

} // namespace world_sense_test

using world_sense_test::TestWorldMakesSense;
KELVO_TEST_CLASS(TestWorldMakesSense);
#include "tst_world_sense.moc"
