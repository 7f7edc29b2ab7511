/*
 * Builds and sends the requests behind the goods purchase and sales totals: a paged list, a
 * summary of one goods and its history lines for each side. The list requests read filter and sort
 * from the model's own fields through listQuery, while summaries and histories take goods, page
 * and period from their arguments alone. Every request goes through fetchData, which turns the
 * client's success callback into an awaited optional. The history pages also pick up the figures
 * of the whole result, and the plain history calls are those pages cut down to their rows.
 */
#include "model/goods_total_model.h"

#include "json/json_convert.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"

#include <QStringList>
#include <functional>

namespace goods_total_model {
namespace {

// A picked row's "id" as the service takes it: digits for a number, a text as is.
QueryValue idOf(const nlohmann::ordered_json &row) {
    const auto it = row.find("id");
    // A missing key and a JSON null both give an empty query value, not 0 or the text "null".
    if (it == row.end() || it->is_null())
        return QueryValue(std::nullopt);
    // Text leaves before the number conversion below, so an id such as "007" keeps its zeros.
    if (it->is_string())
        return QueryValue(QString::fromStdString(it->get<std::string>()));
    if (const auto id = JsonConvert::convert<qint64>(*it))
        return QueryValue(*id);
    // A value that does not convert to an integer goes out as its compact JSON text.
    return QueryValue(QString::fromStdString(it->dump()));
}

QueryParams periodQuery(QueryParams query, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end) {
    // Each bound is added on its own, so a period open at one end sends just the other key.
    if (start)
        query.set(QStringLiteral("start_time"), *start);
    if (end)
        query.set(QStringLiteral("end_time"), *end);
    return query;
}

// `whole` reads what else the reply tells (the whole result's sums and count).
template <class Entity, class Data = std::remove_cvref_t<decltype(*Entity{}.data)>>
QCoro::Task<std::optional<Data>> fetchData(QString url, QueryParams query,
                                           std::function<void(const Entity &)> whole = {}) {
    // Stays none unless the reply brings data, so the caller sees a failed call and a reply
    // without data alike.
    std::optional<Data> data;
    RequestArgs<Entity> call{.url = std::move(url),
                             .getParam = std::move(query),
                             .onSuccess = [&data, &whole](std::optional<Entity> entity, int) {
                                 if (!entity)
                                     return;
                                 // Runs before the data is looked at, so the whole result's
                                 // figures are taken even when the reply has no rows.
                                 if (whole)
                                     whole(*entity);
                                 // Entities hold `data` in one of two ways, as an optional or as a
                                 // field with isSet(). The test is made at compile time, because
                                 // each branch compiles for its own kind only.
                                 if constexpr (requires { entity->data.has_value(); }) {
                                     if (entity->data)
                                         data = *entity->data;
                                 } else if (entity->data.isSet()) {
                                     data = *entity->data;
                                 }
                             }};
    // The callback refers to `data` and `whole` in this coroutine's frame. Awaiting here keeps
    // both alive until the request is over; starting it without the wait would leave the
    // references dangling.
    co_await DioUtils::instance().requestNetwork(std::move(call));
    co_return data;
}

} // namespace
} // namespace goods_total_model

using namespace goods_total_model;

// The position in the list is what sortIndex stores, so reordering the entries changes what a
// chosen index sends.
const QList<GoodsSortOption> GoodsTotalModel::purSortList{
    {QStringLiteral("不排序"), QStringLiteral("系统默认顺序"), QString()},
    {QStringLiteral("数量"), QStringLiteral("按货品进货数量进行排序"), QStringLiteral("qty")},
    {QStringLiteral("笔数"), QStringLiteral("按照货品共进货了多少单进行排序"), QStringLiteral("count")},
    {QStringLiteral("金额"), QStringLiteral("按货品进货金额进行排序"), QStringLiteral("total")},
};

