#pragma once

#include "entity/base/whse_entity.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

struct WhseListArgs {
    std::optional<int> id; // one warehouse; none: all of them
};

// The firm's warehouses.
class WarehouseModel {
public:
    WarehouseModel() = delete;

    // Empty when the call fails.
    static QCoro::Task<QList<WhseData>> loadList(WhseListArgs args = {});
};
