/*
 * Lists, saves and deletes price levels directly in the world's priceLevels array, so a change is
 * seen by whatever else reads that array. A save checks the name, the id and the type before it
 * writes, and a delete first looks through the partners for a customer on that level.
 */
#include "sandbox_values.h"
#include "sandbox_data.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_world.h"


// The firm's price levels: cost, retail, wholesale and VIP. Levels added or
// renamed by the client stay for the life of the server.
//   GET  base/price/level   every level
//   POST base/price/level   {"id" (null: a new level), "name", "type"} → the saved level alone
//   DELETE base/price/level {"id"}: refuses the system levels and a level a customer has
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::textOf;

// Measured after trimming, in QString units.
constexpr int kMaxName = 10;

SandboxReply saveLevel(Json &levels, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const QString name = textOf(body, "name").trimmed();
    if (name.isEmpty())
        return SandboxReply::refusal(QStringLiteral("报价类型名称不能为空"));
    if (name.size() > kMaxName)
        return SandboxReply::refusal(QStringLiteral("报价类型名称不能超过%1个字").arg(kMaxName));
    // A missing id and a null one both mean a new level. Another id has to be an integer, which is
    // checked before it is read as one.
    const bool adding = !body.contains("id") || body["id"].is_null();
    if (!adding && !body["id"].is_number_integer())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const int id = adding ? 0 : body["id"].get<int>();
    Json *target = nullptr;
    // One pass finds the level to edit and looks for the name among the others. The edited level
    // takes the first branch, so saving it under its present name isn't a duplicate.
    for (auto &l : levels) {
        if (!adding && l.value("id", 0) == id)
            target = &l;
        else if (textOf(l, "name") == name)
            return SandboxReply::refusal(QStringLiteral("报价类型【%1】已存在").arg(name));
    }
    // Tested after the loop, so a name already taken is reported before an unknown id.
    if (!adding && !target)
        return SandboxReply::refusal(QStringLiteral("报价类型不存在"));
    const QString type = textOf(body, "type");
    if (type != QLatin1String("P") && type != QLatin1String("S") && type != QLatin1String("R"))
        return SandboxReply::refusal(QStringLiteral("报价类型的类别无效"));

    Json saved;
    if (target) {
        // Starting from the stored level keeps firm_id, sys and other keys; an edit changes the
        // name and type alone.
        saved = *target;
        saved["name"] = name.toStdString();
        saved["type"] = type.toStdString();
        *target = saved;
    } else {
        // The new id is one above the highest: 1, 2, 4 gives 5, and an empty list gives 1.
        int last = 0;
        for (const auto &l : levels)
            last = std::max(last, l.value("id", 0));
        saved["firm_id"] = 10001;
        saved["id"] = last + 1;
        saved["name"] = name.toStdString();
        saved["sys"] = false;
        saved["type"] = type.toStdString();
        levels.push_back(saved);
    }
    return SandboxReply::ok(Json::array({saved}));
}

// Refuses in order a bad id, a system level and a level in use, and erases only after that.
SandboxReply deleteLevel(Json &levels, const SandboxPartners &partners, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.contains("id") || !body["id"].is_number_integer())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const int id = body["id"].get<int>();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].value("id", 0) != id)
            continue;
        // Read before the erase, because the refusals quote it.
        const QString name = textOf(levels[i], "name");
        if (levels[i].value("sys", false))
            return SandboxReply::refusal(QStringLiteral("系统报价类型【%1】不能删除").arg(name));
        // Only customers (type 1) hold a level back. A customer without level_id yields null,
        // which equals no integer id.
        for (const auto &p : partners.all())
            if (p.value("type", -1) == 1 && p.value("level_id", Json()) == Json(id))
                return SandboxReply::refusal(QStringLiteral("报价类型【%1】已有客户使用，不能删除").arg(name));
        // The loop ends with this return, so the shifted positions are not visited.
        levels.erase(levels.begin() + long(i));
        return SandboxReply::ok();
    }
    return SandboxReply::refusal(QStringLiteral("报价类型不存在"));
}

} // namespace

void register_price_level(SandboxServer &server) {
    // The three routes share this pointer, so a saved level shows in the next list at once.
    Json *levels = &SandboxWorld::of(server).priceLevels;
    server.route(QStringLiteral("GET"), QStringLiteral("base/price/level"),
                 [levels](const SandboxRequest &) { return SandboxReply::ok(*levels); });
    server.route(QStringLiteral("POST"), QStringLiteral("base/price/level"),
                 [levels](const SandboxRequest &r) { return saveLevel(*levels, r); });
    const SandboxPartners *partners = &SandboxPartners::of(server);
    server.route(QStringLiteral("DELETE"), QStringLiteral("base/price/level"),
                 [levels, partners](const SandboxRequest &r) { return deleteLevel(*levels, *partners, r); });
}
