#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QHash>
#include <algorithm>
#include <memory>

// The firm's modules for its trade with the signed-in user's rights, the roles
// of the staff editor and each user's often-used modules.
namespace {

using Json = nlohmann::ordered_json;

// account → often-used module ids in order; absent: as the demo data has them.
using OftenState = QHash<QString, QList<int>>;


QList<int> oftenOf(const Json &modules, const OftenState &st, const QString &account) {
    if (st.contains(account))
        return st.value(account);
    QList<std::pair<int, int>> sorted; // sort_id, id
    for (const auto &m : modules)
        if (m.value("sort_id", Json()).is_number_integer())
            sorted.append({m["sort_id"].get<int>(), m.value("id", 0)});
    std::sort(sorted.begin(), sorted.end());
    QList<int> ids;
    for (const auto &[sort, id] : sorted)
        ids.append(id);
    return ids;
}

bool knownModule(const Json &modules, int id) { return !sandboxFind(modules, "id", id).is_null(); }

} // namespace

void register_module(SandboxServer &server) {
    auto st = std::make_shared<OftenState>();
    const Json *modules = &SandboxWorld::of(server).modules;

    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("sys/module/list"), [st, modules, world](const SandboxRequest &r) {
        const Json user = sandboxFirmUser(*world, r.account);
        if (user.is_null())
            return SandboxReply::refusal(QStringLiteral("账号不存在或已停用"));
        bool digits = false;
        const int tradeId = r.queryValue(QStringLiteral("trade_id")).toInt(&digits);
        if (!digits
            || sandboxFind(sandboxData(QStringLiteral("other/sys_trade.json")).at("data"), "id", tradeId).is_null())
            return SandboxReply::refusal(QStringLiteral("行业不存在"));
        const QList<int> often = oftenOf(*modules, *st, r.account);
        Json list = Json::array();
        for (Json m : *modules) {
            const int id = m.value("id", 0);
            m["power"] = sandboxUserHasModule(user, id);
            const qsizetype at = often.indexOf(id);
            m["sort_id"] = at < 0 ? Json() : Json(int(at) + 1);
            list.push_back(std::move(m));
        }
        return SandboxReply::ok(list);
    });

    server.route(QStringLiteral("GET"), QStringLiteral("sys/module/role"),
                 [](const SandboxRequest &) { return SandboxReply::json(sandboxData(QStringLiteral("base/role.json"))); });

    server.route(QStringLiteral("POST"), QStringLiteral("sys/module/to_often"), [st, modules](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const Json id = body.is_object() ? body.value("module_id", Json()) : Json();
        const Json often = body.is_object() ? body.value("often", Json()) : Json();
        if (!id.is_number_integer() || !often.is_boolean() || !knownModule(*modules, id.get<int>()))
            return SandboxReply::refusal(QStringLiteral("模块不存在"));
        QList<int> list = oftenOf(*modules, *st, r.account);
        list.removeAll(id.get<int>());
        if (often.get<bool>())
            list.append(id.get<int>());
        st->insert(r.account, list);
        return SandboxReply::ok();
    });

    server.route(QStringLiteral("POST"), QStringLiteral("sys/module/often"), [st, modules](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const Json ids = body.is_object() ? body.value("module_id_list", Json()) : Json();
        if (!ids.is_array())
            return SandboxReply::refusal(QStringLiteral("缺少 module_id_list"));
        QList<int> list;
        for (const auto &id : ids) {
            if (!id.is_number_integer() || !knownModule(*modules, id.get<int>()))
                return SandboxReply::refusal(QStringLiteral("模块不存在"));
            if (!list.contains(id.get<int>()))
                list.append(id.get<int>());
        }
        st->insert(r.account, list);
        return SandboxReply::ok();
    });
}
