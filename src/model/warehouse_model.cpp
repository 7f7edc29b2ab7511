/*
 * Lists, saves and deletes warehouses at a single address. Each call builds its request, awaits it
 * and reduces the reply to a plain result: a list, a record or a yes or no.
 */
#include "model/warehouse_model.h"

#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/toast.h"

namespace warehouse_model {
namespace {
const QString kWhseList = QStringLiteral("base/warehouse/list");
} // namespace
} // namespace warehouse_model

QCoro::Task<QList<WhseData>> WarehouseModel::loadList(WhseListArgs args) {
    FetchArgs call{.url = warehouse_model::kWhseList};
    // Without an id no query is set at all, which asks for the whole list.
    if (args.id)
        call.getParam = QueryParams{{QStringLiteral("id"), *args.id}};
    const auto reply = co_await DioUtils::instance().fetch<WhseEntity>(std::move(call));
    co_return reply.payload().value_or(QList<WhseData>());
}

QCoro::Task<std::optional<WhseData>> WarehouseModel::saveWhseInfo(std::optional<int> id, QString name, bool status,
                                                                  QString tel) {
    using Map = nlohmann::ordered_json;
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("仓库名称不能为空!"));
        co_return std::nullopt;
    }
    Map body = Map::object();
    // A null id marks a warehouse that has none yet.
    body["id"] = id ? Map(*id) : Map();
    body["name"] = name.toStdString();
    body["tel"] = tel.toStdString();
    body["status"] = status ? 1 : 0;
    auto saving = postEntity<WhseEntity>(warehouse_model::kWhseList, std::move(body));
    const std::optional<WhseEntity> reply = co_await saving;
    // No reply means the save failed; a reply without a record goes on to the fallback below.
    if (!reply)
        co_return std::nullopt;
    if (reply->data && !reply->data->isEmpty())
        co_return reply->data->first();
    // Rebuilt from the arguments, so a new warehouse comes back without an id.
    WhseData sent;
    sent.id = id;
    sent.name = name;
    sent.tel = tel;
    sent.status = status ? 1 : 0;
    co_return sent;
}

QCoro::Task<bool> WarehouseModel::deleteData(int id) {
    // The service takes a list even for one warehouse: 7 is sent as {"id_list": [7]}.
    nlohmann::ordered_json body{{"id_list", nlohmann::ordered_json::array({id})}};
    FetchArgs call{.method = Method::DELETE, .url = warehouse_model::kWhseList, .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}
