#pragma once

#include "entity/base/attr_entity.h"
#include "entity/base/sku_group_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct StdAttrQuery {
    int pageSize = 50;
    std::optional<QString> q; // sent only when not empty
};

// The standard attribute values and colour and size groups offered to new goods.
class StdModel {
public:
    StdModel() = delete;

    // Pages start at 1.
    static QCoro::Task<QList<AttrData>> loadAttrList(int page, int typeId, StdAttrQuery query = {});
    static QCoro::Task<QList<SkuGroupData>> loadColorGroupList(int typeId);
};
