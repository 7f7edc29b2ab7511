/*
 * Answers the unit routes by changing the catalogue's JSON records in place. A save runs through
 * saveUnit, which checks the whole request before it writes, then rebuilds the unit's joined spec
 * names and copies its name, type and specs into the goods that use it. Appending a spec ends with
 * the same two steps. Goods refer to their unit by unit_id and prices hang on spec ids, so ids
 * have to stay stable across saves and new ones must not collide.
 */
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_values.h"

#include <QSet>
#include <QStringList>
#include <cmath>
#include <optional>

// The firm's units with their specs, kept in the catalogue (SandboxGoods::units):
//   GET    base/unit/list  page, page_size, id, q (in name or spec names)
//   POST   base/unit/list  {"base_unit_name", "base_unit_id": null, "unit_type",
//                           "spec_list": [{"id", "name", "rate"}]} → [the new unit]
//   PUT    base/unit/list  the same with the unit's id → [the saved unit]
//   DELETE base/unit/list  {"id"}: refused while goods use the unit
//   POST   base/unit/append_spec  {"spec_name", "spec_rate", "unit_id"} → {"id"} of the new spec
// The first entry sent is the base spec (rate 1), which becomes "default_spec_id";
// goods of a changed unit follow its specs (their prices stay by spec id).
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::trimmedOf;

// Compared with QString::size(), which counts UTF-16 units, so a common Chinese character counts
// as one. It limits unit names only, not spec names.
constexpr int kMaxName = 20;

// The pointer goes into the catalogue's own array: writing through it changes the stored unit, and
// adding or erasing a unit can invalidate it. Null means that no unit has the id.
Json *unitOf(SandboxGoods &store, int id) {
    for (auto &u : store.units())
        if (u.value("id", 0) == id)
            return &u;
    return nullptr;
}

bool usedByGoods(const SandboxGoods &store, int unitId) {
    for (const auto &g : store.all())
        if (g.value("unit_id", 0) == unitId)
            return true;
    return false;
}

// Gives one more than the highest spec id, counted over all units together: with 7 the highest in
// the units and 9 in a goods record it gives 10, and an empty catalogue gives 1. Nothing is
// reserved, so a caller that needs several ids counts on by itself.
int newSpecId(SandboxGoods &store) {
    int last = 0;
    for (const auto &u : store.units())
        for (const auto &s : u.value("spec_list", Json::array()))
            last = std::max(last, s.value("id", 0));
    // The goods' own spec copies count too, because followUnit matches prices by id and a reused
    // id could attach old prices to a new spec.
    for (const auto &g : store.all())
        for (const auto &s : g.value("specs", Json::array()))
            last = std::max(last, s.value("id", 0));
    return last + 1;
}

// Twelve significant digits: 12 gives "12", and 1234567 stays whole where the default of six would
// give 1.23457e+06.
QString rateText(double rate) {
    return QString::number(rate, 'g', 12);
}

// Builds the joined text that the list search reads, so it must run after a change to the name or
// the specs. Unit 瓶 with 瓶 at rate 1 and 箱 at rate 12 gives "瓶,箱(12瓶)".
void composeNames(Json &unit) {
    QStringList parts;
    const QString base = trimmedOf(unit, "name");
    for (const auto &s : unit["spec_list"]) {
        const double rate = s.value("unit_rate", 1.0);
        parts.append(rate > 1 ? trimmedOf(s, "name") + QLatin1Char('(') + rateText(rate) + base + QLatin1Char(')')
                              : trimmedOf(s, "name"));
    }
    unit["spec_names"] = parts.join(QLatin1Char(',')).toStdString();
}

// The goods of the unit take its name and specs; prices stay with their spec ids.
void followUnit(SandboxGoods &store, const Json &unit) {
    const int unitId = unit.value("id", 0);
    for (const auto &g : store.all()) {
        if (g.value("unit_id", 0) != unitId)
            continue;
        Json *goods = store.find(g.value("id", 0));
        // Built apart from the goods' present specs, because the old prices are still read from
        // those until the new list replaces them.
        Json specs = Json::array();
        for (const auto &s : unit["spec_list"]) {
            // A spec new to the goods keeps this empty object. A spec the unit has dropped is not
            // carried over, and its prices go with it.
            Json prices = Json::object();
            for (const auto &old : goods->value("specs", Json::array()))
                if (old.value("id", 0) == s.value("id", 0))
                    prices = old.value("prices", Json::object());
            specs.push_back({{"id", s["id"]}, {"name", s["name"]}, {"unit_rate", s["unit_rate"]}, {"prices", prices}});
            if (s.value("id", 0) == unit.value("default_spec_id", 0))
                (*goods)["default_spec_name"] = s["name"];
        }
        (*goods)["specs"] = std::move(specs);
        (*goods)["unit_name"] = unit["name"];
        (*goods)["unit_type"] = unit["unit_type"];
        (*goods)["default_spec_id"] = unit["default_spec_id"];
    }
}

