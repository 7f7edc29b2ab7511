/*
 * Sends requests through DioUtils to the stock, report and bill routes of a sandbox server and
 * checks the replies, chiefly against figures worked out from the same sandbox world. Each test
 * builds its own FirmHost first, since the world and its bills hang on that host's server. Reads
 * go through get(); a POST, or a read that needs more than the reply's data, builds its own
 * FetchArgs. Stock and book values are live, so an expected figure is either read again at the
 * moment of comparison or saved before the bill that moves it.
 */
#include "stock_report/stock_fixture.h"
#include "clock/clock.h"

#include "model/stock_model.h"
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "support/test_registry.h"

#include <cmath>

using namespace stocktest;

namespace {

// A GET over HTTP: the reply's data, or the refusal's message.
struct Got {
    // Null after a refusal, and also when an accepted reply has no data; only refused tells the
    // two apart, as it stays a null string when the reply is ok.
    Json data;
    QString refused;
};
// Blocks in a local event loop until the reply is in, so the tests read top to bottom. A refusal
// is returned, not asserted: its null data iterates as empty and has size 0, while value() on it
// throws.
Got get(const QString &path, QueryParams query) {
    // The caller gets the failure as text, so no toast is raised for it.
    FetchArgs args{.url = path, .getParam = std::move(query), .toastFailure = false};
    const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    if (!reply.ok())
        return {Json(), reply.failureText()};
    // The pointer is used only while reply lives, so the Json is copied out before this function
    // returns.
    const Json *data = replyData(reply);
    return {data ? *data : Json(), QString()};
}

// The goods with the most alive lines of a bill type.
int busiestOf(const SandboxWorld &w, int type) {
    // Running counts per goods. For lines of goods 5, 7, 7 the lead goes to 5 with one line, stays
    // there when 7 draws level, and passes to 7 at its second line. Without a fitting line the
    // result is 0.
    QHash<int, int> lines;
    int best = 0;
    for (const SandboxBooks::Line &l : w.books().lines())
        if (l.alive && l.typeId == type && ++lines[l.goodsId] > lines.value(best))
            best = l.goodsId;
    return best;
}

// The page size of 40 is also the number by which listIsTheStock knows the last page, so both must
// change together. Sorting by id descending is what its check of falling ids rests on.
QueryParams listQuery(int page, bool zero = true) {
    return QueryParams{{"page", page}, {"page_size", 40}, {"show_zero", zero}, {"desc", QStringLiteral("id")}};
}

} // namespace