// The same index means something else here than in purSortList: 1 sends "total" here but "qty"
// there. A model used for both lists carries its index over unchanged.
const QList<GoodsSortOption> GoodsTotalModel::saleSortList{
    {QStringLiteral("数量"), QStringLiteral("按货品销售数量进行排序"), QStringLiteral("qty")},
    {QStringLiteral("金额"), QStringLiteral("按货品销售金额进行排序"), QStringLiteral("total")},
    {QStringLiteral("笔数"), QStringLiteral("按照货品共销售了多少单进行排序"), QStringLiteral("count")},
    {QStringLiteral("毛利"), QStringLiteral("按货品毛利进行排序"), QStringLiteral("profit")},
};

void GoodsTotalModel::chooseSort(int index) {
    // Index 0 descending is the initial state, so chooseSort(0) on a new model already turns it
    // ascending; chooseSort(2) after that gives index 2, descending.
    if (index == sortIndex) {
        ascending = !ascending;
        return;
    }
    sortIndex = index;
    ascending = false;
}

QueryParams GoodsTotalModel::listQuery(bool purchase, int page, int pageSize, const QString &q) const {
    const QList<GoodsSortOption> &options = purchase ? purSortList : saleSortList;
    // value() gives a default option for an index outside the list, so the key is then empty
    // instead of the access failing.
    const QString key = options.value(sortIndex).key;
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    // Exactly one of the two, also with the empty key.
    query.set(ascending ? QStringLiteral("asc") : QStringLiteral("desc"), key);
    const GoodsReportDrawerData &d = drawerData;
    const std::pair<const char *, const QString *> texts[] = {
        {"q", &q}, {"min_qty", &d.minQty}, {"max_qty", &d.maxQty}, {"min_total", &d.minTotal}, {"max_total", &d.maxTotal}};
    // Only empty text is left out, and nothing is parsed: a typed "0" is still sent as a bound.
    for (const auto &[k, v] : texts)
        if (!v->isEmpty())
            query.set(QLatin1String(k), *v);
    // The ids travel as one text, so 3 and 7 become "3,7"; without a choice the key is absent.
    if (!d.attrList.isEmpty()) {
        QStringList ids;
        for (int id : d.attrList)
            ids << QString::number(id);
        query.set(QStringLiteral("attr_list"), ids.join(u','));
    }
    // The list's bounds are turned into text here, whereas periodQuery hands the QDateTime itself
    // to the query.
    if (d.startTime)
        query.set(QStringLiteral("start_time"), TimeUtils::formatDate(d.startTime));
    if (d.endTime)
        query.set(QStringLiteral("end_time"), TimeUtils::formatDate(d.endTime));
    const std::pair<const char *, const std::optional<nlohmann::ordered_json> *> rows[] = {
        {"tp_id", &d.tp}, {"whse_id", &d.whse}, {"owner_id", &d.owner}};
    // The picked row decides whether the key is sent, not its id: a row without an "id" still sets
    // the key, with an empty value.
    for (const auto &[k, row] : rows)
        if (*row)
            query.set(QLatin1String(k), idOf(**row));
    return query;
}

QCoro::Task<std::optional<GoodsSaleListData>> GoodsTotalModel::getGoodsSaleList(int page, int pageSize, QString q) {
    // The filter and sort are copied into the request before the wait, so changing them meanwhile
    // does not alter the request under way.
    auto loading = fetchData<GoodsSaleListEntity>(QStringLiteral("report/goods_sale/list"),
                                                  listQuery(false, page, pageSize, q));
    co_return co_await loading;
}

QCoro::Task<std::optional<GoodsPurListData>> GoodsTotalModel::getGoodsPurchaseList(int page, int pageSize, QString q) {
    // The `true` makes listQuery look up sortIndex in purSortList; it has to match the purchase
    // address.
    auto loading = fetchData<GoodsPurListEntity>(QStringLiteral("report/goods_pur/list"),
                                                 listQuery(true, page, pageSize, q));
    co_return co_await loading;
}

