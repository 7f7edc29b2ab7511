#pragma once

#include "entity/base/whse_entity.h"

#include <QList>
#include <QString>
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
    // The saved warehouse; none with an empty name or when the save failed. A
    // service that accepts without sending the record back still saved it:
    // the warehouse as sent is given then.
    static QCoro::Task<std::optional<WhseData>> saveWhseInfo(std::optional<int> id, QString name, bool status,
                                                             QString tel);
    static QCoro::Task<bool> deleteData(int id);
};
