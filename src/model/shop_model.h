#pragma once

#include "entity/base/shop_list_entity.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

struct SaveShopArgs {
    std::optional<int> id; // none: a new shop
};

// The firm's shops.
class ShopModel {
public:
    ShopModel() = delete;

    // Every shop; empty when the call fails.
    static QCoro::Task<QList<ShopListData>> loadList();
    // The saved shop; none with an empty name or when the save failed. A
    // service that accepts without sending the record back still saved it:
    // the shop as sent is given then.
    static QCoro::Task<std::optional<ShopListData>> saveInfo(QString name, SaveShopArgs args = {});
    static QCoro::Task<bool> deleteData(int id);
};
