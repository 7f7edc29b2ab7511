/*
 * Finds the bills that carry a given serial number by scanning the whole bill store on each
 * request. snTrack collects pointers to the matching bills and rows, sorts them, and builds JSON
 * just for the page asked for. Nothing is copied or changed in the world, so the stored bills must
 * stay put until the answer is built.
 */
#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <algorithm>

// The bills that moved one serial number, from the stored bills:
//   GET bill/goods/sn_track  sn_code, page, page_size → every posted bill with a line carrying the
//                            number, oldest first (business date, time, id), with its warehouses
//                            and partner by name; the "count" of the whole result beside the page
namespace sn_track_routes {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// An unknown warehouse gives an empty name, not an error.
std::string whseName(const SandboxWorld &world, int whseId) {
    const Json w = SandboxWorld::findIn(world.warehouses, whseId);
    return w.is_object() ? w.value("name", std::string()) : std::string();
}

// A list member by reference (value() would copy it), empty when missing.
const Json &listAt(const Json &j, const char *key) {
    // Static, so the reference handed back for a missing list is still valid after the return.
    static const Json none = Json::array();
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : none;
}

bool carries(const Json &row, const QString &sn) {
    for (const Json &d : listAt(row, "details"))
        if (SandboxBills::serialsOf(d).contains(sn))
            return true;
    return false;
}

SandboxReply snTrack(const SandboxRequest &r, const SandboxWorld &world) {
    const QString sn = r.queryValue(QStringLiteral("sn_code")).trimmed();
    if (sn.isEmpty())
        return SandboxReply::refusal(QStringLiteral("请输入序列号"));
    // A missing or non-numeric value reads as 0 and is raised to 1, so a request without page_size
    // gets one row per page.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int size = std::max(1, r.queryValue(QStringLiteral("page_size")).toInt());

    struct Hit {
        const Json *bill;
        const Json *row;
        QString time;
    };
    std::vector<Hit> hits;
    for (const Json &bill : world.bills().documents()) {
        // A bill with no status counts as 0 and is skipped.
        if (bill.value("status", 0) < 1)
            continue;
        for (const Json &row : listAt(bill, "rows"))
            if (carries(row, sn)) {
                // Bills without a creation time use their business date, both for sorting and in
                // the answer.
                const QString made = textOf(bill, "create_time");
                hits.push_back({&bill, &row, made.isEmpty() ? textOf(bill, "date") : made});
                // One hit per bill: a number found on two rows of it is counted once, and the
                // first such row supplies the goods and warehouses.
                break;
            }
    }
    // Dates are compared as text, which follows the calendar as long as they are written year
    // first. The id as last key gives a fixed order, so pages do not overlap.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        const QString da = textOf(*a.bill, "date"), db = textOf(*b.bill, "date");
        if (da != db)
            return da < db;
        if (a.time != b.time)
            return a.time < b.time;
        return intOf(*a.bill, "id") < intOf(*b.bill, "id");
    });

    Json rows = Json::array();
    // Page 3 with size 10 starts at index 20; a start past the end gives no rows.
    for (size_t i = size_t(page - 1) * size_t(size); i < hits.size() && rows.size() < size_t(size); ++i) {
        const Json &bill = *hits[i].bill;
        const Json &row = *hits[i].row;
        const int goodsId = intOf(row, "goods_id");
        // The current goods name wins, and the name kept on the row serves when the goods are no
        // longer found.
        const Json *goods = world.goods().find(goodsId);
        // A warehouse on the row overrides the bill's; 0 on the row means to look at the bill.
        const int whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
        const int whseExId = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(bill, "whse_ex_id");
        rows.push_back(Json{{"id", intOf(bill, "id")},
                            {"sn_code", sn.toStdString()},
                            {"goods_name", goods ? goods->value("name", std::string()) : textOf(row, "goods_name").toStdString()},
                            {"create_time", hits[i].time.toStdString()},
                            {"type_id", intOf(bill, "type_id")},
                            {"code", textOf(bill, "code").toStdString()},
                            {"whse_name", whseName(world, whseId)},
                            {"whse_ex_name", whseExId ? whseName(world, whseExId) : std::string()},
                            {"tp_name", textOf(bill, "tp_name").toStdString()}});
    }
    // Counts the hits of every page, not just the rows returned.
    return SandboxReply::page(rows, Json::object(), qint64(hits.size()));
}

} // namespace
} // namespace sn_track_routes

void register_sn_track(SandboxServer &server) {
    // Captured by the handler, so the world has to outlive the route.
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("bill/goods/sn_track"),
                 [world](const SandboxRequest &r) { return sn_track_routes::snTrack(r, *world); });
}
