#include "sandbox_values.h"
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_world.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <optional>

// Stock look-ups of one goods, answered from SandboxStock (which saved bills move):
//   GET report/stock/goods_batch       goods_id, whse_id (every warehouse without) → the batches with stock left
//   GET report/stock/goods_distribute  goods_id → per warehouse holding it: quantity in base units, average
//                                      price and value
//   GET report/stock/goods_detail      goods_id, whse_id → per SKU in that warehouse: quantity in the spec's
//                                      units, price and value
// Values: the books' one valuation, the quantity in base units at the goods'
// current cost in the warehouse (a batch keeps the price it came in at as well).
// A user without the cost right gets the quantities only: prices and values are left out.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::tidy;
using sandbox_json::cents;
constexpr auto &queryIntOf = sandbox_query::intOf;

Json specOf(const Json *goods, int specId) { return goods ? sandboxFind(goods->at("specs"), "id", specId) : Json(); }

double unitRate(const Json *goods, int specId) {
    const Json spec = specOf(goods, specId);
    return spec.is_null() ? 1.0 : spec.value("unit_rate", 1.0);
}

// The reply without its cost figures for a user who may not see them.
SandboxReply costMasked(const SandboxWorld &world, const SandboxRequest &r, Json list) {
    if (!sandboxUserSeesCost(world, r.account))
        for (auto &row : list) {
            row.erase("price");
            row.erase("total");
        }
    return SandboxReply::ok(list);
}

QString warehouseName(const Json &warehouses, int whseId) {
    const Json whse = SandboxWorld::findIn(warehouses, whseId);
    return whse.is_null() ? QString() : QString::fromStdString(whse.value("name", std::string()));
}

// A goods the world does not hold is refused by its id.
std::optional<SandboxReply> unknownGoods(const SandboxGoods &goods, int id) {
    if (goods.find(id))
        return std::nullopt;
    return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(id));
}

SandboxReply goodsBatch(const SandboxRequest &r, const SandboxWorld &world) {
    const SandboxGoods &goods = world.goods();
    const SandboxStock &stock = world.stock();
    const std::optional<int> goodsId = queryIntOf(r, "goods_id");
    if (!goodsId)
        return SandboxReply::refusal(QStringLiteral("货品编号无效"));
    if (auto refused = unknownGoods(goods, *goodsId))
        return *refused;
    const int whseId = queryIntOf(r, "whse_id").value_or(0);
    Json list = Json::array();
    for (const SandboxStock::Batch &b : stock.batches(whseId, *goodsId)) {
        list.push_back({{"code", b.code.toStdString()},
                        {"id", b.id},
                        {"input_qty", 0.0},
                        {"price", b.price},
                        {"prod_date", b.prodDate.toStdString()},
                        {"qty", b.qty},
                        {"spec_id", b.key.specId},
                        {"total", cents(b.qty * b.price)}});
    }
    return costMasked(world, r, std::move(list));
}

SandboxReply goodsDistribute(const SandboxRequest &r, const SandboxWorld &world) {
    const SandboxGoods &goods = world.goods();
    const SandboxStock &stock = world.stock();
    const std::optional<int> goodsId = queryIntOf(r, "goods_id");
    if (!goodsId)
        return SandboxReply::refusal(QStringLiteral("货品编号无效"));
    if (auto refused = unknownGoods(goods, *goodsId))
        return *refused;
    const Json *g = goods.find(*goodsId);
    const QList<SandboxStock::Sku> skus = stock.skus(0, *goodsId);
    QList<int> whseIds;
    for (const SandboxStock::Sku &sku : skus)
        if (!whseIds.contains(sku.key.whseId))
            whseIds.append(sku.key.whseId);
    std::sort(whseIds.begin(), whseIds.end());
    Json list = Json::array();
    for (const int whseId : whseIds) {
        double baseQty = 0;
        double value = 0;
        for (const SandboxStock::Sku &sku : skus) {
            if (sku.key.whseId != whseId)
                continue;
            baseQty += sku.qty * unitRate(g, sku.key.specId);
            value += world.books().skuValue(*goodsId, whseId, sku.key.specId, sku.qty);
        }
        baseQty = tidy(baseQty);
        list.push_back({{"whse_id", whseId},
                        {"whse_name", warehouseName(world.warehouses, whseId).toStdString()},
                        {"qty", baseQty},
                        {"price", baseQty == 0 ? 0.0 : cents(value / baseQty)},
                        {"total", cents(value)}});
    }
    return costMasked(world, r, std::move(list));
}

SandboxReply goodsDetail(const SandboxRequest &r, const SandboxWorld &world) {
    const SandboxGoods &goods = world.goods();
    const SandboxStock &stock = world.stock();
    const std::optional<int> goodsId = queryIntOf(r, "goods_id");
    if (!goodsId)
        return SandboxReply::refusal(QStringLiteral("货品编号无效"));
    const std::optional<int> whseId = queryIntOf(r, "whse_id");
    if (!whseId)
        return SandboxReply::refusal(QStringLiteral("仓库编号无效"));
    if (auto refused = unknownGoods(goods, *goodsId))
        return *refused;
    Json list = Json::array();
    for (const SandboxStock::Sku &sku : stock.skus(*whseId, *goodsId)) {
        const double value = world.books().skuValue(*goodsId, *whseId, sku.key.specId, sku.qty);
        list.push_back({{"id", sku.id},
                        {"firm_id", 10001},
                        {"goods_id", *goodsId},
                        {"whse_id", *whseId},
                        {"spec_id", sku.key.specId},
                        {"size_id", sku.key.sizeId},
                        {"color_id", sku.key.colorId},
                        {"qty", sku.qty},
                        {"price", cents(value / sku.qty)},
                        {"total", cents(value)}});
    }
    return costMasked(world, r, std::move(list));
}

} // namespace

void register_stock(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/goods_batch"),
                 [world = &SandboxWorld::of(server)](const SandboxRequest &r) { return goodsBatch(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/goods_distribute"),
                 [world = &SandboxWorld::of(server)](const SandboxRequest &r) { return goodsDistribute(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/goods_detail"),
                 [world = &SandboxWorld::of(server)](const SandboxRequest &r) { return goodsDetail(r, *world); });
}
