/*
 * Answers three stock queries and one cost change from the SandboxWorld that its handlers share.
 * Each handler checks its input first and returns a refusal at the first bad key, so nothing is
 * computed or changed for a request it rejects. The three queries take the world as const, gather
 * stock, ledger lines and values from it, and build JSON rows by hand. They then drop or zero cost
 * figures if the account lacks the cost right. The cost change alone takes a mutable world and
 * hands the write to sandboxAdjustCost. Registration must run before the server can answer these
 * paths.
 */
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_stock_report.h"
#include "sandbox_stock_warn.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <algorithm>
#include <cmath>
#include <optional>

// The stock reports, answered from the world's stock and posted bills:
//   GET  report/stock/list     page, page_size, show_zero, desc|asc, whse_id, class_id, barcode (code, name or
//                              barcode) → per goods: stock in base units, average cost and value; beside
//                              the page, "sum" (stock_qty, stock_total) and "count" of the whole result
//   GET  report/stock/info     goods_id → the goods' stock per warehouse, SKU (spec units), batch and serial
//   GET  report/stock/history  goods_id, page, page_size, whse_id, q (bill code, remark, summary or partner
//                              name contains it) → the goods' lines of posted bills, newest first, with
//                              the "sum" of their qty and their "count" beside the page
//   POST bill/adjust_cost      goods_id, whse_id, cost_price, owner_id → the goods' cost in that warehouse set
namespace {

using Json = nlohmann::ordered_json;
using namespace sandbox_json;

// Empty, non-numeric or out-of-range text gives nullopt rather than 0, so a caller can tell an
// unreadable value from a real zero. Negative numbers pass here; the range checks are left to the
// callers.
std::optional<int> intQuery(const SandboxRequest &r, const char *key) {
    bool digits = false;
    const int v = r.queryValue(QString::fromLatin1(key)).toInt(&digits);
    return digits ? std::optional<int>(v) : std::nullopt;
}

// A whole-number query key that may be left out (0), refused when it holds anything else.
std::optional<QString> badInt(const SandboxRequest &r, const char *key, int &out) {
    // The result is the name of the offending key, so a returned value means failure and nullopt
    // means success. `out` is set to 0 first, which is what the callers work with when the key is
    // absent: whse_id left out gives 0, whse_id=7 gives 7, and whse_id=-1 or whse_id=abc returns
    // "whse_id".
    out = 0;
    if (!r.hasQuery(QString::fromLatin1(key)))
        return std::nullopt;
    const std::optional<int> v = intQuery(r, key);
    if (!v || *v < 0)
        return QString::fromLatin1(key);
    out = *v;
    return std::nullopt;
}

SandboxReply badKey(const QString &key) { return SandboxReply::refusal(QStringLiteral("参数错误：") + key); }

// page and page_size, both from 1.
std::optional<QString> paging(const SandboxRequest &r, int &page, int &size) {
    // Returns the bad key's name like badInt, but neither key has a default. The outputs are
    // written only after both values pass, and a page holds at most 500 rows, which bounds the
    // rows a single reply has to build.
    const std::optional<int> p = intQuery(r, "page"), s = intQuery(r, "page_size");
    if (!p || *p < 1)
        return QStringLiteral("page");
    if (!s || *s < 1 || *s > 500)
        return QStringLiteral("page_size");
    page = *p;
    size = *s;
    return std::nullopt;
}

// An id that is not in the list gives an empty name instead of an error, so a row that refers to a
// missing warehouse, colour or size is still shown.
std::string nameIn(const Json &list, int id) {
    const Json found = SandboxWorld::findIn(list, id);
    return found.is_null() ? std::string() : found.value("name", std::string());
}

// Goods without a "specs" array are treated as having an empty one. The result is a null Json when
// no spec has the id, and callers must test for that before reading from it.
Json specOf(const Json &goods, int specId) { return sandboxFind(goods.value("specs", Json::array()), "id", specId); }

// The limits shown with the goods: only with its warning on, only those set.
void putLimits(Json &out, const Json &goods) {
    const SandboxStockLimits limits = sandboxStockLimits(goods);
    if (limits.upper)
        out["upper_limit"] = *limits.upper;
    if (limits.lower)
        out["lower_limit"] = *limits.lower;
}

// ---- report/stock/list

double stockQtyOf(const SandboxWorld &world, int goodsId, int whseId) {
    // Takes the goods first and the warehouse second, the reverse of SandboxStock's own order.
    // Both are ints, so the compiler will not catch a swap. Warehouse 0 stands for all warehouses.
    return world.stock().baseQty(whseId, goodsId);
}

// The general path: Qt compares without regard to case over the whole of Unicode, at the price of
// a QString per field. matchesFast falls back to it when the search text is not pure ASCII.
bool matches(const Json &goods, const QString &text) {
    for (const char *key : {"code", "name", "barcode"})
        if (textOf(goods, key).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// The search text as UTF-8 in lower case when it is ASCII: it then matches a
// text byte by byte without making a QString of every goods' texts.
std::optional<std::string> asciiLower(const QString &text) {
    std::string out;
    for (const QChar c : text) {
        // One character outside ASCII is enough to give up on the byte comparison for the whole
        // search. The cast to char further down relies on this check, as each character that gets
        // there fits in seven bits.
        if (c.unicode() >= 0x80)
            return std::nullopt;
        out.push_back(char(c.toLower().unicode()));
    }
    return out;
}

// Whether `hay` holds `needle` (ASCII, lower case) without regard to ASCII
// case; none when the text holds characters whose case could match in other
// ways (those outside ASCII and the CJK ideographs), so the caller asks Qt.
std::optional<bool> asciiContains(const std::string &hay, const std::string &needle) {
    // Looks at UTF-8 lead bytes before any comparison. Continuation bytes (0x80 to 0xBF) are
    // passed over, and leads 0xE4 to 0xE9 cover U+4000 to U+9FFF, where the common ideographs lie
    // and letter case does not exist. Other leads are left to Qt: the Kelvin sign, for example,
    // starts with 0xE2 and folds to a plain "k", which a byte comparison would miss.
    for (size_t i = 0; i < hay.size(); ++i) {
        const auto b = static_cast<unsigned char>(hay[i]);
        if (b >= 0xC0 && (b < 0xE4 || b > 0xE9))
            return std::nullopt;
    }
    if (needle.size() > hay.size())
        return false;
    // Tries the needle at each offset. With "AB-10" and "b-1", offset 0 fails on "a" against "b",
    // and offset 1 matches three bytes, so k reaches 3 and the answer is true. The bound is
    // written as a sum because the sizes are unsigned and a subtraction could wrap.
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size()) {
            const auto c = static_cast<unsigned char>(hay[i + k]);
            // Only A to Z are lowered, by adding 32. Bytes of multi-byte characters are 0x80 or
            // higher and the needle's are below that, so a match cannot begin or end inside an
            // ideograph.
            if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<unsigned char>(needle[k]))
                break;
            ++k;
        }
        if (k == needle.size())
            return true;
    }
    return false;
}

