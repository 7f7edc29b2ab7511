/*
 * Reads and changes the firm's colour and size groups over HTTP. Loading goes through
 * requestEntity and unwraps the group list; deleting, moving and saving build a JSON body and
 * share one helper that reduces the reply to accepted or not. Adding a single item goes through
 * requestId instead, because its caller needs the new id.
 */
#include "model/sku_model.h"

#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"

namespace sku_model {
namespace {
using Map = nlohmann::ordered_json;
const QString kSkuList = QStringLiteral("base/sku/list");

// A call whose answer only tells whether it was accepted.
QCoro::Task<bool> accepted(Method method, QString url, Map body) {
    // The body is parsed as plain JSON but not looked at: ok() alone decides the result.
    FetchArgs args{.method = method, .url = std::move(url), .postParam = std::move(body)};
    auto reply = co_await DioUtils::instance().fetch<Map>(std::move(args));
    co_return reply.ok();
}
} // namespace
} // namespace sku_model

QString SkuType::nameOf(int kindId) {
    // Without a loaded firm configuration there is no name to give, so the result is an empty
    // string.
    if (!Firm::config)
        return {};
    return kindId == SkuModel::kColor ? Firm::config->colorTypeName.get() : Firm::config->sizeTypeName.get();
}

QCoro::Task<QList<SkuGroupData>> SkuModel::loadGroupList(int page, int pageSize, int typeId, std::optional<int> groupId) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("type_id"), typeId}};
    if (groupId)
        query.set(QStringLiteral("group_id"), *groupId);
    auto asking = requestEntity<SkuGroupEntity>(sku_model::kSkuList, std::move(query));
    const auto e = co_await asking;
    // Two gaps end in an empty list: no envelope after a failure, and an envelope without data.
    co_return e && e->data ? *e->data : QList<SkuGroupData>();
}

QCoro::Task<> SkuModel::deleteSkuGroup(int typeId, int groupId) {
    auto deleting = sku_model::accepted(Method::DELETE, sku_model::kSkuList,
                                        sku_model::Map{{"type_id", typeId}, {"group_id", groupId}});
    // The verdict is dropped, so a caller cannot tell a refusal from a success here.
    co_await deleting;
}

QCoro::Task<> SkuModel::topSku(int id, int typeId, int groupId) {
    auto moving = sku_model::accepted(Method::POST, QStringLiteral("base/sku/top"),
                                      sku_model::Map{{"id", id}, {"type_id", typeId}, {"group_id", groupId}});
    co_await moving;
}

QCoro::Task<bool> SkuModel::saveData(InfoAction action, std::optional<int> groupId, std::optional<QString> groupName,
                                     QList<SkuItemEntry> items, int typeId, QString typeName) {
    using Map = sku_model::Map;
    Map list = Map::array();
    // Items go out in the order of the list. One without an id carries JSON null, which sets it
    // apart from existing items.
    for (const auto &item : items)
        list.push_back(Map{{"id", item.id ? Map(*item.id) : Map()}, {"name", item.name.toStdString()}});
    Map body = Map::object();
    body["type_id"] = typeId;
    body["type_name"] = typeName.toStdString();
    // A missing group id is sent as 0, not as null like a missing item id.
    body["group_id"] = groupId.value_or(0);
    body["group_name"] = groupName.value_or(QString()).toStdString();
    body["sku_list"] = std::move(list);
    auto saving = sku_model::accepted(action == InfoAction::ADD ? Method::POST : Method::PUT, sku_model::kSkuList,
                                      std::move(body));
    co_return co_await saving;
}

QCoro::Task<std::optional<int>> SkuModel::postSingleSku(int typeId, int groupId, QString name) {
    using Map = sku_model::Map;
    Map body = Map::object();
    body["type_id"] = typeId;
    body["group_id"] = groupId;
    // The explicit null marks the item as new; its id comes back in the reply.
    body["id"] = nullptr;
    body["name"] = name.toStdString();
    auto posting = requestId(Method::POST, QStringLiteral("base/sku"), std::move(body));
    co_return co_await posting;
}
