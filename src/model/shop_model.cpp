/*
 * Lists, saves and deletes shops through one shared URL, where the HTTP method picks the action
 * and the reply decides the result.
 */
#include "model/shop_model.h"

#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/toast.h"

namespace shop_model {
namespace {
const QString kShopList = QStringLiteral("base/shop/list");
} // namespace
} // namespace shop_model

QCoro::Task<QList<ShopListData>> ShopModel::loadList() {
    FetchArgs call{.url = shop_model::kShopList};
    const auto reply = co_await DioUtils::instance().fetch<ShopListEntity>(std::move(call));
    co_return reply.payload().value_or(QList<ShopListData>());
}

QCoro::Task<std::optional<ShopListData>> ShopModel::saveInfo(QString name, SaveShopArgs args) {
    using Map = nlohmann::ordered_json;
    // Refused before any request is made; the toast tells the user why nothing was saved.
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("名称不能为空!"));
        co_return std::nullopt;
    }
    Map body = Map::object();
    // A new shop sends its id as JSON null, so the key is present in both cases.
    body["id"] = args.id ? Map(*args.id) : Map();
    body["name"] = name.toStdString();
    auto saving = postEntity<ShopListEntity>(shop_model::kShopList, std::move(body));
    const std::optional<ShopListEntity> reply = co_await saving;
    if (!reply)
        co_return std::nullopt;
    if (reply->data && !reply->data->isEmpty())
        co_return reply->data->first();
    // Accepted, but no record came back, so one is built from what was sent. For a new shop its id
    // stays unset.
    ShopListData sent;
    sent.id = args.id;
    sent.name = name;
    co_return sent;
}

QCoro::Task<bool> ShopModel::deleteData(int id) {
    FetchArgs call{.method = Method::DELETE, .url = shop_model::kShopList, .postParam = nlohmann::ordered_json{{"id", id}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}
