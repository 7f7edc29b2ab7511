#pragma once

#include "entity/base/owner_entity.h"

#include <QList>
#include <qcoro/qcorotask.h>

// The firm's staff.
class OwnerModel {
public:
    OwnerModel() = delete;

    // Every staff member; empty when the call fails.
    static QCoro::Task<QList<OwnerData>> loadList();
};