// `ascii` must be the asciiLower form of the same `text`, since either of the two may decide the
// match depending on the field's contents.
bool matchesFast(const Json &goods, const QString &text, const std::optional<std::string> &ascii) {
    if (!ascii)
        return matches(goods, text);
    for (const char *key : {"code", "name", "barcode"}) {
        const auto it = goods.find(key);
        if (it == goods.end())
            continue;
        // Stays empty in two cases, when the field is not a JSON string and when asciiContains
        // cannot decide. Both then go through Qt, so the shortcut affects speed and not which
        // goods are found.
        std::optional<bool> found;
        if (it->is_string())
            found = asciiContains(it->get_ref<const std::string &>(), *ascii);
        if (!found)
            found = textOf(goods, key).contains(text, Qt::CaseInsensitive);
        if (*found)
            return true;
    }
    return false;
}

// The quantity comes from the caller, which may already have read it for filtering or sorting,
// while price and total are worked out here for the same warehouse. The row always includes cost
// figures; rowOf in stockList removes them where needed.
Json listRow(const SandboxWorld &world, const Json &goods, int whseId, double qty) {
    const int id = goods.value("id", 0);
    const SandboxStockValue value = sandboxStockValue(world, id, whseId);
    Json row;
    row["id"] = id;
    row["code"] = goods.value("code", std::string());
    row["name"] = goods.value("name", std::string());
    row["barcode"] = goods.value("barcode", std::string());
    row["photo"] = goods.value("photo", std::string());
    row["unit_name"] = goods.value("unit_name", std::string());
    row["stock_qty"] = qty;
    row["stock_price"] = value.price;
    row["stock_total"] = value.total;
    row["def_price"] = goods.value("def_price", 0.0);
    // Goods that were never updated show their creation time, or an empty string if they have
    // neither.
    row["update_time"] = goods.value("update_time", goods.value("create_time", std::string()));
    return row;
}

