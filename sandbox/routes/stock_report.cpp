#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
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
//                              barcode) → per goods: stock in base units, average cost and value
//   GET  report/stock/info     goods_id → the goods' stock per warehouse, SKU (spec units), batch and serial
//   GET  report/stock/history  goods_id, page, page_size, whse_id → the goods' lines of posted bills, newest first
//   POST bill/adjust_cost      goods_id, whse_id, cost_price, owner_id → the goods' cost in that warehouse set
namespace {

using Json = nlohmann::ordered_json;
using namespace sandbox_json;

std::optional<int> intQuery(const SandboxRequest &r, const char *key) {
    bool digits = false;
    const int v = r.queryValue(QString::fromLatin1(key)).toInt(&digits);
    return digits ? std::optional<int>(v) : std::nullopt;
}

// A whole-number query key that may be left out (0), refused when it holds anything else.
std::optional<QString> badInt(const SandboxRequest &r, const char *key, int &out) {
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
    const std::optional<int> p = intQuery(r, "page"), s = intQuery(r, "page_size");
    if (!p || *p < 1)
        return QStringLiteral("page");
    if (!s || *s < 1 || *s > 500)
        return QStringLiteral("page_size");
    page = *p;
    size = *s;
    return std::nullopt;
}

std::string nameIn(const Json &list, int id) {
    const Json found = SandboxWorld::findIn(list, id);
    return found.is_null() ? std::string() : found.value("name", std::string());
}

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
    double qty = 0;
    for (const SandboxStock::Sku &s : world.stock().skus(whseId, goodsId))
        qty += s.qty * world.goods().unitRate(goodsId, s.key.specId);
    return sandboxStockTidy(qty);
}

bool matches(const Json &goods, const QString &text) {
    for (const char *key : {"code", "name", "barcode"})
        if (textOf(goods, key).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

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
    row["update_time"] = goods.value("update_time", goods.value("create_time", std::string()));
    return row;
}

SandboxReply stockList(const SandboxRequest &r, const SandboxWorld &world) {
    int page = 0, size = 0, whseId = 0, classId = 0;
    if (auto bad = paging(r, page, size))
        return badKey(*bad);
    if (auto bad = badInt(r, "whse_id", whseId))
        return badKey(*bad);
    if (auto bad = badInt(r, "class_id", classId))
        return badKey(*bad);
    if (whseId != 0 && SandboxWorld::findIn(world.warehouses, whseId).is_null())
        return SandboxReply::refusal(QStringLiteral("仓库不存在：%1").arg(whseId));
    const QString zero = r.queryValue(QStringLiteral("show_zero"));
    if (r.hasQuery(QStringLiteral("show_zero")) && zero != QLatin1String("true") && zero != QLatin1String("false"))
        return badKey(QStringLiteral("show_zero"));
    const bool showZero = zero != QLatin1String("false");
    const bool descending = r.hasQuery(QStringLiteral("desc"));
    const QString sortKey = r.queryValue(descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    static const QStringList kSortKeys{QString(), QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("name"),
                                       QStringLiteral("stock_qty")};
    if (!kSortKeys.contains(sortKey))
        return badKey(descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    const QString search = r.queryValue(QStringLiteral("barcode")).trimmed();

    struct Found {
        const Json *goods;
        int id;
        double qty;
    };
    // Quantities are read only where a filter or the order needs them; else only for the page.
    const bool needQty = !showZero || sortKey == QLatin1String("stock_qty");
    std::vector<Found> found;
    for (const Json *g : world.goodsOfClass(classId)) {
        if (!search.isEmpty() && !matches(*g, search))
            continue;
        const double qty = needQty ? stockQtyOf(world, g->value("id", 0), whseId) : 0;
        if (!showZero && qty == 0)
            continue;
        found.push_back({g, g->value("id", 0), qty});
    }
    const auto less = [&sortKey](const Found &a, const Found &b) {
        if (sortKey == QLatin1String("stock_qty") && a.qty != b.qty)
            return a.qty < b.qty;
        if (sortKey == QLatin1String("code") || sortKey == QLatin1String("name")) {
            const std::string ka = a.goods->value(sortKey.toStdString(), std::string());
            const std::string kb = b.goods->value(sortKey.toStdString(), std::string());
            if (ka != kb)
                return ka < kb;
        }
        return a.id < b.id;
    };
    if (descending)
        std::stable_sort(found.begin(), found.end(), [&less](const Found &a, const Found &b) { return less(b, a); });
    else
        std::stable_sort(found.begin(), found.end(), less);
    Json rows = Json::array();
    const bool cost = sandboxUserSeesCost(world, r.account);
    const size_t from = size_t(page - 1) * size_t(size);
    for (size_t i = from; i < found.size() && i < from + size_t(size); ++i) {
        const int id = found[i].id;
        Json row = listRow(world, *found[i].goods, whseId, needQty ? found[i].qty : stockQtyOf(world, id, whseId));
        if (!cost) {
            row.erase("stock_price");
            row.erase("stock_total");
        }
        rows.push_back(std::move(row));
    }
    return SandboxReply::ok(rows);
}

// ---- report/stock/info

QString expiryOf(const QString &prodDate, int expDays) {
    const QDate made = QDate::fromString(prodDate, Qt::ISODate);
    return made.isValid() && expDays > 0 ? made.addDays(expDays).toString(Qt::ISODate) : QString();
}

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
    e["spec_name"] = spec.is_null() ? goods.value("unit_name", std::string()) : spec.value("name", std::string());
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
                qty += s.qty * world.goods().unitRate(*goodsId, s.key.specId);
            }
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
    QList<SandboxLedgerLine> lines = sandboxStockLedger(world, *goodsId, whseId);
    const bool cost = sandboxUserSeesCost(world, r.account);
    Json rows = Json::array();
    const qsizetype from = qsizetype(page - 1) * size;
    for (qsizetype i = from; i < lines.size() && i < from + size; ++i) {
        const SandboxLedgerLine &l = lines[i];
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
    return SandboxReply::ok(rows);
}

// ---- bill/adjust_cost

SandboxReply adjustCost(const SandboxRequest &r, SandboxWorld &world) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const auto whole = [&body](const char *key) -> std::optional<int> {
        const auto it = body.find(key);
        return it != body.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
    };
    const std::optional<int> goodsId = whole("goods_id"), whseId = whole("whse_id");
    if (!goodsId || !world.goods().find(*goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在"));
    if (!whseId || stockQtyOf(world, *goodsId, *whseId) == 0)
        return SandboxReply::refusal(QStringLiteral("该仓库没有此货品的库存"));
    const auto price = body.find("cost_price");
    if (price == body.end() || !price->is_number() || !std::isfinite(price->get<double>()) || price->get<double>() < 0)
        return SandboxReply::refusal(QStringLiteral("成本单价无效"));
    const std::optional<int> owner = whole("owner_id");
    const std::optional<QString> refused =
        sandboxAdjustCost(world, *goodsId, *whseId, price->get<double>(), owner.value_or(0));
    if (refused)
        return SandboxReply::refusal(*refused);
    return SandboxReply::ok();
}

} // namespace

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
