/*
 * Asks the server for stock reports (stock on hand, history, warnings, batch expiry, serial number
 * tracking, goods_jxc figures) and posts cost price changes. For the paged reports a plain list
 * method awaits its Page twin and keeps the rows, so the query is built in the twin alone and a
 * change there reaches both. No state is kept between calls. What marks an unset filter differs by
 * method: 0, an empty string or an absent optional.
 */
#include "model/stock_model.h"

#include "entity/report/stock_goods_sn_entity.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/toast.h"

namespace {

// The list of a paged reply; empty when the call failed or carried none.
template <class Entity, class List = std::remove_cvref_t<decltype(*Entity{}.data)>>
QCoro::Task<List> fetchList(QString url, QueryParams query) {
    FetchArgs request{.url = std::move(url), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<Entity>(std::move(request));
    co_return reply.ok() ? reply.payload().value_or(List{}) : List{};
}

} // namespace

QCoro::Task<QList<StockListData>> StockModel::loadStockList(int classId, int page, int pageSize, QString search,
                                                            bool showZero, QString sortKey, int whseId) {
    // Arguments are taken by value and moved on: a coroutine holds its own copy of a value
    // parameter, whereas a reference could dangle once it is suspended.
    auto loading = loadStockListPage(classId, page, pageSize, std::move(search), showZero, std::move(sortKey), whseId);
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<StockListData>> StockModel::loadStockListPage(int classId, int page, int pageSize,
                                                                     QString search, bool showZero, QString sortKey,
                                                                     int whseId) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    // 0 stands for no filter in both ids, and the parameter is then left out instead of being sent
    // as 0.
    if (whseId != 0)
        query.set(QStringLiteral("whse_id"), whseId);
    if (classId != 0)
        query.set(QStringLiteral("class_id"), classId);
    // The search text travels as "barcode" here, while the history report sends its own as "q".
    if (!search.isEmpty())
        query.set(QStringLiteral("barcode"), search);
    query.set(QStringLiteral("show_zero"), showZero);
    // The sort key is always sent under "desc", so this report has no ascending order.
    query.set(QStringLiteral("desc"), sortKey);
    auto loading = fetchReportPage<StockListEntity>(QStringLiteral("report/stock/list"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<std::optional<StockInfoData>> StockModel::loadStockInfo(int goodsId) {
    FetchArgs request{.url = QStringLiteral("report/stock/info"),
                      .getParam = QueryParams{{QStringLiteral("goods_id"), goodsId}}};
    const auto reply = co_await DioUtils::instance().fetch<StockInfoEntity>(std::move(request));
    // An empty optional means the call failed. A successful reply without a payload gives a
    // default StockInfoData instead, so a caller can tell the two apart.
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(StockInfoData{});
}

QCoro::Task<QList<StockHistoryData>> StockModel::loadStockHistory(int goodsId, int page, int pageSize, int whseId,
                                                                  QString search) {
    auto loading = loadStockHistoryPage(goodsId, page, pageSize, whseId, std::move(search));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<StockHistoryData>> StockModel::loadStockHistoryPage(int goodsId, int page, int pageSize,
                                                                           int whseId, QString search) {
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("goods_id"), goodsId}};
    // As in the stock list, warehouse 0 means no warehouse filter; the goods id is always sent.
    if (whseId != 0)
        query.set(QStringLiteral("whse_id"), whseId);
    if (!search.isEmpty())
        query.set(QStringLiteral("q"), search);
    auto loading = fetchReportPage<StockHistoryEntity>(QStringLiteral("report/stock/history"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<StockWarnListData>> StockModel::getWarnList(int page, int pageSize, QString warnType,
                                                              std::optional<int> whseId) {
    auto loading = getWarnListPage(page, pageSize, std::move(warnType), whseId);
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<StockWarnListData>> StockModel::getWarnListPage(int page, int pageSize, QString warnType,
                                                                       std::optional<int> whseId) {
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("warn_type"), warnType}};
    // Absence alone drops this filter: a caller that passes 0 sends whse_id=0. To ask without a
    // warehouse, pass no value.
    if (whseId)
        query.set(QStringLiteral("whse_id"), *whseId);
    auto loading = fetchReportPage<StockWarnListEntity>(QStringLiteral("report/stock/warn"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<StockBatchExpData>> StockModel::getBatchExpList(QString batchStr, int expState, QString goodsStr,
                                                                  int page, int pageSize, std::optional<int> whseId) {
    auto loading = getBatchExpListPage(std::move(batchStr), expState, std::move(goodsStr), page, pageSize, whseId);
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<StockBatchExpData>> StockModel::getBatchExpListPage(QString batchStr, int expState,
                                                                           QString goodsStr, int page, int pageSize,
                                                                           std::optional<int> whseId) {
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("exp_state"), expState}};
    // Here both no value and 0 leave the warehouse out, unlike in getWarnListPage.
    if (whseId && *whseId != 0)
        query.set(QStringLiteral("whse_id"), *whseId);
    // The goods and batch texts are independent: either, both or neither may narrow the result.
    // exp_state is sent whatever its value.
    if (!goodsStr.isEmpty())
        query.set(QStringLiteral("goods_str"), goodsStr);
    if (!batchStr.isEmpty())
        query.set(QStringLiteral("batch_str"), batchStr);
    auto loading = fetchReportPage<StockBatchExpEntity>(QStringLiteral("report/stock/batch_exp"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<SnTrackData>> StockModel::snTrackList(int page, int pageSize, QString snCode) {
    auto loading = snTrackListPage(page, pageSize, std::move(snCode));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<SnTrackData>> StockModel::snTrackListPage(int page, int pageSize, QString snCode) {
    // Without a code there is nothing to track, so a default page is returned and no request is
    // made.
    if (snCode.isEmpty())
        co_return {};
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("sn_code"), snCode}};
    auto loading = fetchReportPage<SnTrackEntity>(QStringLiteral("bill/goods/sn_track"), std::move(query));
    co_return co_await loading;
}

// Changes the cost price of one goods item in one warehouse. The task carries no result, so a
// caller that awaits it learns that the call has ended, not whether the price was changed.
QCoro::Task<> StockModel::adjustCostPrice(int goodsId, int whseId, double costPrice) {
    // The warehouse id is sent as given, 0 included, and a firm without an owner id sends 0.
    nlohmann::ordered_json body{{"goods_id", goodsId},
                                {"whse_id", whseId},
                                {"cost_price", costPrice},
                                {"owner_id", Firm::data.ownerId.value_or(0)}};
    FetchArgs request{.method = Method::POST, .url = QStringLiteral("bill/adjust_cost"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(request));
    // The notice appears after an accepted change; a refused one shows nothing from here.
    if (reply.ok())
        Toast::show(QString::fromUtf8(kAdjusted));
}

// Lists the serial numbers in stock for one combination of goods, spec, color and size in a
// warehouse. An id missing from ids is sent as 0: with just a color of 5, the query has spec_id=0,
// color_id=5 and size_id=0.
QCoro::Task<QStringList> StockModel::loadSnStock(int goodsId, SkuIds ids, int whseId) {
    QStringList list;
    RequestArgs<StockGoodsSnEntity> call{
        .url = QStringLiteral("report/stock/goods_sn"),
        .getParam = QueryParams{{QStringLiteral("whse_id"), whseId},
                                {QStringLiteral("goods_id"), goodsId},
                                {QStringLiteral("spec_id"), ids.value(SkuKey::spec, 0)},
                                {QStringLiteral("color_id"), ids.value(SkuKey::color, 0)},
                                {QStringLiteral("size_id"), ids.value(SkuKey::size, 0)}},
        .onSuccess =
            [&list](std::optional<StockGoodsSnEntity> entity, int) {
                // A reply without data leaves the list empty.
                if (entity && entity->data)
                    list = *entity->data;
            },
    };
    // The callback writes to the local list by reference. Awaiting the request here keeps that
    // list alive until the callback has run; started without the wait, it could write to a list
    // that is gone.
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}


// Both goods_jxc queries format their period here, down to the millisecond, as in "2024-05-12
// 08:30:00.000", so list and history read the same bounds alike.
QString StockModel::queryTime(const QDateTime &time) { return timeToStr(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QCoro::Task<QList<GoodsJxcListData>> StockModel::getGoodsJxcList(QDateTime start, QDateTime end,
                                                                 std::optional<int> goodsId, int page, int pageSize,
                                                                 std::optional<QString> searchStr) {
    auto loading = getGoodsJxcListPage(std::move(start), std::move(end), goodsId, page, pageSize, std::move(searchStr));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<GoodsJxcListData>> StockModel::getGoodsJxcListPage(QDateTime start, QDateTime end,
                                                                          std::optional<int> goodsId, int page,
                                                                          int pageSize,
                                                                          std::optional<QString> searchStr) {
    // The period and grp_type 0 are part of every request; goods and search text are optional.
    QueryParams params{{QStringLiteral("start_time"), queryTime(start)},
                       {QStringLiteral("end_time"), queryTime(end)},
                       {QStringLiteral("grp_type"), 0},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("page_size"), pageSize}};
    // Without a goods id the list is not narrowed to one item. 0 is not treated as absent and
    // would be sent.
    if (goodsId)
        params.set(QStringLiteral("goods_id"), *goodsId);
    // An empty text is still sent as an empty "q", since just a missing one is left out. The stock
    // list and history drop empty texts instead.
    if (searchStr)
        params.set(QStringLiteral("q"), *searchStr);
    auto loading = fetchReportPage<GoodsJxcListEntity>(QStringLiteral("report/goods_jxc/list"), std::move(params));
    co_return co_await loading;
}

QCoro::Task<QList<GoodsJxcInfoData>> StockModel::getGoodsJxcHistory(QDateTime start, QDateTime end, int goodsId,
                                                                    int page, int pageSize) {
    auto loading = getGoodsJxcHistoryPage(std::move(start), std::move(end), goodsId, page, pageSize);
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<GoodsJxcInfoData>> StockModel::getGoodsJxcHistoryPage(QDateTime start, QDateTime end,
                                                                             int goodsId, int page, int pageSize) {
    // The goods id is named "id" in this query, not "goods_id" as in the list query, so the two
    // parameter sets cannot be swapped. grp_index is fixed at 0.
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("start_time"), queryTime(start)},
                      {QStringLiteral("end_time"), queryTime(end)},
                      {QStringLiteral("id"), goodsId},
                      {QStringLiteral("grp_index"), 0}};
    auto loading = fetchReportPage<GoodsJxcInfoEntity>(QStringLiteral("report/goods_jxc/history"), std::move(query));
    co_return co_await loading;
}
