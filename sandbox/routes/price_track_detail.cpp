/*
 * Answers a query for tracked prices by grouping the flat list of tracked entries into records,
 * one for each pair of goods and partner. The list is read once at registration and held by the
 * handler, while goods, partners and price levels are looked up in the world at each request. Each
 * entry passes the filters, finds or opens its record, then adds one detail row. Paging comes
 * last, over the finished records.
 */
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <cmath>

// The tracked prices per goods and partner, from the same tracked prices that
// base/price/track offers to bill lines:
//   GET report/price_track/detail  page, page_size, tp_id and tp_type (optional), goods_id (optional)
//   → one record per goods and partner, one detail row per tracked spec
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;

// An absent parameter and one that is no number both give none, so goods_id=abc filters nothing,
// while goods_id=0 does filter by 0.
std::optional<int> trackQueryInt(const SandboxRequest &r, const char *key) {
    bool digits = false;
    const int v = r.queryValue(QString::fromLatin1(key)).toInt(&digits);
    return digits ? std::optional<int>(v) : std::nullopt;
}

std::string trackText(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Builds the head of a record with an empty detail array, which trackDetail fills. The level is
// the partner's own, and an unknown level leaves level_name empty.
Json trackRecord(const SandboxWorld &world, const Json &goods, const Json &partner) {
    const int levelId = intOf(partner, "level_id");
    const Json level = SandboxWorld::findIn(world.priceLevels, levelId);
    return Json{{"detail", Json::array()},
                {"goods_code", trackText(goods, "code")},
                {"goods_id", intOf(goods, "id")},
                {"goods_name", trackText(goods, "name")},
                {"goods_photo", trackText(goods, "photo")},
                {"tp_id", intOf(partner, "id")},
                {"tp_img", trackText(partner, "img")},
                {"tp_name", trackText(partner, "name")},
                {"tp_tel", trackText(partner, "tel")},
                {"level_id", levelId},
                {"level_name", level.is_null() ? std::string() : trackText(level, "name")},
                {"tp_type", intOf(partner, "type")},
                {"update_time", world.today.toString(QStringLiteral("yyyy-MM-dd 09:00:00")).toStdString()}};
}

SandboxReply trackDetail(const Json &tracked, const SandboxWorld &world, const SandboxRequest &r) {
    const std::optional<int> goodsId = trackQueryInt(r, "goods_id");
    const std::optional<int> tpId = trackQueryInt(r, "tp_id");
    const std::optional<int> tpType = trackQueryInt(r, "tp_type");
    // Zero and negative values are raised to 1 here, so the offset computed below can't go under
    // zero.
    const int page = std::max(1, trackQueryInt(r, "page").value_or(1));
    const int pageSize = std::max(1, trackQueryInt(r, "page_size").value_or(20));
    Json records = Json::array();
    for (const Json &t : tracked) {
        const int gid = intOf(t, "goods_id");
        const int pid = intOf(t, "tp_id");
        if ((goodsId && gid != *goodsId) || (tpId && pid != *tpId))
            continue;
        // An entry whose goods or partner is unknown is dropped, even when no filter was given.
        const Json *goods = world.goods().find(gid);
        const Json *partner = world.partners().partner(pid);
        if (!goods || !partner || (tpType && intOf(*partner, "type") != *tpType))
            continue;
        // The record is searched anew for every entry, because push_back may move the array's
        // elements and leave an older pointer dangling.
        Json *record = nullptr;
        for (Json &rec : records)
            if (intOf(rec, "goods_id") == gid && intOf(rec, "tp_id") == pid)
                record = &rec;
        if (!record) {
            records.push_back(trackRecord(world, *goods, *partner));
            record = &records.back();
        }
        const int specId = intOf(t, "spec_id");
        const Json spec = sandboxFind(goods->at("specs"), "id", specId);
        const double price = numOf(t, "price");
        // An entry without a discount counts as undiscounted. The final price is rounded to two
        // decimals: 19.99 at 0.85 is 16.9915, which gives 16.99.
        const double discount = t.contains("discount") ? numOf(t, "discount") : 1.0;
        (*record)["detail"].push_back({{"discount", discount},
                                       {"final_price", std::round(price * discount * 100) / 100},
                                       {"price", price},
                                       {"spec_id", specId},
                                       {"spec_name", spec.is_null() ? std::string() : trackText(spec, "name")}});
    }
    Json pageRows = Json::array();
    // A page counts records, not detail rows: page 2 of size 20 starts at record 20. A page past
    // the end gives an empty array.
    const size_t from = size_t(page - 1) * size_t(pageSize);
    for (size_t i = from; i < records.size() && i < from + size_t(pageSize); ++i)
        pageRows.push_back(records[i]);
    return SandboxReply::ok(pageRows);
}

} // namespace

void register_price_track_detail(SandboxServer &server) {
    const Json tracked = sandboxData(QStringLiteral("price/price_track.json")).at("tracked");
    server.route(QStringLiteral("GET"), QStringLiteral("report/price_track/detail"),
                 [tracked, world = &SandboxWorld::of(server)](const SandboxRequest &r) {
                     return trackDetail(tracked, *world, r);
                 });
}