QCoro::Task<std::optional<GoodsSaleInfoData>> GoodsTotalModel::getGoodsSaleInfo(InfoArgs args) {
    // The period comes from `args` alone. A screen that wants the summary to match its filtered
    // list must pass the dates of drawerData itself.
    auto loading = fetchData<GoodsSaleInfoEntity>(
        QStringLiteral("report/goods_sale/info"),
        periodQuery({{QStringLiteral("goods_id"), args.goodsId}}, args.startTime, args.endTime));
    co_return co_await loading;
}

QCoro::Task<std::optional<GoodsPurInfoData>> GoodsTotalModel::getGoodsPurchaseInfo(InfoArgs args) {
    auto loading = fetchData<GoodsPurInfoEntity>(
        QStringLiteral("report/goods_pur/info"),
        periodQuery({{QStringLiteral("goods_id"), args.goodsId}}, args.startTime, args.endTime));
    co_return co_await loading;
}

QCoro::Task<QList<GoodsSaleHistoryData>> GoodsTotalModel::getGoodsSaleHistory(HistoryArgs args) {
    auto loading = getGoodsSaleHistoryPage(std::move(args));
    // An empty list can mean a failed call, no lines, or a page dropped by the completeness check
    // in getGoodsSaleHistoryPage.
    co_return (co_await loading).rows;
}

QCoro::Task<QList<GoodsPurHistoryData>> GoodsTotalModel::getGoodsPurchaseHistory(HistoryArgs args) {
    auto loading = getGoodsPurchaseHistoryPage(std::move(args));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<GoodsSaleHistoryData>> GoodsTotalModel::getGoodsSaleHistoryPage(HistoryArgs args) {
    QueryParams query{{QStringLiteral("page"), args.page},
                      {QStringLiteral("page_size"), args.pageSize},
                      {QStringLiteral("goods_id"), args.goodsId}};
    ReportPage<GoodsSaleHistoryData> out;
    // The callback writes the whole result's figures into `out` while the request runs, so `out`
    // is declared first and must outlive the awaited task.
    auto loading = fetchData<GoodsSaleHistoryEntity>(QStringLiteral("report/goods_sale/history"),
                                                     periodQuery(std::move(query), args.startTime, args.endTime),
                                                     [&out](const GoodsSaleHistoryEntity &e) { out.takeWhole(e); });
    QList<GoodsSaleHistoryData> lines = (co_await loading).value_or(QList<GoodsSaleHistoryData>());
    // A line without one of its required keys is no line the page can show: the page is dropped.
    const bool whole = std::all_of(lines.cbegin(), lines.cend(), [](const GoodsSaleHistoryData &l) {
        // One incomplete line among 50 fails the whole page, while an empty page passes, since
        // all_of is true for no elements.
        return l.date.isSet() && l.id.isSet() && l.profit.isSet() && l.qty.isSet() && l.total.isSet()
               && l.tpId.isSet() && l.tpName.isSet() && l.typeId.isSet();
    });
    // When the page is dropped, just the rows stay empty; what takeWhole stored in `out` remains.
    if (whole)
        out.rows = std::move(lines);
    co_return out;
}

QCoro::Task<ReportPage<GoodsPurHistoryData>> GoodsTotalModel::getGoodsPurchaseHistoryPage(HistoryArgs args) {
    QueryParams query{{QStringLiteral("page"), args.page},
                      {QStringLiteral("page_size"), args.pageSize},
                      {QStringLiteral("goods_id"), args.goodsId}};
    ReportPage<GoodsPurHistoryData> out;
    auto loading = fetchData<GoodsPurHistoryEntity>(QStringLiteral("report/goods_pur/history"),
                                                    periodQuery(std::move(query), args.startTime, args.endTime),
                                                    [&out](const GoodsPurHistoryEntity &e) { out.takeWhole(e); });
    // Purchase lines are taken as they come, without the check for required keys that sales lines
    // go through, so a reader has to expect unset fields.
    out.rows = (co_await loading).value_or(QList<GoodsPurHistoryData>());
    co_return out;
}