// Serves adding and changing alike; target is null when adding. The catalogue is written only
// after the last refusal, so a refused request leaves units and goods untouched.
SandboxReply saveUnit(SandboxGoods &store, const SandboxRequest &r, bool adding) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
    const QString name = trimmedOf(body, "base_unit_name");
    if (name.isEmpty())
        return SandboxReply::refusal(QStringLiteral("必须输入单位名称"));
    if (name.size() > kMaxName)
        return SandboxReply::refusal(QStringLiteral("单位名称不能超过%1个字").arg(kMaxName));
    Json *target = nullptr;
    if (!adding) {
        const Json id = body.value("base_unit_id", Json());
        target = id.is_number_integer() ? unitOf(store, id.get<int>()) : nullptr;
        if (!target)
            return SandboxReply::refusal(QStringLiteral("单位不存在"));
    }
    // The unit being changed is skipped by its address, so it can keep its own name.
    for (const auto &u : store.units())
        if (&u != target && trimmedOf(u, "name") == name)
            return SandboxReply::refusal(QStringLiteral("单位【%1】已存在").arg(name));
    const Json type = body.value("unit_type", Json());
    if (!type.is_number_integer() || type.get<int>() < 0 || type.get<int>() > 3)
        return SandboxReply::refusal(QStringLiteral("单位类型不正确"));
    const int unitType = type.get<int>();
    const Json entries = body.value("spec_list", Json());
    if (!entries.is_array() || entries.empty())
        return SandboxReply::refusal(QStringLiteral("单位至少要有一个规格"));
    // Type 0 has just its base spec and type 1 exactly two; types 2 and 3 take one or more.
    if ((unitType == 0 && entries.size() != 1) || (unitType == 1 && entries.size() != 2))
        return SandboxReply::refusal(QStringLiteral("规格数量与单位类型不符"));

    // The ids the unit has now. A request may name only these, so it cannot take over another
    // unit's spec.
    QSet<int> owned;
    if (target)
        for (const auto &s : (*target)["spec_list"])
            owned.insert(s.value("id", 0));
    Json specs = Json::array();
    QSet<QString> names;
    QSet<int> kept;
    // Counted on locally, because newSpecId sees stored records only and would give every new
    // entry of this request the same id.
    int nextId = newSpecId(store);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Json &e = entries[i];
        // An entry that is no object gets an empty name and is refused below, before e.value("id")
        // would throw on it.
        const QString specName = e.is_object() ? trimmedOf(e, "name") : QString();
        const auto rate = e.is_object() ? sandboxPrice(e.value("rate", Json())) : std::nullopt;
        if (specName.isEmpty())
            return SandboxReply::refusal(QStringLiteral("规格名称不能为空"));
        if (names.contains(specName))
            return SandboxReply::refusal(QStringLiteral("规格【%1】重复").arg(specName));
        names.insert(specName);
        // The first entry needs rate 1 whatever the type. After it, type 1 needs 0, type 2 again
        // 1, and type 3 a whole number from 1 up: for type 3 the rates 1, 12 pass and 1, 2.5 do
        // not.
        const bool fits = rate && (unitType == 1 && i == 1 ? *rate == 0
                                   : unitType == 3 && i > 0 ? *rate >= 1 && *rate == std::floor(*rate)
                                                            : *rate == 1);
        if (!fits)
            return SandboxReply::refusal(QStringLiteral("规格【%1】的换算倍数不正确").arg(specName));
        const Json id = e.value("id", Json());
        int specId = 0;
        // A positive id keeps an existing spec; null, missing, 0 or negative asks for a new one.
        if (id.is_number_integer() && id.get<int>() > 0) {
            if (!owned.contains(id.get<int>()))
                return SandboxReply::refusal(QStringLiteral("规格不属于此单位：%1").arg(id.get<int>()));
            if (kept.contains(id.get<int>()))
                return SandboxReply::refusal(QStringLiteral("规格重复：%1").arg(id.get<int>()));
            specId = id.get<int>();
        } else {
            specId = nextId++;
        }
        kept.insert(specId);
        specs.push_back({{"id", specId}, {"name", specName.toStdString()}, {"sort_id", int(i)}, {"unit_rate", *rate}});
    }
    // The difference holds the specs the request leaves out: owned {4, 5} and kept {4, 9} leave
    // {5}, which is refused once goods use the unit.
    if (target && usedByGoods(store, target->value("id", 0)) && !(owned - kept).isEmpty())
        return SandboxReply::refusal(QStringLiteral("单位已被货品使用，不能删除其规格"));

    // Starting from a copy keeps fields the request does not carry, such as id and sys.
    Json unit = target ? *target : Json::object();
    if (!target) {
        // Above every unit id the goods name too, so a new unit is nobody's yet.
        int last = 0;
        for (const auto &u : store.units())
            last = std::max(last, u.value("id", 0));
        for (const auto &g : store.all())
            last = std::max(last, g.value("unit_id", 0));
        unit["id"] = last + 1;
        unit["sys"] = false;
    }
    unit["name"] = name.toStdString();
    unit["unit_type"] = unitType;
    // Read before the list is moved away on the next line. Sending another spec first changes the
    // default.
    unit["default_spec_id"] = specs[0]["id"];
    unit["spec_list"] = std::move(specs);
    composeNames(unit);
    if (target)
        *target = unit;
    else
        store.units().push_back(unit);
    followUnit(store, unit);
    return SandboxReply::ok(Json::array({unit}));
}

} // namespace

