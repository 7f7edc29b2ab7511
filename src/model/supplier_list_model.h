#pragma once

#include "entity/base/supplier_entity.h"
#include "network/query_params.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct SupplierSortOption {
    QString title;
    QString tips;
    QString key;
};

// The optional named arguments of loadList.
struct SupplierLoadArgs {
    std::optional<int> id;
    std::optional<int> pageSize; // given: kept as the model's page size
    std::optional<QString> searchStr; // given (even ""): sent as "q"
};

// Pages of the firm's suppliers for the list form and the bill forms' picker,
// and their deletion.
class SupplierListModel {
public:
    int pageSize = 20;
    static const QList<SupplierSortOption> &sortList();

    // One page of suppliers, newest first; empty when the call fails (its
    // message is shown). Name the arguments before awaiting:
    //   SupplierLoadArgs args{.pageSize = 50, .searchStr = text};
    //   co_await model.loadList(1, std::move(args));
    QCoro::Task<QList<SupplierData>> loadList(int page, SupplierLoadArgs args = {});
    // The query a load sends (the tests read it too).
    QueryParams buildParams(int page, const SupplierLoadArgs &args);
    // True when the service deleted them all.
    static QCoro::Task<bool> deleteSupplier(QList<int> ids);
};
