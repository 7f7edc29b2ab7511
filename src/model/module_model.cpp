#include "model/module_model.h"

#include "network/dio_utils.h"

namespace {
// The call has ended with success (a plain map reply, content not read).
QCoro::Task<bool> post(QString url, Json body) {
    bool ok = false;
    RequestArgs<> args{
        .method = Method::POST,
        .url = std::move(url),
        .postParam = std::move(body),
        .onSuccess = [&ok](std::optional<Json>, int) { ok = true; },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
    co_return ok;
}
} // namespace

QCoro::Task<std::optional<ModuleMap>> ModuleModel::fetchModuleList() {
    std::optional<ModuleMap> map;
    RequestArgs<ModuleEntity> args{
        .url = QStringLiteral("sys/module/list"),
        .getParam = QueryParams{{QStringLiteral("trade_id"), Firm::data.tradeId.raw()}},
        .onSuccess =
            [&map](std::optional<ModuleEntity> entity, int) {
                if (!entity)
                    return; // the reply could not be read as a module list
                map.emplace();
                for (auto &module : entity->data.value_or(QList<ModuleData>()))
                    map->insert(module.id.value_or(0), module);
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
    co_return map;
}

QCoro::Task<ModuleMap> ModuleModel::loadModuleList() {
    auto map = co_await fetchModuleList();
    co_return map.value_or(ModuleMap());
}

QCoro::Task<QList<RoleData>> ModuleModel::loadRoleList() {
    QList<RoleData> roles;
    RequestArgs<RoleEntity> args{
        .url = QStringLiteral("sys/module/role"),
        .onSuccess =
            [&roles](std::optional<RoleEntity> entity, int) {
                if (entity && entity->data)
                    roles = *entity->data;
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
    co_return roles;
}

QCoro::Task<bool> ModuleModel::moveToOften(int moduleId, bool often) {
    Json body = Json::object();
    body["module_id"] = moduleId;
    body["often"] = often;
    co_return co_await post(QStringLiteral("sys/module/to_often"), std::move(body));
}

QCoro::Task<bool> ModuleModel::saveOftenModule(QList<int> moduleIds) {
    Json body = Json::object();
    body["module_id_list"] = Json::array();
    for (int id : moduleIds)
        body["module_id_list"].push_back(id);
    co_return co_await post(QStringLiteral("sys/module/often"), std::move(body));
}
