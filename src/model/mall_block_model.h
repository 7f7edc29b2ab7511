#pragma once

#include "entity/mall/mall_shop_entity.h"
#include "entity/mall/raw_goods_entity.h"

#include <QList>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// What a load of the shop record gave: `loaded` false when the call failed;
// a reply without data is no shop yet (an empty record).
struct ShopInfoLoad {
    bool loaded = false;
    MallShopData shop;
};

// The calls of the brochure, category and shop editors. Failures are shown by
// the request layer's toast.
class MallBlockModel {
public:
    MallBlockModel() = delete;
    using Json = nlohmann::ordered_json;

    // The goods ids of a brochure's settings record, in order; none when the call failed.
    static QCoro::Task<std::optional<QList<int>>> getAlbumIdList(int albumId);
    // The goods of these ids as the service knows them (in its order); none on failure.
    static QCoro::Task<std::optional<QList<RawGoodsData>>> getRawGoods(QList<int> ids);
    // Whether any of the goods is off the mall shelves; false when the call failed.
    static QCoro::Task<bool> albumHasUnshelved(QList<int> ids);
    static QCoro::Task<bool> categoryHasUnshelved(int categoryId, int categoryType);
    // POST (create) or PUT of a block's settings; true when "retCode" is 0.
    static QCoro::Task<bool> saveAlbum(bool create, Json body);
    static QCoro::Task<bool> saveCategory(bool create, Json body);
    static QCoro::Task<ShopInfoLoad> getShopInfo();
    // POST without a block id, else PUT with it.
    static QCoro::Task<bool> saveShopInfo(std::optional<int> homeId, MallShopData shop);

    // `rows` in the order of `ids`: for each id the first row of that id; ids without one are left out.
    static QList<RawGoodsData> inOrderOf(const QList<int> &ids, const QList<RawGoodsData> &rows);
    // `picked` in front of `present`, every repeated id dropped after its first place.
    static QList<int> pickedFirst(const QList<int> &picked, const QList<int> &present);
};
