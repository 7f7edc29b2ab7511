/*
 * Offers a partner's earlier bills in two steps: first the matching bills page by page, then the
 * goods lines of one chosen bill. Both replies use the same row shape, laid out with blanks by one
 * helper and then overwritten with what the step knows. The bill supplies quantities and prices,
 * the goods supply names and settings, and the stock supplies what the warehouse holds. Nothing is
 * changed in any of the stores.
 */
#include "sandbox_bills.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"

#include <QList>
#include <QStringList>
#include <algorithm>

// A partner's earlier bills, read from the bills the store holds (the world's
// and those saved since), for buying their goods again or returning them:
//   GET bill/rebuy/bill   page, page_size, type_id, tp_id[, goods_id] → one row per bill, newest first
//   GET bill/rebuy/goods  id (the bill), whse_id → one row per goods line with its SKUs,
//                         serials and batches, and the goods' stock in the warehouse
namespace rebuy_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;

// A missing key and a value that is no string both give an empty text, so a null in a bill doesn't
// throw.
std::string textIn(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every key of a row, so that the client reads none unset.
Json blankRow(const Json &bill) {
    // The bill's own values come first and the placeholders after them. The bills list leaves the
    // placeholders as they are, while goodsRows overwrites those it has values for.
    Json row;
    row["bill_id"] = intOf(bill, "id");
    row["bill_code"] = textIn(bill, "code");
    row["bill_type_id"] = intOf(bill, "type_id");
    row["bill_qty"] = numOf(bill, "qty");
    row["bill_total"] = numOf(bill, "final_total");
    row["create_time"] = textIn(bill, "create_time");
    row["status"] = intOf(bill, "status");
    row["expand"] = false;
    // Zeros, empty texts, false and 0.0 are set in separate groups so that each key keeps its JSON
    // type even when nothing fills it.
    for (const char *key : {"id", "class_id", "unit_id", "unit_type", "spec_id", "color_id", "size_id", "spec_count",
                            "color_count", "size_count", "exp_days", "warn_days", "row_id", "detail_id",
                            "default_spec_id"})
        row[key] = 0;
    for (const char *key : {"code", "name", "barcode", "photo", "unit_name", "spec_name", "color_name", "size_name",
                            "default_spec_name", "comment"})
        row[key] = "";
    for (const char *key : {"sn_state", "batch_state", "exp_state", "on_shelves"})
        row[key] = false;
    for (const char *key : {"unit_rate", "stock_qty", "row_qty", "price", "cart_price", "def_price", "discount"})
        row[key] = 0.0;
    row["details"] = Json::array();
    return row;
}

// Prefers the quantity stored on the bill and adds up the rows only when it is missing or no
// number: rows of 3 and 2 then give 5.
double billQty(const Json &bill) {
    if (bill.contains("qty") && bill["qty"].is_number())
        return bill["qty"].get<double>();
    double sum = 0;
    for (const Json &r : bill.value("rows", Json::array()))
        sum += numOf(r, "qty");
    return sum;
}

// Finds a name by id in a list of specs, colors or sizes. An id that isn't listed gives an empty
// name, not an error.
std::string nameIn(const Json &list, int id) {
    for (const Json &item : list)
        if (intOf(item, "id") == id)
            return textIn(item, "name");
    return {};
}

bool holds(const Json &bill, int goodsId) {
    for (const Json &r : bill.value("rows", Json::array()))
        if (intOf(r, "goods_id") == goodsId)
            return true;
    return false;
}

// Filters the stored bills by type and partner, sorts them newest first and writes one page. The
// partner is required; a type that is missing reads as 0 and is matched as such.
SandboxReply bills(const SandboxBills &store, const SandboxRequest &r) {
    const int typeId = r.queryValue(QStringLiteral("type_id")).toInt();
    const int tpId = r.queryValue(QStringLiteral("tp_id")).toInt();
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    // A page_size of 500 is cut to 200. An absent one reads as 0 and becomes 1.
    const int size = std::clamp(r.queryValue(QStringLiteral("page_size")).toInt(), 1, 200);
    // Presence of the key decides, not its value: goods_id=0 still filters, and then asks for
    // bills with a line of goods 0.
    const bool byGoods = r.hasQuery(QStringLiteral("goods_id"));
    const int goodsId = r.queryValue(QStringLiteral("goods_id")).toInt();
    if (!tpId)
        return SandboxReply::refusal(QStringLiteral("请先选择往来单位"));
    QList<const Json *> found;
    for (const Json &bill : store.documents())
        if (intOf(bill, "type_id") == typeId && intOf(bill, "tp_id") == tpId && (!byGoods || holds(bill, goodsId)))
            found << &bill;
    std::stable_sort(found.begin(), found.end(), [](const Json *a, const Json *b) {
        const std::string ta = textIn(*a, "create_time"), tb = textIn(*b, "create_time");
        // Times are compared as text, so newest first holds only while they are written year first
        // with fixed widths. On equal times the higher id comes first.
        return ta != tb ? ta > tb : intOf(*a, "id") > intOf(*b, "id");
    });
    Json out = Json::array();
    // Widened before multiplying, so a large page doesn't overflow int. Page 3 of size 20 starts
    // at index 40, and a start past the end gives an empty page.
    for (qsizetype i = qsizetype(page - 1) * size; i < found.size() && out.size() < size_t(size); ++i) {
        Json row = blankRow(*found[i]);
        // Replaces the quantity set by blankRow, which reads only the stored key and doesn't fall
        // back to the rows.
        row["bill_qty"] = billQty(*found[i]);
        out.push_back(std::move(row));
    }
    return SandboxReply::ok(out);
}

// Writes a row for each line of the bill, joining the goods' current data and stock to the
// quantities and prices the bill recorded.
SandboxReply goodsRows(const SandboxBills &store, const SandboxGoods &goods, const SandboxStock &stock,
                       const SandboxRequest &r) {
    const int billId = r.queryValue(QStringLiteral("id")).toInt();
    const int whseId = r.queryValue(QStringLiteral("whse_id")).toInt();
    const Json bill = store.find(billId);
    if (bill.is_null())
        return SandboxReply::refusal(QStringLiteral("单据不存在"));
    Json out = Json::array();
    for (const Json &line : bill.value("rows", Json::array())) {
        const int goodsId = intOf(line, "goods_id");
        const Json *g = goods.find(goodsId);
        // A line whose goods aren't found is left out, so the reply may have fewer rows than the
        // bill has lines.
        if (!g)
            continue;
        Json row = blankRow(bill);
        row["bill_qty"] = billQty(bill);
        row["expand"] = true;
        row["id"] = goodsId;
        for (const char *key : {"code", "name", "barcode", "photo", "unit_name"})
            row[key] = textIn(*g, key);
        for (const char *key : {"class_id", "unit_id", "unit_type", "exp_days", "warn_days", "default_spec_id"})
            row[key] = intOf(*g, key);
        row["spec_count"] = int(g->value("specs", Json::array()).size());
        row["color_count"] = int(g->value("color", Json::array()).size());
        row["size_count"] = int(g->value("size", Json::array()).size());
        for (const char *key : {"sn_state", "batch_state", "exp_state"})
            row[key] = g->value(key, false);
        row["on_shelves"] = true;
        const int defaultSpec = intOf(*g, "default_spec_id");
        row["default_spec_name"] = nameIn(g->value("specs", Json::array()), defaultSpec);
        // The rate of the default spec, while each detail below carries the rate recorded on the
        // bill.
        row["unit_rate"] = goods.unitRate(goodsId, defaultSpec);
        // Each SKU is multiplied by the rate of its own spec, so that different specs add up in
        // one unit: 2 at a rate of 12 and 5 at a rate of 1 give 29.
        double stockQty = 0;
        for (const SandboxStock::Sku &sku : stock.skus(whseId, goodsId))
            stockQty += sku.qty * goods.unitRate(goodsId, sku.key.specId);
        row["stock_qty"] = stockQty;
        row["row_id"] = intOf(line, "id");
        row["row_qty"] = numOf(line, "qty");
        row["comment"] = textIn(line, "comment");
        Json details = Json::array();
        for (const Json &d : line.value("details", Json::array())) {
            const int specId = intOf(d, "spec_id");
            const int colorId = intOf(d, "color_id");
            const int sizeId = intOf(d, "size_id");
            const double price = numOf(d, "price");
            // Without a numeric cart price the plain price is used, so the discount below comes
            // out as 1 for any nonzero price. A price of 50 with a cart price of 40 gives 0.8; a
            // price of 0 gives 1 instead of dividing by zero.
            const double cartPrice = d.contains("cart_price") && d["cart_price"].is_number() ? numOf(d, "cart_price") : price;
            Json detail{{"spec_id", specId},
                        {"spec_name", nameIn(g->value("specs", Json::array()), specId)},
                        {"color_id", colorId},
                        {"color_name", nameIn(g->value("color", Json::array()), colorId)},
                        {"size_id", sizeId},
                        {"size_name", nameIn(g->value("size", Json::array()), sizeId)},
                        {"qty", numOf(d, "qty")},
                        {"price", price},
                        {"cart_price", cartPrice},
                        {"discount", price != 0 ? cartPrice / price : 1.0},
                        {"unit_rate", d.contains("unit_rate") ? numOf(d, "unit_rate") : 1.0},
                        {"cart_state", intOf(d, "cart_state")},
                        {"sn_list", textIn(d, "sn_list")}};
            Json batchs = Json::array();
            // Each batch repeats the id of the detail it belongs to, since the detail object
            // itself doesn't carry that id.
            for (const Json &b : d.value("batchs", Json::array()))
                batchs.push_back({{"id", intOf(b, "id")},
                                  {"detail_id", intOf(d, "id")},
                                  {"code", textIn(b, "code")},
                                  {"prod_date", textIn(b, "prod_date")},
                                  {"qty", numOf(b, "qty")},
                                  {"diff_qty", numOf(b, "diff_qty")}});
            detail["batchs"] = std::move(batchs);
            details.push_back(std::move(detail));
        }
        // The row shows the spec and prices of its first detail. A line without details keeps the
        // blanks, including a discount of 0.
        if (!details.empty()) {
            const Json &first = details.front();
            row["spec_id"] = first["spec_id"];
            row["spec_name"] = first["spec_name"];
            // Read from the bill's line for the same reason. No detail was skipped above, so the
            // first one there is the first one here.
            row["detail_id"] = intOf(line.value("details", Json::array()).front(), "id");
            row["price"] = first["price"];
            row["cart_price"] = first["cart_price"];
            row["discount"] = first["discount"];
        }
        // This move has to come after the block above, whose reference points into details.
        row["details"] = std::move(details);
        out.push_back(std::move(row));
    }
    return SandboxReply::ok(out);
}

} // namespace
} // namespace rebuy_route

void register_rebuy(SandboxServer &server) {
    // The handlers capture these references and so use the stores themselves, not copies. Bills
    // saved later are seen, and the stores must outlive the routes.
    const SandboxBills &bills = SandboxBills::of(server);
    const SandboxGoods &goods = SandboxGoods::of(server);
    const SandboxStock &stock = SandboxStock::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("bill/rebuy/bill"),
                 [&bills](const SandboxRequest &r) { return rebuy_route::bills(bills, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("bill/rebuy/goods"), [&bills, &goods, &stock](const SandboxRequest &r) {
        return rebuy_route::goodsRows(bills, goods, stock, r);
    });
}
