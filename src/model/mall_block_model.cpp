/*
 * Loads and saves the settings behind the mall's brochure, category and shop blocks, and puts
 * goods lists in order. The loads keep a failed call apart from an empty answer, while the
 * yes-or-no checks fold both into false. The three saves share saveAt and differ in path and body.
 * getRawGoods answers in the service's order, and inOrderOf can bring its rows back to the order
 * of the ids.
 */
#include "model/mall_block_model.h"

#include "network/dio_utils.h"

#include <QHash>
#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Starts from an array, not a default value, so that an empty list is sent as [] and not as null.
Json idArray(const QList<int> &ids) {
    Json list = Json::array();
    for (int id : ids)
        list.push_back(id);
    return list;
}

// Only a JSON true counts: a 1, the text "true", a missing "data" and a failed call all give
// false.
bool dataIsTrue(const Fetched<Json> &reply) {
    const Json *data = replyData(reply);
    return reply.ok() && data && data->is_boolean() && data->get<bool>();
}

// The parameters are taken by value because saveAlbum and its siblings return this task without
// awaiting it; a reference to their locals would dangle once they return.
QCoro::Task<bool> saveAt(QString url, bool create, Json body) {
    FetchArgs args{.method = create ? Method::POST : Method::PUT, .url = std::move(url),
                   .postParam = std::move(body), .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok() && reply.code == 0;
}

} // namespace

// Entries that are not integers are skipped, so [3, "4", 5.0, 7] gives 3 and 7. An accepted reply
// without an array gives an empty list, not none.
QCoro::Task<std::optional<QList<int>>> MallBlockModel::getAlbumIdList(int albumId) {
    FetchArgs args{.url = QStringLiteral("mall/album/id_list"), .getParam = QueryParams{{QStringLiteral("id"), albumId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    QList<int> ids;
    if (const Json *data = replyData(reply); data && data->is_array())
        for (const Json &id : *data)
            if (id.is_number_integer())
                ids << id.get<int>();
    co_return ids;
}

QCoro::Task<std::optional<QList<RawGoodsData>>> MallBlockModel::getRawGoods(QList<int> ids) {
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/goods/raw_goods_list"),
                   .postParam = Json{{"goods_id_list", idArray(ids)}}, .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<RawGoodsEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // An accepted reply without data becomes an empty list, so none is left to mean failure.
    co_return reply.payload().value_or(QList<RawGoodsData>());
}

QCoro::Task<bool> MallBlockModel::albumHasUnshelved(QList<int> ids) {
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mall/album/un_shelves_goods"),
                   .postParam = Json{{"goods_id_list", idArray(ids)}}, .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return dataIsTrue(reply);
}

QCoro::Task<bool> MallBlockModel::categoryHasUnshelved(int categoryId, int categoryType) {
    FetchArgs args{.url = QStringLiteral("mall/category/un_shelves_goods"),
                   .getParam = QueryParams{{QStringLiteral("category_id"), categoryId},
                                           {QStringLiteral("category_type"), categoryType}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return dataIsTrue(reply);
}

QCoro::Task<bool> MallBlockModel::saveAlbum(bool create, Json body) {
    return saveAt(QStringLiteral("mall/album/info"), create, std::move(body));
}

QCoro::Task<bool> MallBlockModel::saveCategory(bool create, Json body) {
    return saveAt(QStringLiteral("mall/category/info"), create, std::move(body));
}

QCoro::Task<ShopInfoLoad> MallBlockModel::getShopInfo() {
    FetchArgs args{.url = QStringLiteral("mall/shop/info")};
    const auto reply = co_await DioUtils::instance().fetch<MallShopEntity>(std::move(args));
    ShopInfoLoad out;
    out.loaded = reply.ok();
    if (out.loaded)
        out.shop = reply.payload().value_or(MallShopData{});
    co_return out;
}

// Every key is sent even when its field is absent, then as null. homeId decides the method too:
// absent gives a null home_id and POST, 12 gives 12 and PUT.
QCoro::Task<bool> MallBlockModel::saveShopInfo(std::optional<int> homeId, MallShopData shop) {
    Json info = Json::object();
    info["address"] = shop.address ? Json(shop.address->toStdString()) : Json();
    info["firm_id"] = shop.firmId ? Json(*shop.firmId) : Json();
    info["logo"] = shop.logo ? Json(shop.logo->toStdString()) : Json();
    info["name"] = shop.name ? Json(shop.name->toStdString()) : Json();
    info["profile"] = shop.profile ? Json(shop.profile->toStdString()) : Json();
    info["shop_image"] = shop.shopImage ? Json(shop.shopImage->toStdString()) : Json();
    info["tel"] = shop.tel ? Json(shop.tel->toStdString()) : Json();
    Json body{{"home_id", homeId ? Json(*homeId) : Json()}, {"shop_info", std::move(info)}};
    return saveAt(QStringLiteral("mall/shop/info"), !homeId, std::move(body));
}

// A first pass notes where each id first appears, so the second needs no search through the rows.
// Rows without an id are never matched. An id asked for twice comes out twice: ids 7, 3, 7 over
// rows 3, 7 give 7, 3, 7.
QList<RawGoodsData> MallBlockModel::inOrderOf(const QList<int> &ids, const QList<RawGoodsData> &rows) {
    QHash<int, qsizetype> first;
    first.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].id && !first.contains(*rows[i].id))
            first.insert(*rows[i].id, i);
    QList<RawGoodsData> out;
    out.reserve(ids.size());
    for (int id : ids)
        if (const auto it = first.constFind(id); it != first.constEnd())
            out << rows[*it];
    return out;
}

QList<int> MallBlockModel::pickedFirst(const QList<int> &picked, const QList<int> &present) {
    QSet<int> seen;
    seen.reserve(picked.size() + present.size());
    QList<int> out;
    out.reserve(picked.size() + present.size());
    // The order of this pair decides the result: picked 5, 2 with present 2, 9, 5, 1 gives 5, 2,
    // 9, 1.
    for (const QList<int> *list : {&picked, &present})
        for (int id : *list)
            if (!seen.contains(id)) {
                seen.insert(id);
                out << id;
            }
    return out;
}
