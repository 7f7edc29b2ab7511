/*
 * Builds the query for a page of suppliers, sends it and unwraps the reply. The page size is the
 * only state kept between loads, while deletion goes through the call shared by both kinds of
 * trading partner.
 */
#include "model/supplier_list_model.h"

#include "model/tp_model.h"
#include "network/dio_utils.h"

const QList<SupplierSortOption> &SupplierListModel::sortList() {
    static const QList<SupplierSortOption> list{
        {QStringLiteral("创建时间"), QStringLiteral("按创建供应商资料时间排序"), QStringLiteral("create_time")},
        {QStringLiteral("应付款"), QStringLiteral("根据对供应商累计应付款排序"), QStringLiteral("debt")},
        {QStringLiteral("最近交易"), QStringLiteral("据最近一次成时间排序"), QStringLiteral("recent_time")},
        {QStringLiteral("交易金额"), QStringLiteral("根据对供应商累计交易金额排序"), QStringLiteral("total")},
        {QStringLiteral("交易笔数"), QStringLiteral("根据对供应商累计交易次数, 或订单数排序"), QStringLiteral("bill_count")},
    };
    return list;
}

QueryParams SupplierListModel::buildParams(int page, const SupplierLoadArgs &args) {
    // A given size outlives this call: after a load with 50, a later load without a size asks for
    // 50 again.
    if (args.pageSize)
        pageSize = *args.pageSize;
    QueryParams q;
    q.set(QStringLiteral("page"), page);
    q.set(QStringLiteral("page_size"), pageSize);
    if (args.searchStr)
        q.set(QStringLiteral("q"), *args.searchStr);
    // The sort key comes from the first entry of sortList, now "create_time", so reordering that
    // list changes how each page is sorted.
    q.set(QStringLiteral("desc"), sortList().first().key);
    if (args.id)
        q.set(QStringLiteral("id"), *args.id);
    return q;
}

QCoro::Task<QList<SupplierData>> SupplierListModel::loadList(int page, SupplierLoadArgs args) {
    FetchArgs fetch{.url = QStringLiteral("base/supplier/list"), .getParam = buildParams(page, args)};
    const auto reply = co_await DioUtils::instance().fetch<SupplierEntity>(std::move(fetch));
    // A failed call and a page without suppliers both end as an empty list here.
    co_return reply.payload().value_or(QList<SupplierData>());
}

QCoro::Task<bool> SupplierListModel::deleteSupplier(QList<int> ids) {
    co_return co_await TpModel::deleteTp(std::move(ids));
}
