/*
 * Values a goods' stock from the books, lists what posted bills did to it, and records a change of
 * its cost. The valuation and the ledger only read the world, while the adjustment writes to both
 * the books and the bill store. The ledger is built anew on each call from the stored bills, so a
 * cost adjustment appears in it through the bill stored for it. Quantities are brought to base
 * units before they are compared, valued or listed.
 */
#include "sandbox_stock_report.h"
#include "clock/clock.h"

#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <algorithm>

namespace {
using Json = nlohmann::ordered_json;
using namespace sandbox_json;

// The result is a reference, either into the given JSON or to one shared empty list, so loops copy
// nothing and a missing key just gives no turns. It must not outlive the JSON it came from.
const Json &listAt(const Json &j, const char *key) {
    static const Json kNone = Json::array();
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : kNone;
}

// Each SKU counts times its spec's unit rate: 2 at rate 12 and 5 at rate 1 give 29. Rounding comes
// once, after the sum.
double baseQty(const SandboxWorld &world, int goodsId, int whseId) {
    double qty = 0;
    for (const SandboxStock::Sku &s : world.stock().skus(whseId, goodsId))
        qty += s.qty * world.goods().unitRate(goodsId, s.key.specId);
    return sandboxStockTidy(qty);
}
} // namespace

SandboxStockValue sandboxStockValue(const SandboxWorld &world, int goodsId, int whseId) {
    const SandboxBooks &books = world.books();
    SandboxStockValue v;
    v.total = sandboxStockTidy(books.stockValue(whseId, goodsId));
    if (whseId != 0) {
        v.cost = books.unitCost(goodsId, whseId);
    } else {
        // Over all warehouses the cost is the value divided by the quantity: 300 for 40 units
        // gives 7.5. At quantity 0 there is nothing to divide by, so the cost is 0.
        const double qty = baseQty(world, goodsId, 0);
        v.cost = qty != 0 ? v.total / qty : 0;
    }
    v.price = sandboxStockTidy(v.cost);
    return v;
}

QList<SandboxLedgerLine> sandboxStockLedger(const SandboxWorld &world, int goodsId, int whseId) {
    QList<SandboxLedgerLine> out;
    for (const Json &bill : world.bills().documents()) {
        // A bill below status 1 is not posted and has moved nothing yet.
        if (bill.value("status", 0) < 1)
            continue;
        const int typeId = intOf(bill, "type_id");
        const bool adjust = typeId == kSandboxCostAdjustType;
        // A stock check moves by the difference of the counted quantity to stock.
        const char *qtyKey = typeId == 10 ? "diff_qty" : "qty";
        for (const Json &row : listAt(bill, "rows")) {
            if (intOf(row, "goods_id") != goodsId)
                continue;
            // Each leg is a warehouse with a direction, and each gives a line of its own. An
            // adjustment moves no stock, so its single leg is made up from the row's warehouse.
            QList<QPair<int, int>> legs = SandboxBills::stockLegs(bill, row);
            if (adjust)
                legs = {{intOf(row, "whse_id"), 1}};
            for (const auto &[legWhse, direction] : legs) {
                if (whseId != 0 && legWhse != whseId)
                    continue;
                double qty = 0;
                for (const Json &d : listAt(row, "details")) {
                    const auto rate = d.find("unit_rate");
                    const double r = rate != d.end() && rate->is_number() ? rate->get<double>() : 1.0;
                    // Where a detail lists batches, their quantities count in place of the
                    // detail's own, at the detail's unit rate: batches of 2 and 1 at rate 12 make
                    // 36.
                    const Json &batchs = listAt(d, "batchs");
                    if (batchs.empty())
                        qty += numOf(d, qtyKey) * r;
                    else
                        for (const Json &b : batchs)
                            qty += numOf(b, qtyKey) * r;
                }
                qty = sandboxStockTidy(qty * direction);
                // A row that moved nothing gives no line, but an adjustment has quantity 0 by
                // nature and must stay in.
                if (qty == 0 && !adjust)
                    continue;
                const double amount = row.contains("cart_total") ? numOf(row, "cart_total") : numOf(row, "total");
                SandboxLedgerLine line;
                line.lineId = intOf(row, "id");
                line.billId = intOf(bill, "id");
                line.typeId = typeId;
                line.typeName = adjust ? QStringLiteral("成本调整单") : QString();
                line.code = textOf(bill, "code");
                line.date = textOf(bill, "date");
                line.time = textOf(bill, "create_time");
                line.summary = textOf(bill, "summary");
                line.comment = textOf(bill, "comment");
                line.whseId = legWhse;
                line.tpId = intOf(bill, "tp_id");
                line.qty = qty;
                // A stock check's amount follows its difference; the others their direction.
                line.total = sandboxStockCents(adjust ? amount : typeId == 10 ? (qty < 0 ? -std::abs(amount) : std::abs(amount))
                                                                           : amount * direction);
                out.append(line);
            }
        }
    }
    // Times compare as text, which follows the clock for the "yyyy-MM-dd HH:mm:ss" form. Within
    // one second the higher bill id comes first, and lines of one bill keep their row order.
    std::stable_sort(out.begin(), out.end(), [](const SandboxLedgerLine &a, const SandboxLedgerLine &b) {
        if (a.time != b.time)
            return a.time > b.time;
        return a.billId > b.billId;
    });
    return out;
}

