/*
 * Offers goods to a bill with the price, discount and stock that fit it. The query's bill type,
 * price level, partner and warehouse are first condensed into one offer, which is then applied to
 * each goods sent back, so a single goods and a page of them are priced alike. Stock is read per
 * SKU and counted in two ways: in the units of each spec for the details, and converted to base
 * units for the one total. The handlers only read goods, stock and partners; nothing is changed
 * here.
 */
#include "sandbox_values.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_world.h"

#include <QList>
#include <QStringList>
#include <cmath>

// Goods offered to a bill, priced for its type, partner and price level, with
// their stock in the bill's warehouse (SandboxStock, which saved bills move).
//   GET bill/goods/info  id, bill_type_id, level_id, tp_id, whse_id → data: [the goods] ([] when unknown)
//   GET bill/goods/list  page, page_size, type, bill_type_id, whse_id, q, level_id, tp_id, barcode,
//                        open_batch, open_sn → data: one page of goods
//   POST bill/goods/stock/detail  {"whse_id", "goods_id_list": ids joined with ","} → data: per goods
//                        held in the warehouse its stock in base units and per SKU in the spec's units
// The goods are the demo catalogue and those the client created (SandboxGoods).
namespace {

using Json = nlohmann::ordered_json;
// Gives an optional, so the handlers can tell a parameter that was not sent from one that is 0.
constexpr auto &queryIntOf = sandbox_query::intOf;

const QList<int> kPurchases{1, 2, 3};
// Decides two things at once: whether a partner's discount applies, and which price level is used
// when none is asked for.
const QList<int> kSales{4, 5, 6};

// The partner's discount on sales; purchases and other bills go at full price.
double partnerDiscount(const SandboxPartners &partners, std::optional<int> tpId, int billType) {
    if (!tpId || !kSales.contains(billType))
        return 1.0;
    // Only a partner of type 1, a customer, brings a discount. An unknown partner, one of another
    // type, or a customer without a discount of his own leaves the factor at 1.0.
    const Json *found = partners.partner(*tpId);
    return !found || found->value("type", 0) != 1 ? 1.0 : found->value("discount", 1.0);
}

// The level asked for; without one, purchase price on purchases and the
// firm's default level (retail) on sales, cost on every other bill.
int priceLevel(std::optional<int> levelId, int billType) {
    if (levelId)
        return *levelId;
    // Level 2 is the retail price, and level 1 serves purchases and all other bills alike. A level
    // that was asked for is used as it stands, even if a goods has no price on it; priceAt handles
    // that case.
    return kSales.contains(billType) ? 2 : 1;
}

std::optional<double> priceAt(const Json &spec, int level) {
    // Prices are kept in an object whose keys are the level numbers as text, so level 2 is found
    // under "2". No entry gives nullopt and not 0, which lets the caller tell a missing price from
    // a free goods.
    const Json &prices = spec.at("prices");
    const std::string key = std::to_string(level);
    if (!prices.contains(key))
        return std::nullopt;
    return prices.at(key).get<double>();
}

double unitRate(const Json &goods, int specId) {
    // How many base units one unit of the spec holds. A spec the goods does not list counts as
    // 1.0, so its stock still enters the total.
    const Json spec = sandboxFind(goods.at("specs"), "id", specId);
    return spec.is_null() ? 1.0 : spec.value("unit_rate", 1.0);
}

// The terms of one request, worked out once by offerFor and the same for every goods in the reply.
// The defaults stand for a bill without partner or warehouse.
struct Offer {
    int billType = 0;
    int level = 0;
    double discount = 1.0;
    int whseId = 0; // 0: every warehouse
};

Json goodsRecord(const Json &g, const Offer &offer, const SandboxStock &stock) {
    // Fields read with at() are required, and a goods without one of them raises an exception;
    // those read with value() have a default.
    const int id = g.at("id").get<int>();
    const bool oneUnit = g.value("unit_type", 0) == 0;
    // Null when the goods' default spec is not among its specs; the price below is then 0.0.
    const Json defaultSpec = sandboxFind(g.at("specs"), "id", g.at("default_spec_id"));
    Json specs = Json::array();
    // A goods with one unit sends an empty spec list, while spec_count further down still counts
    // what the catalogue holds.
    if (!oneUnit) {
        for (const auto &s : g.at("specs")) {
            Json spec{{"id", s.at("id")}, {"name", s.at("name")}};
            // A spec without a price on this level is sent without the field, so that it does not
            // look free.
            if (const auto price = priceAt(s, offer.level))
                spec["price"] = *price;
            spec["discount"] = offer.discount;
            spec["unit_rate"] = s.value("unit_rate", 1.0);
            specs.push_back(std::move(spec));
        }
    }
    Json rows = Json::array();
    double stockQty = 0;
    for (const SandboxStock::Sku &sku : stock.skus(offer.whseId, id)) {
        // Each SKU's quantity is in its spec's unit and must be converted before adding: 2 boxes
        // of 12 and 5 single pieces make 29. The row below keeps the unconverted 2 and 5.
        stockQty += sku.qty * unitRate(g, sku.key.specId);
        rows.push_back({{"color_id", sku.key.colorId},
                        {"id", sku.id},
                        {"qty", sku.qty},
                        {"size_id", sku.key.sizeId},
                        {"spec_id", sku.key.specId}});
    }
    // Decided after the loop, because the rows of a plain goods are dropped but their sum is still
    // needed.
    const bool plain = oneUnit && g.at("color").empty() && g.at("size").empty();
    if (plain)
        rows = Json::array(); // its one stock figure is stock_qty
    Json out;
    out["barcode"] = g.at("barcode");
    out["batch_state"] = g.at("batch_state");
    out["class_id"] = g.at("class_id");
    out["code"] = g.at("code");
    out["default_spec_id"] = g.at("default_spec_id");
    out["default_spec_name"] = g.at("default_spec_name");
    out["color"] = g.at("color");
    out["color_count"] = g.at("color").size();
    out["comment"] = g.at("comment");
    out["def_price"] = g.at("def_price");
    // The price before discount; the factor goes along as a field of its own and is not worked in
    // here. Without a price on the level it is 0.0.
    out["price"] = defaultSpec.is_null() ? 0.0 : priceAt(defaultSpec, offer.level).value_or(0.0);
    out["discount"] = offer.discount;
    // Rounded to six decimals to drop the noise that multiplying and adding doubles leaves behind.
    out["stock_qty"] = std::round(stockQty * 1e6) / 1e6;
    out["exp_days"] = g.at("exp_days");
    out["warn_days"] = g.at("warn_days");
    out["exp_state"] = g.at("exp_state");
    out["id"] = id;
    out["name"] = g.at("name");
    out["on_shelves"] = g.at("on_shelves");
    out["photo"] = g.at("photo");
    out["size"] = g.at("size");
    out["size_count"] = g.at("size").size();
    out["sn_state"] = g.at("sn_state");
    out["spec"] = std::move(specs);
    out["spec_count"] = g.at("specs").size();
    out["status"] = 1;
    out["stock"] = std::move(rows);
    out["unit_id"] = g.at("unit_id");
    out["unit_name"] = g.at("unit_name");
    out["unit_type"] = g.at("unit_type");
    out["level_id"] = offer.level;
    return out;
}

Offer offerFor(const SandboxRequest &r, const SandboxPartners &partners) {
    Offer offer;
    // Read first, since both the default level and the discount depend on it. A missing type
    // becomes 0, which is no sale: level 1 and no discount.
    offer.billType = queryIntOf(r, "bill_type_id").value_or(0);
    offer.level = priceLevel(queryIntOf(r, "level_id"), offer.billType);
    offer.discount = partnerDiscount(partners, queryIntOf(r, "tp_id"), offer.billType);
    offer.whseId = queryIntOf(r, "whse_id").value_or(0);
    return offer;
}

SandboxReply goodsInfo(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock,
                       const SandboxPartners &partners) {
    // A missing id is refused, while an id the catalogue does not know is answered with an empty
    // list.
    const std::optional<int> id = queryIntOf(r, "id");
    if (!id)
        return SandboxReply::refusal(QStringLiteral("货品编号无效"));
    Json list = Json::array();
    if (const Json *g = goods.find(*id))
        list.push_back(goodsRecord(*g, offerFor(r, partners), stock));
    return SandboxReply::ok(list);
}

bool matches(const Json &g, const QString &q, const QString &barcode) {
    const auto field = [&](const char *key) { return QString::fromStdString(g.at(key).get<std::string>()); };
    // The two filters work together: the barcode must be equal in full, and q must occur in at
    // least one of code, name and barcode, in upper or lower case. An empty filter lets everything
    // through.
    if (!barcode.isEmpty() && field("barcode") != barcode)
        return false;
    if (q.isEmpty())
        return true;
    for (const char *key : {"code", "name", "barcode"})
        if (field(key).contains(q, Qt::CaseInsensitive))
            return true;
    return false;
}

SandboxReply goodsList(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock,
                       const SandboxPartners &partners) {
    // A missing page or size becomes 0 and is refused, unlike base/goods/list, which pulls such
    // values into range.
    const int page = queryIntOf(r, "page").value_or(0);
    const int pageSize = queryIntOf(r, "page_size").value_or(0);
    if (page < 1 || pageSize < 1 || pageSize > 200)
        return SandboxReply::refusal(QStringLiteral("分页参数错误"));
    const Offer offer = offerFor(r, partners);
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    const QString barcode = r.queryValue(QStringLiteral("barcode")).trimmed();
    Json list = Json::array();
    int skipped = 0;
    for (const auto &g : goods.all()) {
        if (!matches(g, q, barcode))
            continue;
        // Counts matching goods only, so pages stay full whatever the filter drops. On page 3 of
        // 20 the first 40 matches are passed over and the 41st opens the page.
        if (skipped++ < (page - 1) * pageSize)
            continue;
        // Tested before adding, so the list never exceeds the page size and the search ends at the
        // first match beyond it.
        if (int(list.size()) == pageSize)
            break;
        list.push_back(goodsRecord(g, offer, stock));
    }
    return SandboxReply::ok(list);
}

SandboxReply goodsStock(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
    const auto whse = body.find("whse_id");
    if (whse == body.end() || !whse->is_number_integer())
        return SandboxReply::refusal(QStringLiteral("请选择仓库"));
    const int whseId = whse->get<int>();
    const auto idList = body.find("goods_id_list");
    if (idList == body.end() || !idList->is_string())
        return SandboxReply::refusal(QStringLiteral("货品编号无效"));
    // Keeps the order asked for and drops repeats, so "7, 3,,7" gives 7 and 3. One part that is
    // not a number refuses the whole request, while empty parts between commas are ignored.
    QList<int> asked;
    for (const QString &part : QString::fromStdString(idList->get<std::string>()).split(u',', Qt::SkipEmptyParts)) {
        bool digits = false;
        const int id = part.trimmed().toInt(&digits);
        if (!digits)
            return SandboxReply::refusal(QStringLiteral("货品编号无效"));
        if (!asked.contains(id))
            asked.append(id);
    }
    Json list = Json::array();
    for (const int goodsId : asked) {
        const QList<SandboxStock::Sku> skus = stock.skus(whseId, goodsId);
        if (skus.isEmpty())
            continue; // no stock data: the goods is left out
        // May be null when the stock holds a goods the catalogue does not list; each of its units
        // then counts as one base unit.
        const Json *g = goods.find(goodsId);
        Json detail = Json::array();
        double baseQty = 0;
        for (const SandboxStock::Sku &sku : skus) {
            baseQty += sku.qty * (g ? unitRate(*g, sku.key.specId) : 1.0);
            detail.push_back({{"color_id", sku.key.colorId},
                              {"qty", sku.qty},
                              {"size_id", sku.key.sizeId},
                              {"spec_id", sku.key.specId}});
        }
        list.push_back({{"detail", std::move(detail)},
                        {"goods_id", goodsId},
                        {"qty", std::round(baseQty * 1e6) / 1e6},
                        {"whse_id", whseId}});
    }
    return SandboxReply::ok(list);
}

} // namespace

void register_bill_goods(SandboxServer &server) {
    // The handlers copy these pointers, so goods, stock and partners must stay alive as long as
    // the routes can be called.
    SandboxGoods *goods = &SandboxGoods::of(server);
    SandboxStock *stock = &SandboxStock::of(server);
    const SandboxPartners *partners = &SandboxPartners::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("bill/goods/info"),
                 [goods, stock, partners](const SandboxRequest &r) { return goodsInfo(r, *goods, *stock, *partners); });
    server.route(QStringLiteral("GET"), QStringLiteral("bill/goods/list"),
                 [goods, stock, partners](const SandboxRequest &r) { return goodsList(r, *goods, *stock, *partners); });
    server.route(QStringLiteral("POST"), QStringLiteral("bill/goods/stock/detail"),
                 [goods, stock](const SandboxRequest &r) { return goodsStock(r, *goods, *stock); });
}