void register_unit(SandboxServer &server) {
    SandboxGoods *store = &SandboxGoods::of(server);
    const QString list = QStringLiteral("base/unit/list");
    server.route(QStringLiteral("GET"), list, [store](const SandboxRequest &r) {
        // toInt gives 0 for a missing or unreadable value, so both parameters are required.
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        const int size = r.queryValue(QStringLiteral("page_size")).toInt();
        if (page < 1 || size < 1 || size > 500)
            return SandboxReply::refusal(QStringLiteral("分页参数错误"));
        const bool byId = r.hasQuery(QStringLiteral("id"));
        const int id = r.queryValue(QStringLiteral("id")).toInt();
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        Json found = Json::array();
        for (const auto &u : store->units())
            if ((!byId || u.value("id", 0) == id)
                && (q.isEmpty() || trimmedOf(u, "name").contains(q) || trimmedOf(u, "spec_names").contains(q)))
                found.push_back(u);
        Json out = Json::array();
        // Page 2 of size 10 covers indexes 10 to 19, and a page past the end gives an empty array.
        for (qsizetype i = qsizetype(page - 1) * size; i < qsizetype(found.size()) && i < qsizetype(page) * size; ++i)
            out.push_back(found[i]);
        return SandboxReply::ok(out);
    });
    server.route(QStringLiteral("POST"), list, [store](const SandboxRequest &r) { return saveUnit(*store, r, true); });
    server.route(QStringLiteral("PUT"), list, [store](const SandboxRequest &r) { return saveUnit(*store, r, false); });
    server.route(QStringLiteral("DELETE"), list, [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const Json id = body.is_object() ? body.value("id", Json()) : Json();
        const Json *unit = id.is_number_integer() ? unitOf(*store, id.get<int>()) : nullptr;
        if (!unit)
            return SandboxReply::refusal(QStringLiteral("单位不存在"));
        if (usedByGoods(*store, id.get<int>()))
            return SandboxReply::refusal(QStringLiteral("单位【%1】已被货品使用，不能删除").arg(trimmedOf(*unit, "name")));
        // unit points into this array, so it must not be used after the erase.
        sandboxEraseIf(store->units(), [&id](const Json &u) { return u.value("id", 0) == id.get<int>(); });
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("base/unit/append_spec"), [store](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        const Json id = body.value("unit_id", Json());
        Json *unit = id.is_number_integer() ? unitOf(*store, id.get<int>()) : nullptr;
        if (!unit)
            return SandboxReply::refusal(QStringLiteral("单位不存在"));
        const QString name = trimmedOf(body, "spec_name");
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("规格名称不能为空"));
        for (const auto &s : (*unit)["spec_list"])
            if (trimmedOf(s, "name") == name)
                return SandboxReply::refusal(QStringLiteral("规格【%1】已存在").arg(name));
        const int type = unit->value("unit_type", 0);
        // Types 0 and 1 have a fixed number of specs, which one more would break.
        if (type != 2 && type != 3)
            return SandboxReply::refusal(QStringLiteral("此单位类型不能追加规格"));
        const auto rate = sandboxPrice(body.value("spec_rate", Json()));
        if (!rate || (type == 2 ? *rate != 1 : *rate < 1 || *rate != std::floor(*rate)))
            return SandboxReply::refusal(QStringLiteral("换算倍数不正确"));
        // sort_id takes the list's size before the append, so a third spec gets 2, the same index
        // saveUnit would give it.
        const int specId = newSpecId(*store);
        (*unit)["spec_list"].push_back({{"id", specId},
                                        {"name", name.toStdString()},
                                        {"sort_id", int((*unit)["spec_list"].size())},
                                        {"unit_rate", *rate}});
        composeNames(*unit);
        followUnit(*store, *unit);
        return SandboxReply::ok(Json{{"id", specId}});
    });
}