std::optional<QString> sandboxAdjustCost(SandboxWorld &world, int goodsId, int whseId, double costPrice, int ownerId) {
    // Quantity and old value must be read before the books change, because the bill carries the
    // difference: 10 units worth 50, set to a cost of 6, give a change of 10.
    const double qty = baseQty(world, goodsId, whseId);
    const SandboxStockValue before = sandboxStockValue(world, goodsId, whseId);
    const double change = qty * costPrice - before.total;
    const Json *goods = world.goods().find(goodsId);
    const QDateTime now = Clock::now();
    SandboxBills &bills = world.bills();
    const int billId = bills.newBillId();
    const int number = bills.takeNumber(kSandboxCostAdjustType, 1);
    const Json owner = SandboxWorld::findIn(world.owners, ownerId);
    Json row{{"id", bills.newPartId()},
             {"bill_id", billId},
             {"goods_id", goodsId},
             {"goods_code", goods ? goods->value("code", std::string()) : std::string()},
             {"goods_name", goods ? goods->value("name", std::string()) : std::string()},
             {"whse_id", whseId},
             {"qty", 0.0},
             {"price", costPrice},
             {"old_price", before.price},
             {"stock_qty", qty},
             {"total", sandboxStockCents(change)},
             {"details", Json::array()}};
    // Status 1 lets the ledger pick the bill up. The number in the code is padded to four digits,
    // so 7 becomes 0007.
    Json bill{{"id", billId},
              {"type_id", kSandboxCostAdjustType},
              {"code", QStringLiteral("CBTZ%1%2").arg(now.toString(QStringLiteral("yyyyMMdd"))).arg(number, 4, 10, QLatin1Char('0')).toStdString()},
              {"date", world.today.toString(Qt::ISODate).toStdString()},
              {"create_time", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
              {"account_time", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
              {"status", 1},
              {"whse_id", whseId},
              {"owner_id", ownerId},
              {"owner_name", owner.is_null() ? std::string() : owner.value("name", std::string())},
              {"summary", "成本调整"},
              {"comment", ""},
              {"total", sandboxStockCents(change)},
              {"rows", Json::array({std::move(row)})}};
    // The books re-value what the warehouse holds from now on; the bill is the
    // ledger's record of it (its type moves no stock and no books).
    world.books().adjustCost(goodsId, whseId, costPrice, SandboxBooks::timeOf(now));
    bills.store(std::move(bill));
    return std::nullopt;
}