// The stock routes answer from the world's stock and posted bills.
class TestStockRoutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row's stock is its SKUs in base units; without goods at zero only those in stock come.
    void listIsTheStock() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        QSet<int> listed;
        // Starts above every id a row can have and lives outside the page loop, so a goods
        // repeated at the turn of two pages is caught like one repeated within a page.
        int lastId = INT_MAX;
        double valueSum = 0;
        for (int page = 1;; ++page) {
            const Json rows = get("report/stock/list", listQuery(page)).data;
            for (const Json &r : rows) {
                const int id = r.value("id", 0);
                QVERIFY2(id < lastId, "newest goods first, none twice");
                lastId = id;
                listed.insert(id);
                // Warehouse 0 means all warehouses together. The default of -1 keeps a missing
                // field from passing as a stock of 0.
                QCOMPARE(r.value("stock_qty", -1.0), baseQty(w, w.stock(), id, 0));
                // The books' one valuation.
                QCOMPARE(r.value("stock_total", -1.0), sandboxStockTidy(w.books().stockValue(0, id)));
                valueSum += r.value("stock_total", 0.0);
            }
            // A page that isn't full is the last. With exactly 80 goods, pages 1 and 2 are full
            // and an empty page 3 ends the loop. A refused page ends it too, and the count below
            // then shows the missing goods.
            if (rows.size() < 40)
                break;
        }
        QCOMPARE(listed.size(), qsizetype(w.goods().all().size()));
        // Adding many doubles leaves binary noise, so the sum is brought to cents before it meets
        // the home block's total.
        QCOMPARE(std::round(valueSum * 100) / 100, get("home/block/desktop_total", QueryParams{}).data.value("stock_total", -1.0));
        const Json inStock = get("report/stock/list", listQuery(1, false)).data;
        QVERIFY(!inStock.empty());
        for (const Json &r : inStock)
            QVERIFY(r.value("stock_qty", 0.0) != 0);
        // One warehouse: its stock only.
        QueryParams one = listQuery(1, false);
        one.set("whse_id", 2);
        for (const Json &r : get("report/stock/list", one).data)
            QCOMPARE(r.value("stock_qty", -1.0), baseQty(w, w.stock(), r.value("id", 0), 2));
    }

    // The list's sums follow the bills that move stock: a goods sold out of a
    // warehouse leaves the list of goods in stock there and comes back with the
    // sale's rollback, its figures the SKUs' own at each step.
    void listFollowsTheBills() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        int goodsId = 0, whseId = 0;
        // Looks for a goods that one sale line can clear out of a warehouse: no batches or serial
        // numbers, which the sale below doesn't give, and a single SKU with a positive quantity
        // there. A second SKU would leave stock behind and keep the goods in the list.
        for (const Json &g : w.goods().all()) {
            const int id = g.value("id", 0);
            if (g.value("batch_state", false) || g.value("sn_state", false))
                continue;
            for (const SandboxStock::Sku &s : w.stock().skus(0, id))
                if ((s.key.whseId == 1 || s.key.whseId == 2) && s.qty > 0 && w.stock().skus(s.key.whseId, id).size() == 1) {
                    goodsId = id;
                    whseId = s.key.whseId;
                }
            if (goodsId)
                break;
        }
        QVERIFY(goodsId);
        // In the SKU's own spec unit, and saved now because the sale empties the live stock.
        const double held = w.stock().skus(whseId, goodsId).first().qty;
        const QString code = QString::fromStdString(w.goods().find(goodsId)->value("code", std::string()));
        // Searching by the code brings the goods onto page 1 wherever it stands in the full list.
        // The search matches parts of a text, so other goods can come along and the id decides. A
        // null Json means the goods isn't listed; warehouse 0 leaves the filter out.
        const auto rowOf = [&](int whse, bool zero) -> Json {
            QueryParams q = listQuery(1, zero);
            q.set("barcode", code);
            if (whse)
                q.set("whse_id", whse);
            for (const Json &r : get("report/stock/list", q).data)
                if (r.value("id", 0) == goodsId)
                    return r;
            return Json();
        };
        // Compares the row over all warehouses and in the one sold from, with goods at zero shown,
        // so the row must exist even after the stock is gone. It gives a bool because QVERIFY
        // would leave only the lambda, not the test.
        const auto agrees = [&] {
            for (const int whse : {0, whseId}) {
                const Json r = rowOf(whse, true);
                if (r.is_null() || r.value("stock_qty", -1.0) != baseQty(w, w.stock(), goodsId, whse)
                    || r.value("stock_total", -1.0) != sandboxStockTidy(w.books().stockValue(whse, goodsId)))
                    return false;
            }
            return true;
        };
        QVERIFY(agrees());
        QVERIFY(!rowOf(whseId, false).is_null());

        const Json &g = *w.goods().find(goodsId);
        // A copy, since its ids and quantity are needed for the sale that takes the SKU out of
        // stock.
        const SandboxStock::Sku sku = w.stock().skus(whseId, goodsId).first();
        // Base units per spec unit. A SKU of 3 at rate 12 is 36 in the list's stock_qty, which is
        // the figure the last check expects back after the rollback.
        const double rate = w.goods().unitRate(goodsId, sku.key.specId);
        // Sells the whole held quantity at 10.0, so the line, the goods and the bill all carry
        // held * 10. Type 4 is the sale; selling any less would leave the goods in the in-stock
        // list and break the checks that follow.
        const Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                        {"tp_id", 2}, {"whse_id", whseId}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", held * 10},
                        {"cash_money", 0.0}, {"total", held * 10}, {"qty", held},
                        {"goods", Json::array({{{"id", goodsId}, {"name", g.at("name")}, {"qty", held}, {"total", held * 10},
                                                {"item_list", Json::array({{{"spec_id", sku.key.specId},
                                                                            {"size_id", sku.key.sizeId},
                                                                            {"color_id", sku.key.colorId}, {"qty", held},
                                                                            {"price", 10.0}, {"unit_rate", rate}}})}}})}};
        FetchArgs sale{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = body, .toastFailure = false};
        const auto posted = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(sale)));
        QVERIFY2(posted.ok(), qPrintable(posted.failureText()));
        QCOMPARE(baseQty(w, w.stock(), goodsId, whseId), 0.0);
        QVERIFY(agrees());
        QVERIFY(rowOf(whseId, false).is_null());
        QCOMPARE(rowOf(whseId, true).value("stock_qty", -1.0), 0.0);

        // The rollback needs the id the server gave the sale, which only the sale's reply tells.
        const int billId = replyData(posted) ? replyData(posted)->value("id", 0) : 0;
        FetchArgs undo{.method = Method::POST, .url = QStringLiteral("bill/rollback"), .postParam = Json{{"id", billId}},
                       .toastFailure = false};
        QVERIFY(QCoro::waitFor(DioUtils::instance().fetch<>(std::move(undo))).ok());
        QVERIFY(agrees());
        QCOMPARE(rowOf(whseId, false).value("stock_qty", -1.0), sandboxStockTidy(held * rate));
    }

    // All three texts go out under the one parameter "barcode"; the key column names the row field
    // in which the text must then be found.
    void listSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("code") << "T2401" << "code";
        QTest::newRow("name") << "圆领T恤" << "name";
        QTest::newRow("barcode") << "6901234567892" << "barcode";
    }
    void listSearch() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        FirmHost h;
        QueryParams q = listQuery(1);
        q.set("barcode", text);
        // Each row that comes back is checked, and the check that there are rows keeps an empty
        // reply from passing.
        const Json rows = get("report/stock/list", q).data;
        QVERIFY(!rows.empty());
        for (const Json &r : rows)
            QVERIFY(QString::fromStdString(r.value(key.toStdString(), std::string())).contains(text));
    }

    // Each case puts one bad value into an otherwise good query, so the refusal can come from
    // nothing else: a page below 1, text for a number, a word that is no flag, or a sort key that
    // is no field.
    void listRefusesBadKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("page 0") << "page" << "0";
        QTest::newRow("size text") << "page_size" << "x";
        QTest::newRow("zero flag") << "show_zero" << "maybe";
        QTest::newRow("sort key") << "desc" << "price;drop";
        QTest::newRow("warehouse text") << "whse_id" << "abc";
    }
    void listRefusesBadKeys() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        FirmHost h;
        QueryParams q = listQuery(1);
        q.set(key, value);
        // The message must name the key at fault. An accepted request leaves refused null, which
        // contains no key, so a bad value that gets through fails here as well.
        QVERIFY(get("report/stock/list", q).refused.contains(key));
    }

    // A colour × size goods: its warehouses with base quantities, SKUs in spec units with their ids.
    void infoOfColourSizeGoods() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        QVERIFY(goodsId);
        const Json info = get("report/stock/info", QueryParams{{"goods_id", goodsId}}).data;
        QCOMPARE(info.value("goods_id", 0), goodsId);
        QCOMPARE(info.value("sum_qty", -1.0), baseQty(w, w.stock(), goodsId, 0));
        // At least two warehouses are needed, or the split of the total by warehouse would go
        // untested.
        QVERIFY(info["whse_list"].size() >= 2);
        for (const Json &whse : info["whse_list"]) {
            const int whseId = whse.value("whse_id", 0);
            QCOMPARE(whse.value("qty", -1.0), baseQty(w, w.stock(), goodsId, whseId));
            // Json counts in size_t and Qt in a signed type, so the cast gives QCOMPARE the same
            // type on both sides.
            QCOMPARE(whse["detail"].size(), size_t(w.stock().skus(whseId, goodsId).size()));
            for (const Json &sku : whse["detail"]) {
                for (const char *id : {"goods_id", "id", "whse_id", "spec_id", "color_id", "size_id"})
                    QVERIFY2(sku.contains(id), id);
                // A missing color_id would read as 0, so this refuses both a SKU without a colour
                // and one whose colour has no name.
                QVERIFY(sku.value("color_id", 0) != 0 && !sku.value("color_name", std::string()).empty());
                QVERIFY(sku.contains("unit_rate"));
            }
        }
        // The record reads back whole.
        const StockInfoData record = StockInfoData::fromJson(info);
        QCOMPARE(record.whseList.size(), qsizetype(info["whse_list"].size()));
        // An unknown goods is refused with its id in the message, not answered with an empty
        // stock.
        QVERIFY(get("report/stock/info", QueryParams{{"goods_id", 999999}}).refused.contains("999999"));
    }

    // Batches carry their expiry date, the production date plus the shelf life.
    void infoOfBatchGoods() {
        FirmHost h(QStringLiteral("13800138100"));
        // The goods is picked from this world but asked for through the host's account, so the
        // account and the firm named here must belong together.
        const SandboxWorld &w = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::food);
        const int goodsId = trackedGoods(w, "batch_state");
        QVERIFY(goodsId);
        // Days a batch keeps. With 30, a batch made on the 1st of a month of 31 days expires on
        // the 31st. At 0, also the value when the field is missing, exp_date must be empty.
        const int shelf = w.goods().find(goodsId)->value("exp_days", 0);
        const Json info = get("report/stock/info", QueryParams{{"goods_id", goodsId}}).data;
        int batches = 0;
        for (const Json &whse : info["whse_list"])
            for (const Json &sku : whse["detail"]) {
                // Starts afresh for each SKU, because the batches divide up that SKU's quantity
                // and must add up to it exactly once tidied.
                double inBatches = 0;
                for (const Json &b : sku["batch_list"]) {
                    ++batches;
                    inBatches += b.value("qty", 0.0);
                    const QDate made = QDate::fromString(QString::fromStdString(b.value("prod_date", std::string())), Qt::ISODate);
                    QCOMPARE(QString::fromStdString(b.value("exp_date", std::string())),
                             shelf > 0 ? made.addDays(shelf).toString(Qt::ISODate) : QString());
                }
                QCOMPARE(sandboxStockTidy(inBatches), sku.value("qty", 0.0));
            }
        // Loops over empty lists check nothing, so at least one batch must have been seen.
        QVERIFY(batches > 0);
    }

    // A cost adjustment re-values the warehouse's stock in the books and adds a ledger line of quantity 0.
    void adjustmentRevaluesTheStock() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        // Taking the warehouse from one of the goods' SKUs makes sure there is a stock entry there
        // to re-value.
        const int whseId = w.stock().skus(0, goodsId).first().key.whseId;
        const double qty = baseQty(w, w.stock(), goodsId, whseId);
        // Saved before the adjustment: the ledger line's total is the new value less this one.
        const double before = w.books().stockValue(whseId, goodsId);
        // the books' own figure: the block shows it rounded, and a second rounding of a sum
        // taken from a rounded one can miss by a cent
        const double firmBefore = w.books().stockValue();
        QCOMPARE(get("home/block/desktop_total", QueryParams{}).data.value("stock_total", 0.0),
                 std::round(firmBefore * 100) / 100);
        // Goes through the application's own model call, and waits for it to end so that the reads
        // below meet the new price.
        QCoro::waitFor(StockModel::adjustCostPrice(goodsId, whseId, 12.5));
        const Json info = get("report/stock/info", QueryParams{{"goods_id", goodsId}}).data;
        for (const Json &whse : info["whse_list"])
            if (whse.value("whse_id", 0) == whseId) {
                QCOMPARE(whse.value("price", 0.0), 12.5);
                QCOMPARE(whse.value("total", 0.0), sandboxStockTidy(qty * 12.5));
            }
        // The ledger runs newest first, so row 0 of page 1 is the adjustment just made. The row is
        // copied, as the reply it comes from ends with this statement.
        const Json top = get("report/stock/history",
                             QueryParams{{"page", 1}, {"page_size", 20}, {"goods_id", goodsId}, {"whse_id", whseId}})
                             .data[0];
        QCOMPARE(top.value("qty", -1.0), 0.0);
        // Only the value moves: 8 pieces valued at 80 are worth 100 at 12.5, so the line reads
        // quantity 0 and total 20.
        QCOMPARE(top.value("total", 0.0), std::round((qty * 12.5 - before) * 100) / 100);
        QCOMPARE(top.value("bill_type_name", std::string()), std::string("成本调整单"));
        // The firm's total may move by this one warehouse's difference and nothing else.
        QCOMPARE(get("home/block/desktop_total", QueryParams{}).data.value("stock_total", 0.0),
                 std::round((firmBefore + qty * 12.5 - before) * 100) / 100);
    }

    // Without the cost right the stock routes carry quantities only.
    void noCostFiguresWithoutTheRight() {
        FirmHost h(QStringLiteral("13800138001"));
        const int goodsId = colourSizeGoods(world(h.sb));
        // The cost keys must be absent altogether; a key holding 0 or null would fail here. The
        // quantity must still be there, so a row stripped of everything doesn't pass.
        for (const Json &r : get("report/stock/list", listQuery(1)).data)
            QVERIFY(!r.contains("stock_price") && !r.contains("stock_total") && r.contains("stock_qty"));
        const Json info = get("report/stock/info", QueryParams{{"goods_id", goodsId}}).data;
        QVERIFY(!info.contains("sum_total") && info.contains("sum_qty"));
        for (const Json &whse : info["whse_list"])
            QVERIFY(!whse.contains("total") && !whse.contains("price"));
    }

    // The ledger of a warehouse adds up to its stock now less the opening; a posted sale comes first, negative.
    void ledgerAddsUpToTheStock() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        const int whseId = w.stock().skus(0, goodsId).first().key.whseId;
        int elsewhere = 0;
        // Adds up the quantities over all pages of this goods and warehouse, and on the way counts
        // in elsewhere the rows that name another warehouse.
        const auto ledgerSum = [&]() -> double {
            double sum = 0;
            for (int page = 1;; ++page) {
                const Json rows = get("report/stock/history",
                                      QueryParams{{"page", page}, {"page_size", 20}, {"goods_id", goodsId}, {"whse_id", whseId}})
                                      .data;
                for (const Json &r : rows) {
                    sum += r.value("qty", 0.0);
                    // The comparison adds 1 for a row of another warehouse. A row without whse_id
                    // reads as 0 and counts as well.
                    elsewhere += r.value("whse_id", 0) != whseId;
                }
                // The only way out of the loop, so this 20 must equal the page_size asked for.
                // After a full last page, one more empty page adds nothing and ends it.
                if (rows.size() < 20)
                    return sandboxStockTidy(sum);
            }
        };
        // The opening stock has no line in the ledger and must be taken off: an opening of 10 and
        // a stock of 7 need lines that add up to -3.
        const double opening = baseQty(w, w.openingStock(), goodsId, whseId);
        QVERIFY(!get("report/stock/history", QueryParams{{"page", 1}, {"page_size", 20}, {"goods_id", goodsId}}).data.empty());
        QCOMPARE(ledgerSum(), sandboxStockTidy(baseQty(w, w.stock(), goodsId, whseId) - opening));
        QCOMPARE(elsewhere, 0);
        QVERIFY(postSale(goodsId, whseId, 2, w));
        // The stock is read anew after the sale, while the opening is kept, as a sale doesn't
        // change it.
        QCOMPARE(ledgerSum(), sandboxStockTidy(baseQty(w, w.stock(), goodsId, whseId) - opening));
        // Asked without a warehouse, so the sale must come before the lines of every other
        // warehouse too.
        const Json top = get("report/stock/history", QueryParams{{"page", 1}, {"page_size", 20}, {"goods_id", goodsId}}).data[0];
        QCOMPARE(top.value("qty", 0.0), -2.0);
        QCOMPARE(top.value("bill_type_id", 0), 4);
        QCOMPARE(top.value("bill_type_name", std::string()), std::string("销售单"));
    }

    // A paged report tells beside every page the sums of its figures and the
    // row count of the whole result: what all its pages hold.
    void pagesTellTheWholeResult_data() {
        QTest::addColumn<QString>("path");
        // The row fields to add up over the pages and hold against the told sum. An empty list, as
        // for the serial number, leaves the row count and the presence of a sum to check.
        QTest::addColumn<QStringList>("keys");
        const QStringList jxc{"up_qty", "up_total", "pur_qty", "pur_total", "sale_qty", "sale_total",
                              "trans_qty", "trans_total", "adj_qty", "adj_total"};
        QTest::newRow("summary") << "report/goods_jxc/list" << jxc;
        QTest::newRow("summary of one goods") << "report/goods_jxc/history" << QStringList{"qty", "total"};
        QTest::newRow("sales of one goods") << "report/goods_sale/history" << QStringList{"qty", "total", "profit"};
        QTest::newRow("purchases of one goods") << "report/goods_pur/history" << QStringList{"qty", "total"};
        QTest::newRow("serial number") << "bill/goods/sn_track" << QStringList{};
        QTest::newRow("stock ledger of one goods") << "report/stock/history" << QStringList{"qty"};
    }
    void pagesTellTheWholeResult() {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        // Of the paths above only the serial number's starts with "bill/", and it needs the
        // electronics firm, so the path settles both the account and the world.
        const bool serials = path.startsWith(QStringLiteral("bill/"));
        FirmHost h(serials ? QStringLiteral("13800138200") : QStringLiteral("13800138000"));
        const SandboxWorld &w = serials ? SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics) : world(h.sb);
        // The span runs from midnight 365 days back to the last second of today, so bills posted
        // today fall inside it.
        const QString from = StockModel::queryTime(QDateTime(Clock::today().addDays(-365), QTime(0, 0)));
        const QString to = StockModel::queryTime(QDateTime(Clock::today(), QTime(23, 59, 59)));
        QueryParams query;
        // Each route names its goods differently: the summary list takes none, its history takes
        // id, the others goods_id. The busiest goods is chosen, by purchases (1) or sales (4), so
        // that its rows fill more than one page.
        if (path.contains(QStringLiteral("goods_jxc"))) {
            query = {{"start_time", from}, {"end_time", to}, {"grp_type", 0}};
            if (path.endsWith(QStringLiteral("history")))
                query = {{"start_time", from}, {"end_time", to}, {"id", busiestOf(w, 4)}, {"grp_index", 0}};
        } else if (serials) {
            QString sn;
            // Finds the first serial number in a bill of status 1 or higher. The isEmpty() test
            // keeps later ones from replacing it, since one break couldn't leave all three loops.
            for (const Json &bill : w.bills().documents())
                for (const Json &row : bill.value("rows", Json::array()))
                    for (const Json &d : row.value("details", Json::array()))
                        if (sn.isEmpty() && bill.value("status", 0) >= 1 && !SandboxBills::serialsOf(d).isEmpty())
                            sn = SandboxBills::serialsOf(d).first();
            query = {{"sn_code", sn}};
        } else {
            query = {{"goods_id", busiestOf(w, path.contains(QStringLiteral("pur")) ? 1 : 4)}};
        }
        // Small on purpose, so that few rows already spread over several pages.
        constexpr int kSize = 3;
        QHash<QString, double> summed;
        qint64 rows = 0;
        std::optional<Json> told;
        for (int page = 1;; ++page) {
            QueryParams q = query;
            q.set("page", page);
            q.set("page_size", kSize);
            // Built here because get() hands back only the data, while sum and count stand beside
            // it in the reply.
            FetchArgs args{.url = path, .getParam = q, .toastFailure = false};
            const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            QVERIFY(reply.ok() && reply.data);
            // A missing sum or count becomes null here, and so also counts as a difference if
            // another page does tell it.
            const Json whole{{"sum", reply.data->value("sum", Json())}, {"count", reply.data->value("count", Json())}};
            QVERIFY(!told || *told == whole); // every page tells the same
            told = whole;
            const Json data = *replyData(reply);
            for (const Json &r : data) {
                for (const QString &k : keys)
                    summed[k] += r.value(k.toStdString(), 0.0);
                if (keys.contains(QStringLiteral("up_qty")))
                    for (const char *kind : {"qty", "total"}) {
                        // The closing figure is worked out from the row's own parts, signs
                        // included: 10 up, 5 pur, -3 sale, 0 trans and 1 adj close at 13. The told
                        // sum must carry these as final_qty and final_total, although keys doesn't
                        // list them.
                        double closing = 0;
                        for (const char *move : {"up", "pur", "sale", "trans", "adj"})
                            closing += r.value(std::string(move) + "_" + kind, 0.0);
                        summed[QStringLiteral("final_") + kind] += closing;
                    }
            }
            rows += qint64(data.size());
            if (data.size() < kSize)
                break;
        }
        QVERIFY(serials ? rows > 0 : rows > kSize); // more than a page, but for one serial
        // The count is of the whole result: pages of 3, 3 and 1 rows must each tell 7.
        QCOMPARE(told->value("count", Json()).get<qint64>(), rows);
        const Json sum = told->value("sum", Json());
        QVERIFY(sum.is_object());
        // Doubles added in another order can differ in the last digits, hence the tolerance. A key
        // missing from the sum reads as 1e18 and so misses by far.
        for (auto it = summed.cbegin(); it != summed.cend(); ++it)
            QVERIFY2(std::abs(sum.value(it.key().toStdString(), 1e18) - it.value()) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 told, %3 in the pages")
                                    .arg(it.key())
                                    .arg(sum.value(it.key().toStdString(), 1e18))
                                    .arg(it.value())));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output must be included after it.
KELVO_TEST_CLASS(TestStockRoutes);
#include "tst_stock_routes.moc"
