#pragma once

#include "entity/base/shop_list_entity.h"

#include <QList>
#include <qcoro/qcorotask.h>

// The firm's shops.
class ShopModel {
public:
    ShopModel() = delete;

    // Every shop; empty when the call fails.
    static QCoro::Task<QList<ShopListData>> loadList();
};
