#include "model/warehouse_model.h"

#include "network/dio_utils.h"
#include "util/toast.h"

namespace warehouse_model {
namespace {
const QString kWhseList = QStringLiteral("base/warehouse/list");
} // namespace
} // namespace warehouse_model

QCoro::Task<QList<WhseData>> WarehouseModel::loadList(WhseListArgs args) {
    FetchArgs call{.url = warehouse_model::kWhseList};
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
    body["id"] = id ? Map(*id) : Map();
    body["name"] = name.toStdString();
    body["tel"] = tel.toStdString();
    body["status"] = status ? 1 : 0;
    FetchArgs call{.method = Method::POST, .url = warehouse_model::kWhseList, .postParam = std::move(body),
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<WhseEntity>(std::move(call));
    if (!reply.ok()) {
        if (reply.failure)
            Toast::show(reply.failure->msg.value_or(QString()));
        co_return std::nullopt;
    }
    if (const auto list = reply.payload(); list && !list->isEmpty())
        co_return list->first();
    WhseData sent;
    sent.id = id;
    sent.name = name;
    sent.tel = tel;
    sent.status = status ? 1 : 0;
    co_return sent;
}

QCoro::Task<bool> WarehouseModel::deleteData(int id) {
    nlohmann::ordered_json body{{"id_list", nlohmann::ordered_json::array({id})}};
    FetchArgs call{.method = Method::DELETE, .url = warehouse_model::kWhseList, .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}
