#include "sandbox_data.h"
#include "sandbox_server.h"

// Prices offered to a bill line: GET base/price/track with bill_type_id,
// goods_id, tp_id, tp_level_id, whse_id. Each spec of the goods gets the price
// last traded with this partner on this bill type, else its price at the level.
namespace {

using Json = nlohmann::ordered_json;

SandboxReply track(const Json &data, const SandboxRequest &r) {
    const int goodsId = r.queryValue(QStringLiteral("goods_id")).toInt();
    const int tpId = r.queryValue(QStringLiteral("tp_id")).toInt();
    const int billType = r.queryValue(QStringLiteral("bill_type_id")).toInt();
    const std::string level = r.queryValue(QStringLiteral("tp_level_id")).toStdString();
    Json rows = Json::array();
    for (const auto &spec : data["levels"]) {
        if (spec.value("goods_id", 0) != goodsId)
            continue;
        const int specId = spec.value("spec_id", 0);
        Json row;
        row["specId"] = specId;
        for (const auto &t : data["tracked"]) {
            if (t.value("goods_id", 0) == goodsId && t.value("spec_id", 0) == specId && t.value("tp_id", 0) == tpId &&
                t.value("bill_type_id", 0) == billType) {
                row["price"] = t["price"];
                row["discount"] = t["discount"];
            }
        }
        if (!row.contains("price")) {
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

void register_price_track(SandboxServer &server) {
    const Json data = sandboxData(QStringLiteral("price/price_track.json"));
    server.route(QStringLiteral("GET"), QStringLiteral("base/price/track"),
                 [data](const SandboxRequest &r) { return track(data, r); });
}
