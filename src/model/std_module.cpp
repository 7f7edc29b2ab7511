/*
 * Fetches the attribute values and SKU groups of one type, both narrowed to the firm's trade id.
 * Nothing is kept between calls, and a failed request and a reply without data both come back as
 * an empty list.
 */
#include "model/std_module.h"

#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"

QCoro::Task<QList<AttrData>> StdModel::loadAttrList(int page, int typeId, StdAttrQuery query) {
    QueryParams params{{QStringLiteral("type_id"), typeId},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("page_size"), query.pageSize},
                       {QStringLiteral("trade_id"), Firm::data.tradeId.raw()}};
    // An empty search text is treated like none, so clearing the search box asks for the full list
    // again.
    if (query.q && !query.q->isEmpty())
        params.set(QStringLiteral("q"), *query.q);
    auto asking = requestEntity<AttrEntity>(QStringLiteral("base/std/attr"), params);
    const auto e = co_await asking;
    co_return e && e->data ? *e->data : QList<AttrData>();
}

QCoro::Task<QList<SkuGroupData>> StdModel::loadColorGroupList(int typeId) {
    const QueryParams params{{QStringLiteral("type_id"), typeId}, {QStringLiteral("trade_id"), Firm::data.tradeId.raw()}};
    auto asking = requestEntity<SkuGroupEntity>(QStringLiteral("base/std/sku_group"), params);
    const auto e = co_await asking;
    co_return e && e->data ? *e->data : QList<SkuGroupData>();
}
