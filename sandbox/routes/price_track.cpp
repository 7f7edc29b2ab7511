#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_price_track.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

// Prices offered to a bill line: GET base/price/track with bill_type_id,
// goods_id, tp_id, tp_level_id, whse_id. Each spec of the goods gets the
// partner's tracked price on a bill of the partner's side (a customer's sales,
// a supplier's purchases and their returns and orders), else its price at the level.
namespace price_track_offer {
namespace {

using Json = nlohmann::ordered_json;

bool onPartnersSide(const SandboxWorld &world, int tpId, int billType) {
    const Json *partner = world.partners().partner(tpId);
    if (!partner)
        return false;
    const bool customer = partner->value("type", 0) == 1;
    return customer ? billType >= 4 && billType <= 6 : billType >= 1 && billType <= 3;
}

SandboxReply track(const Json &data, const SandboxWorld &world, const SandboxRequest &r) {
    const int goodsId = r.queryValue(QStringLiteral("goods_id")).toInt();
    const int tpId = r.queryValue(QStringLiteral("tp_id")).toInt();
    const int billType = r.queryValue(QStringLiteral("bill_type_id")).toInt();
    const std::string level = r.queryValue(QStringLiteral("tp_level_id")).toStdString();
    const bool tracks = tpId && onPartnersSide(world, tpId, billType);
    // the hand-written level prices, else those of the goods' specs
    Json specs = Json::array();
    for (const auto &spec : data["levels"])
        if (spec.value("goods_id", 0) == goodsId)
            specs.push_back(spec);
    if (const Json *goods = world.goods().find(goodsId); goods && specs.empty())
        for (const auto &s : goods->value("specs", Json::array()))
            specs.push_back({{"spec_id", s.value("id", 0)}, {"prices", s.value("prices", Json::object())}});
    Json rows = Json::array();
    for (const auto &spec : specs) {
        const int specId = spec.value("spec_id", 0);
        Json row;
        row["specId"] = specId;
        if (const auto tracked = tracks ? world.priceTrack().priceOf(goodsId, tpId, specId) : std::nullopt) {
            row["price"] = tracked->price;
            row["discount"] = tracked->discount;
        } else {
            if (!spec["prices"].contains(level))
                continue; // no price at this level: nothing to offer
            row["price"] = spec["prices"][level];
            row["discount"] = 1.0;
        }
        rows.push_back(row);
    }
    return SandboxReply::ok(rows);
}

} // namespace
} // namespace price_track_offer

void register_price_track(SandboxServer &server) {
    const nlohmann::ordered_json data = sandboxData(QStringLiteral("price/price_track.json"));
    server.route(QStringLiteral("GET"), QStringLiteral("base/price/track"),
                 [data, world = &SandboxWorld::of(server)](const SandboxRequest &r) {
                     return price_track_offer::track(data, *world, r);
                 });
}
