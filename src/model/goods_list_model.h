#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

// Calls of the goods catalogue that the bill forms use.
class GoodsListModel {
public:
    GoodsListModel() = delete;

    // The ids among `ids` that the signed-in user may use; empty for an empty
    // input or a failed call.
    static QCoro::Task<QList<int>> getPowerGoodsIdList(QList<int> ids);
};
