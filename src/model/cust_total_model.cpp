/*
 * Queries the customer sales report and two smaller customer statistics. The report list is driven
 * by the object's filter and direction through listQuery, while the detail and history calls take
 * the partner and period as arguments and ignore the filter. These three fill a local result from
 * a success callback; the trend and level counts await a reply object and test it instead. No call
 * stores its result in the object, so the caller keeps what it receives.
 */
#include "model/cust_total_model.h"

#include "json/json_convert.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"

#include <QStringList>

namespace cust_total_model {
namespace {

// Picks the "id" out of a chosen row without assuming its type: {"id": 12} gives the number 12 and
// {"id": "A7"} the text A7. The order of the tests matters, because a string is kept as text
// before any conversion to a number is tried.
QueryValue rowIdOf(const nlohmann::ordered_json &row) {
    const auto it = row.find("id");
    // A row without an id, or with a null one, gives a QueryValue holding no value; listQuery
    // still passes it to set under the row's parameter name.
    if (it == row.end() || it->is_null())
        return QueryValue(std::nullopt);
    if (it->is_string())
        return QueryValue(QString::fromStdString(it->get<std::string>()));
    if (const auto id = JsonConvert::convert<qint64>(*it))
        return QueryValue(*id);
    // An id that convert does not turn into a qint64 is passed on as its JSON text rather than
    // dropped.
    return QueryValue(QString::fromStdString(it->dump()));
}

// Adds the ends of the period that are present, so a start alone leaves the period open at the
// end. Here the QDateTime itself goes to the query, whereas listQuery formats its dates with
// formatDate first.
QueryParams withPeriod(QueryParams query, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end) {
    if (start)
        query.set(QStringLiteral("start_time"), *start);
    if (end)
        query.set(QStringLiteral("end_time"), *end);
    return query;
}

} // namespace
} // namespace cust_total_model

using namespace cust_total_model;

// Built during static initialisation, so static initialisers in other source files can't rely on
// it being filled yet. The first entry has a role of its own: listQuery takes its key.
const QList<CustReportSortOption> CustTotalModel::sortList{
    {QStringLiteral("不排序"), QString(), QString()},
    {QStringLiteral("数量"), QStringLiteral("按货品销售数量进行排序"), QStringLiteral("qty")},
    {QStringLiteral("笔数"), QStringLiteral("按照货品共销售了多少单进行排序"), QStringLiteral("count")},
    {QStringLiteral("金额"), QStringLiteral("按货品销售金额进行排序"), QStringLiteral("total")},
};

QueryParams CustTotalModel::listQuery(int page, int pageSize, const QString &q) const {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    // The direction is carried by the parameter's name, asc or desc, and the key by its value.
    query.set(ascending ? QStringLiteral("asc") : QStringLiteral("desc"), sortList.first().key);
    const CustReportDrawerData &d = drawerData;
    const std::pair<const char *, const QString *> texts[] = {
        {"q", &q}, {"min_qty", &d.minQty}, {"max_qty", &d.maxQty}, {"min_total", &d.minTotal}, {"max_total", &d.maxTotal}};
    // Empty texts are skipped, the search text q included, so an untouched filter adds none of
    // these parameters.
    for (const auto &[k, v] : texts)
        if (!v->isEmpty())
            query.set(QLatin1String(k), *v);
    if (d.startTime)
        query.set(QStringLiteral("start_time"), TimeUtils::formatDate(d.startTime));
    if (d.endTime)
        query.set(QStringLiteral("end_time"), TimeUtils::formatDate(d.endTime));
    const std::pair<const char *, const std::optional<nlohmann::ordered_json> *> rows[] = {
        {"whse_id", &d.whse}, {"owner_id", &d.owner}, {"tp_id", &d.tp}};
    // The first dereference reaches the optional and tests whether a row was picked; the second,
    // in the call, reaches the JSON row itself.
    for (const auto &[k, row] : rows)
        if (*row)
            query.set(QLatin1String(k), rowIdOf(**row));
    // Labels travel as one comma-joined parameter, so labels 4 and 9 are sent as "4,9"; with no
    // label picked the parameter is absent.
    if (!d.labelIds.isEmpty()) {
        QStringList ids;
        for (int id : d.labelIds)
            ids << QString::number(id);
        query.set(QStringLiteral("label_list"), ids.join(u','));
    }
    return query;
}

QCoro::Task<std::optional<CustSaleListData>> CustTotalModel::getCustSaleList(int page, int pageSize, QString q) {
    // Stays empty unless the callback runs with data. The callback holds a reference to it, so the
    // request must be awaited before this coroutine returns.
    std::optional<CustSaleListData> data;
    RequestArgs<CustSaleListEntity> call{.url = QStringLiteral("report/cust_sale/list"),
                                         .getParam = listQuery(page, pageSize, q),
                                         .onSuccess = [&data](std::optional<CustSaleListEntity> e, int) {
                                             if (e && e->data)
                                                 data = *e->data;
                                         }};
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return data;
}

QCoro::Task<std::optional<CustSaleInfoData>> CustTotalModel::getCustSaleInfo(int tpId, std::optional<QDateTime> startTime,
                                                                             std::optional<QDateTime> endTime) {
    std::optional<CustSaleInfoData> data;
    RequestArgs<CustSaleInfoEntity> call{
        .url = QStringLiteral("report/cust_sale/info"),
        .getParam = withPeriod({{QStringLiteral("tp_id"), tpId}}, startTime, endTime),
        .onSuccess = [&data](std::optional<CustSaleInfoEntity> e, int) {
            if (e && e->data)
                data = *e->data;
        }};
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return data;
}

QCoro::Task<QList<CustSaleHistoryData>> CustTotalModel::getCustSaleHistory(int tpId, std::optional<QDateTime> startTime,
                                                                           std::optional<QDateTime> endTime, int page,
                                                                           int pageSize) {
    QList<CustSaleHistoryData> list;
    // Paging and partner go in first, then the query is moved into withPeriod and must not be used
    // again here.
    QueryParams query{{QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("tp_id"), tpId}};
    RequestArgs<CustSaleHistoryEntity> call{.url = QStringLiteral("report/cust_sale/history"),
                                            .getParam = withPeriod(std::move(query), startTime, endTime),
                                            .onSuccess = [&list](std::optional<CustSaleHistoryEntity> e, int) {
                                                if (e && e->data)
                                                    list = *e->data;
                                            }};
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return list;
}

QCoro::Task<QList<CustomerTrendData>> CustTotalModel::trendList(QString dateType) {
    FetchArgs args{.url = QStringLiteral("home/block/cust_trend"),
                   .getParam = QueryParams{{QStringLiteral("date_type"), dateType}}};
    const auto reply = co_await DioUtils::instance().fetch<CustomerTrendEntity>(std::move(args));
    // A failed call leaves here; a successful one without a payload falls to value_or below. Both
    // give an empty list.
    if (!reply.ok())
        co_return QList<CustomerTrendData>();
    co_return reply.payload().value_or(QList<CustomerTrendData>());
}

QCoro::Task<QList<CustomerLevelCountData>> CustTotalModel::levelCount() {
    FetchArgs args{.url = QStringLiteral("base/customer/level_count")};
    // Takes the same two exits as trendList, so an empty list may mean a failed call as well as no
    // levels.
    const auto reply = co_await DioUtils::instance().fetch<CustomerLevelCountEntity>(std::move(args));
    if (!reply.ok())
        co_return QList<CustomerLevelCountData>();
    co_return reply.payload().value_or(QList<CustomerLevelCountData>());
}
