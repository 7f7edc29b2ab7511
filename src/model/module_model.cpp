/*
 * Loads the modules and roles of the firm and saves which modules count as often used. Both saves
 * go through post and report success alone, so a caller holding a ModuleMap has to update or
 * reload it itself.
 */
#include "model/module_model.h"

#include "network/dio_utils.h"

namespace {
// The call has ended with success (a plain map reply, content not read).
QCoro::Task<bool> post(QString url, Json body) {
    FetchArgs args{.method = Method::POST, .url = std::move(url), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}
} // namespace

QCoro::Task<std::optional<ModuleMap>> ModuleModel::fetchModuleList() {
    // The trade id is read from Firm::data, which LoginProcess fills, so this call belongs after
    // the sign-in.
    FetchArgs args{.url = QStringLiteral("sys/module/list"),
                   .getParam = QueryParams{{QStringLiteral("trade_id"), Firm::data.tradeId.raw()}}};
    const auto reply = co_await DioUtils::instance().fetch<ModuleEntity>(std::move(args));
    if (!reply.data)
        co_return std::nullopt; // no reply, or one that could not be read as a module list
    ModuleMap map;
    // A module without an id is filed under key 0. An accepted reply with no modules gives an
    // empty map, not none.
    for (const auto &module : reply.payload().value_or(QList<ModuleData>()))
        map.insert(module.id.value_or(0), module);
    co_return map;
}

// Turns a failure into an empty map; fetchModuleList keeps the two apart.
QCoro::Task<ModuleMap> ModuleModel::loadModuleList() {
    auto map = co_await fetchModuleList();
    co_return map.value_or(ModuleMap());
}

QCoro::Task<QList<RoleData>> ModuleModel::loadRoleList() {
    FetchArgs args{.url = QStringLiteral("sys/module/role")};
    const auto reply = co_await DioUtils::instance().fetch<RoleEntity>(std::move(args));
    co_return reply.payload().value_or(QList<RoleData>());
}

QCoro::Task<bool> ModuleModel::moveToOften(int moduleId, bool often) {
    Json body = Json::object();
    body["module_id"] = moduleId;
    body["often"] = often;
    co_return co_await post(QStringLiteral("sys/module/to_often"), std::move(body));
}

QCoro::Task<bool> ModuleModel::saveOftenModule(QList<int> moduleIds) {
    Json body = Json::object();
    // Set before the loop so that an empty list is sent as [] and not left out. The ids keep the
    // caller's order.
    body["module_id_list"] = Json::array();
    for (int id : moduleIds)
        body["module_id_list"].push_back(id);
    co_return co_await post(QStringLiteral("sys/module/often"), std::move(body));
}