// After the checks there are two ways to the page: a walk along the catalogue's id index, or a
// gather, sort and cut for other orders and for a class filter. Both share keep, tally, rowOf and
// reply, so a change to filtering or masking belongs in those lambdas to stay the same on both.
SandboxReply stockList(const SandboxRequest &r, const SandboxWorld &world) {
    int page = 0, size = 0, whseId = 0, classId = 0;
    if (auto bad = paging(r, page, size))
        return badKey(*bad);
    if (auto bad = badInt(r, "whse_id", whseId))
        return badKey(*bad);
    if (auto bad = badInt(r, "class_id", classId))
        return badKey(*bad);
    // Warehouse 0 means no warehouse filter, so it skips the existence check.
    if (whseId != 0 && SandboxWorld::findIn(world.warehouses, whseId).is_null())
        return SandboxReply::refusal(QStringLiteral("仓库不存在：%1").arg(whseId));
    const QString zero = r.queryValue(QStringLiteral("show_zero"));
    if (r.hasQuery(QStringLiteral("show_zero")) && zero != QLatin1String("true") && zero != QLatin1String("false"))
        return badKey(QStringLiteral("show_zero"));
    // Goods at zero are listed unless the request says "false"; leaving the key out counts as
    // "true".
    const bool showZero = zero != QLatin1String("false");
    // The sort field is the value of the desc or asc key itself, as in desc=stock_qty. If both are
    // sent, desc wins. An empty value sorts by id.
    const bool descending = r.hasQuery(QStringLiteral("desc"));
    const QString sortKey = r.queryValue(descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    static const QStringList kSortKeys{QString(), QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("name"),
                                       QStringLiteral("stock_qty")};
    if (!kSortKeys.contains(sortKey))
        return badKey(descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    const QString search = r.queryValue(QStringLiteral("barcode")).trimmed();

    enum class Sort { id, code, name, qty };
    const Sort sort = sortKey == QLatin1String("code")        ? Sort::code
                      : sortKey == QLatin1String("name")      ? Sort::name
                      : sortKey == QLatin1String("stock_qty") ? Sort::qty
                                                              : Sort::id;
    const SandboxStock &stock = world.stock();
    const std::optional<std::string> ascii = search.isEmpty() ? std::nullopt : asciiLower(search);
    // Whether a goods is listed, and its stock when that is read to decide.
    const auto keep = [&](const Json &g, int id, double &qty, bool needQty) {
        // a goods without a SKU off zero holds nothing: no sum to read
        if (!showZero && !stock.holdsAny(whseId, id))
            return false;
        if (!search.isEmpty() && !matchesFast(g, search, ascii))
            return false;
        // With needQty false, qty is a placeholder 0 that callers must not report as stock. When
        // zero stock is hidden needQty has to be true, or the next line would drop every goods.
        // The sum is tested even after holdsAny, because SKUs off zero can still add up to zero.
        qty = needQty ? stockQtyOf(world, id, whseId) : 0;
        return showZero || qty != 0;
    };
    const bool cost = sandboxUserSeesCost(world, r.account);
    // A missing qty means it has not been read yet, so it is fetched here, for rows that really go
    // on the page.
    const auto rowOf = [&](const Json &g, int id, std::optional<double> qty) {
        Json row = listRow(world, g, whseId, qty ? *qty : stockQtyOf(world, id, whseId));
        if (!cost) {
            row.erase("stock_price");
            row.erase("stock_total");
        }
        return row;
    };
    // The whole filtered result's sums and count go with every page, so that
    // a list that shows a page can total what it does not show.
    struct Whole {
        double qty = 0, total = 0;
        qint64 count = 0;
    };
    // Counts the goods before the early exit, so goods without stock still add to "count" while
    // leaving the sums alone. The value is computed only for users who may see it, which spares
    // that work for the rest.
    const auto tally = [&](Whole &w, int id, std::optional<double> knownQty) {
        ++w.count;
        if (!stock.holdsAny(whseId, id)) // holds nothing: adds nothing
            return;
        w.qty += knownQty ? *knownQty : stockQtyOf(world, id, whseId);
        if (cost)
            w.total += sandboxStockValue(world, id, whseId).total;
    };
    // Builds the envelope by hand because "sum" and "count" sit beside "data". Without the cost
    // right stock_total is left out rather than sent as 0, which could be read as a real value.
    const auto reply = [&](Json rows, const Whole &w) {
        Json sum = Json::object();
        sum["stock_qty"] = sandboxStockTidy(w.qty);
        if (cost)
            sum["stock_total"] = sandboxStockTidy(w.total);
        Json out;
        out["retCode"] = 0;
        out["msg"] = "";
        out["data"] = std::move(rows);
        out["sum"] = std::move(sum);
        out["count"] = w.count;
        return SandboxReply::json(out);
    };
    Whole whole;
    // Number of matching goods before the page: page 3 with 20 per page skips 40. The operands are
    // widened before multiplying, since a large page number times the size could overflow an int.
    const size_t from = size_t(page - 1) * size_t(size);
    if (sort == Sort::id && classId == 0) {
        // In id order the page is found walking the catalogue's id order from
        // the right end, nothing gathered before it.
        const auto &order = world.goods().byId();
        const auto &all = world.goods().all();
        Json rows = Json::array();
        size_t seen = 0;
        // Runs to the end of the catalogue even after the page is full, because the sums and the
        // count cover every match.
        for (size_t k = 0; k < order.size(); ++k) {
            // Each entry pairs an id with its position in all(). Descending order reads the same
            // index from the back: with 5 entries, k = 0 takes entry 4.
            const auto &[id, place] = order[descending ? order.size() - 1 - k : k];
            const Json &g = all[place];
            double qty = 0;
            if (!keep(g, id, qty, !showZero))
                continue;
            // When zero stock is shown, keep did not read the quantity, so it is passed on as
            // unknown instead of as its placeholder 0.
            const std::optional<double> known = showZero ? std::nullopt : std::optional<double>(qty);
            tally(whole, id, known);
            // `seen` goes up for each match, on the page or not. With from = 40, the first 40
            // matches see 0 to 39 and are skipped, and the 41st opens the page. Once the page is
            // full, later matches are only tallied.
            if (seen++ < from || rows.size() >= size_t(size))
                continue;
            rows.push_back(rowOf(g, id, known));
        }
        return reply(std::move(rows), whole);
    }

    struct Found {
        // Points into the world's catalogue rather than copying the goods, so a Found must not
        // outlive this request or a change to the catalogue.
        const Json *goods;
        int id;
        double qty;
        std::string text; // the code or name sorted by
    };
    // Quantities are read only where a filter or the order needs them; else only for the page.
    const bool needQty = !showZero || sort == Sort::qty;
    std::vector<Found> found;
    for (const Json *g : world.goodsOfClass(classId)) {
        const int id = g->value("id", 0);
        double qty = 0;
        if (keep(*g, id, qty, needQty))
            found.push_back({g, id, qty, {}});
    }
    if (sort == Sort::code || sort == Sort::name)
        for (Found &f : found)
            f.text = f.goods->value(sort == Sort::code ? "code" : "name", std::string());
    // Equal quantities or texts are ordered by id, which keeps goods from moving between pages
    // from one request to the next. Texts compare by byte, so "B1" comes before "a1".
    const auto less = [sort](const Found &a, const Found &b) {
        if (sort == Sort::qty && a.qty != b.qty)
            return a.qty < b.qty;
        if ((sort == Sort::code || sort == Sort::name) && a.text != b.text)
            return a.text < b.text;
        return a.id < b.id;
    };
    // The catalogue is mostly in id order already: sort only when it is not.
    if (!std::is_sorted(found.begin(), found.end(), less))
        std::stable_sort(found.begin(), found.end(), less);
    if (descending) // ids break every tie, so the reverse is the descending order
        std::reverse(found.begin(), found.end());
    Json rows = Json::array();
    // A page past the end gives no rows, yet the sums and count below are still those of the full
    // result.
    for (size_t i = from; i < found.size() && i < from + size_t(size); ++i)
        rows.push_back(rowOf(*found[i].goods, found[i].id, needQty ? std::optional<double>(found[i].qty) : std::nullopt));
    for (const Found &f : found)
        tally(whole, f.id, needQty ? std::optional<double>(f.qty) : std::nullopt);
    return reply(std::move(rows), whole);
}

// ---- report/stock/info

QString expiryOf(const QString &prodDate, int expDays) {
    // Gives an empty string when the production date is missing or unreadable, or when the goods
    // have no shelf life. A batch made on the 1st with 7 days expires on the 8th.
    const QDate made = QDate::fromString(prodDate, Qt::ISODate);
    return made.isValid() && expDays > 0 ? made.addDays(expDays).toString(Qt::ISODate) : QString();
}

// `baseCost` is per base unit and is scaled to the SKU's spec: a cost of 2.5 with a rate of 12
// gives a price of 30. Totals are taken from the books' skuValue rather than from quantity times
// this price. Batches are shown at this current price too, not at the one they came in at.
Json skuEntry(const SandboxWorld &world, const Json &goods, const SandboxStock::Sku &sku, double baseCost) {
    const int goodsId = goods.value("id", 0);
    const Json spec = specOf(goods, sku.key.specId);
    const double rate = world.goods().unitRate(goodsId, sku.key.specId);
    const double price = sandboxStockTidy(baseCost * rate);
    Json e;
    e["goods_id"] = goodsId;
    e["id"] = sku.id;
    e["whse_id"] = sku.key.whseId;
    e["spec_id"] = sku.key.specId;
    e["color_id"] = sku.key.colorId;
    e["size_id"] = sku.key.sizeId;
    // A SKU whose spec is not found is labelled with the goods' base unit.
    e["spec_name"] = spec.is_null() ? goods.value("unit_name", std::string()) : spec.value("name", std::string());
    // Id 0 means the SKU has no colour, so no look-up is made; sizes work the same way.
    e["color_name"] = sku.key.colorId ? nameIn(goods.value("color", Json::array()), sku.key.colorId) : std::string();
    e["size_name"] = sku.key.sizeId ? nameIn(goods.value("size", Json::array()), sku.key.sizeId) : std::string();
    e["qty"] = sku.qty;
    e["price"] = price;
    e["total"] = sandboxStockTidy(world.books().skuValue(goodsId, sku.key.whseId, sku.key.specId, sku.qty));
    e["unit_rate"] = rate;
    Json batches = Json::array();
    for (const SandboxStock::Batch &b : world.stock().batches(sku.key.whseId, goodsId)) {
        if (b.key.specId != sku.key.specId)
            continue;
        batches.push_back({{"code", b.code.toStdString()},
                           {"id", b.id},
                           {"qty", b.qty},
                           {"price", price},
                           {"total", sandboxStockTidy(world.books().skuValue(goodsId, sku.key.whseId, sku.key.specId, b.qty))},
                           {"prod_date", b.prodDate.toStdString()},
                           {"exp_date", expiryOf(b.prodDate, goods.value("exp_days", 0)).toStdString()}});
    }
    e["batch_list"] = std::move(batches);
    Json sns = Json::array();
    for (const QString &sn : world.stock().serials(sku.key))
        sns.push_back({{"sn_code", sn.toStdString()}});
    e["sn_list"] = std::move(sns);
    return e;
}

SandboxReply stockInfo(const SandboxRequest &r, const SandboxWorld &world) {
    const std::optional<int> goodsId = intQuery(r, "goods_id");
    if (!goodsId)
        return badKey(QStringLiteral("goods_id"));
    const Json *goods = world.goods().find(*goodsId);
    if (!goods)
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(*goodsId));
    // Warehouse 0 fetches the SKUs of all warehouses in one list, which is then grouped by the ids
    // found in it. A warehouse without a SKU of the goods therefore does not appear.
    const QList<SandboxStock::Sku> skus = world.stock().skus(0, *goodsId);
    QList<int> whseIds;
    for (const SandboxStock::Sku &s : skus)
        if (!whseIds.contains(s.key.whseId))
            whseIds.append(s.key.whseId);
    std::sort(whseIds.begin(), whseIds.end());

    Json info;
    info["goods_id"] = *goodsId;
    info["goods_code"] = goods->value("code", std::string());
    info["goods_name"] = goods->value("name", std::string());
    info["goods_photo"] = goods->value("photo", std::string());
    info["unit_name"] = goods->value("unit_name", std::string());
    info["unit_type"] = goods->value("unit_type", 0);
    info["batch_state"] = goods->value("batch_state", false);
    info["exp_state"] = goods->value("exp_state", false);
    info["sn_state"] = goods->value("sn_state", false);
    info["exp_days"] = goods->value("exp_days", 0);
    info["warn_days"] = goods->value("warn_days", 0);
    info["color_count"] = int(goods->value("color", Json::array()).size());
    info["size_count"] = int(goods->value("size", Json::array()).size());
    putLimits(info, *goods);
    Json list = Json::array();
    double sumQty = 0, sumTotal = 0;
    for (const int whseId : whseIds) {
        const SandboxStockValue value = sandboxStockValue(world, *goodsId, whseId);
        Json detail = Json::array();
        double qty = 0;
        for (const SandboxStock::Sku &s : skus)
            if (s.key.whseId == whseId) {
                detail.push_back(skuEntry(world, *goods, s, value.cost));
                // SKU quantities are in their own spec's units and must be converted before
                // adding: 3 boxes at a rate of 12 and 5 single pieces make 41, not 8.
                qty += s.qty * world.goods().unitRate(*goodsId, s.key.specId);
            }
        // Tidied before it joins the grand total, so sum_qty is built from the same figures the
        // warehouses show.
        qty = sandboxStockTidy(qty);
        sumQty += qty;
        sumTotal += value.total;
        list.push_back({{"whse_id", whseId},
                        {"whse_name", nameIn(world.warehouses, whseId)},
                        {"qty", qty},
                        {"price", value.price},
                        {"total", value.total},
                        {"detail", std::move(detail)}});
    }
    info["sum_qty"] = sandboxStockTidy(sumQty);
    info["sum_total"] = sandboxStockTidy(sumTotal);
    // Must run before `list` is moved into `info` below. Warehouses and batches lose their cost
    // keys, while SKU entries keep theirs at 0.0, so a client that reads those two fields still
    // finds numbers.
    if (!sandboxUserSeesCost(world, r.account)) {
        info.erase("sum_total");
        for (Json &whse : list) {
            whse.erase("price");
            whse.erase("total");
            for (Json &sku : whse["detail"]) {
                sku["price"] = 0.0;
                sku["total"] = 0.0;
                for (Json &b : sku["batch_list"]) {
                    b.erase("price");
                    b.erase("total");
                }
            }
        }
    }
    info["whse_list"] = std::move(list);
    return SandboxReply::ok(info);
}

// ---- report/stock/history

SandboxReply stockHistory(const SandboxRequest &r, const SandboxWorld &world) {
    int page = 0, size = 0, whseId = 0;
    if (auto bad = paging(r, page, size))
        return badKey(*bad);
    const std::optional<int> goodsId = intQuery(r, "goods_id");
    if (!goodsId)
        return badKey(QStringLiteral("goods_id"));
    if (auto bad = badInt(r, "whse_id", whseId))
        return badKey(*bad);
    if (!world.goods().find(*goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(*goodsId));
    // The filter below shortens this list in place, before paging and summing, so the page, the
    // sum and the count all describe the same filtered lines.
    QList<SandboxLedgerLine> lines = sandboxStockLedger(world, *goodsId, whseId);
    if (const QString q = r.queryValue(QStringLiteral("q")).trimmed(); !q.isEmpty()) {
        // Partner id 0 means the line has no partner. It and an unknown partner yield an empty
        // name, which cannot contain the non-empty search text.
        const auto partnerName = [&world](int tpId) {
            const Json *p = tpId ? world.partners().partner(tpId) : nullptr;
            return p ? QString::fromStdString(p->value("name", std::string())) : QString();
        };
        // A line goes only if none of the four texts contains the search. The partner look-up
        // stands last, so it is skipped when an earlier text already matches.
        lines.removeIf([&](const SandboxLedgerLine &l) {
            return !l.code.contains(q, Qt::CaseInsensitive) && !l.comment.contains(q, Qt::CaseInsensitive) &&
                   !l.summary.contains(q, Qt::CaseInsensitive) && !partnerName(l.tpId).contains(q, Qt::CaseInsensitive);
        });
    }
    const bool cost = sandboxUserSeesCost(world, r.account);
    Json rows = Json::array();
    const qsizetype from = qsizetype(page - 1) * size;
    for (qsizetype i = from; i < lines.size() && i < from + size; ++i) {
        const SandboxLedgerLine &l = lines[i];
        // The world's name for the bill type is preferred; the name carried by the ledger line
        // serves when the type is not found.
        const Json type = world.billType(l.typeId);
        rows.push_back({{"id", l.lineId},
                        {"bill_id", l.billId},
                        {"bill_type_id", l.typeId},
                        {"type_id", l.typeId},
                        {"bill_type_name", type.is_null() ? l.typeName.toStdString()
                                                          : type.value("type_name", std::string())},
                        {"bill_code", l.code.toStdString()},
                        {"bill_date", l.date.toStdString()},
                        {"time", l.time.toStdString()},
                        {"goods_id", *goodsId},
                        {"whse_id", l.whseId},
                        {"tp_id", l.tpId},
                        {"qty", l.qty},
                        {"total", l.total},
                        {"summary", l.summary.toStdString()},
                        {"comment", l.comment.toStdString()}});
        // Purchase and stock bills carry cost amounts.
        if (!cost && (l.typeId == 1 || l.typeId == 2 || (l.typeId >= 7 && l.typeId <= 12) ||
                      l.typeId == kSandboxCostAdjustType))
            rows.back().erase("total");
    }
    // Adds up all the filtered lines, not just those on the page, so the sum stays the same while
    // a client turns pages.
    double qty = 0;
    for (const SandboxLedgerLine &l : lines)
        qty += l.qty;
    return SandboxReply::page(rows, Json{{"qty", sandboxStockTidy(qty)}}, qint64(lines.size()));
}

// ---- bill/adjust_cost

SandboxReply adjustCost(const SandboxRequest &r, SandboxWorld &world) {
    // Nothing is written until goods, stock and price have all been checked. sandboxAdjustCost
    // then makes the change and may still refuse it for reasons of its own.
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    // Accepts JSON integers only: 12 is read, while "12" and 12.0 count as missing.
    const auto whole = [&body](const char *key) -> std::optional<int> {
        const auto it = body.find(key);
        return it != body.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
    };
    const std::optional<int> goodsId = whole("goods_id"), whseId = whole("whse_id");
    if (!goodsId || !world.goods().find(*goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在"));
    // A cost needs a quantity to apply to, so goods with zero stock in the warehouse are refused.
    if (!whseId || stockQtyOf(world, *goodsId, *whseId) == 0)
        return SandboxReply::refusal(QStringLiteral("该仓库没有此货品的库存"));
    const auto price = body.find("cost_price");
    // The order matters: the key must exist before its type is asked, and be a number before it is
    // read as a double. A price of 0 is allowed, a negative one is not.
    if (price == body.end() || !price->is_number() || !std::isfinite(price->get<double>()) || price->get<double>() < 0)
        return SandboxReply::refusal(QStringLiteral("成本单价无效"));
    const std::optional<int> owner = whole("owner_id");
    const std::optional<QString> refused =
        sandboxAdjustCost(world, *goodsId, *whseId, price->get<double>(), owner.value_or(0));
    // A value here is the text of the refusal, and an empty optional means the cost was set. A
    // missing owner_id was passed on as 0.
    if (refused)
        return SandboxReply::refusal(*refused);
    return SandboxReply::ok();
}

} // namespace

// The lambdas keep a plain pointer to the world and run later, once per request, so the world has
// to live as long as the server can call these routes.
void register_stock_report(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/list"),
                 [world](const SandboxRequest &r) { return stockList(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/info"),
                 [world](const SandboxRequest &r) { return stockInfo(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/history"),
                 [world](const SandboxRequest &r) { return stockHistory(r, *world); });
    server.route(QStringLiteral("POST"), QStringLiteral("bill/adjust_cost"),
                 [world](const SandboxRequest &r) { return adjustCost(r, *world); });
}
