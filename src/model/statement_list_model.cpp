/*
 * Turns the stored search, sort and filter into the query for report/statement/list and fetches
 * one page of partners with it. loadList awaits loadPage and keeps just the rows, and loadPage
 * gets its query from buildParams. buildParams also writes: it stores the type and a given search,
 * so a later page asked without a text repeats the last search.
 */
#include "model/statement_list_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"

#include <QStringList>

const QList<StatementSortType> &StatementListModel::sortTypeList() {
    static const QList<StatementSortType> list{
        {QStringLiteral("欠款"), QStringLiteral("根据客户累计欠款多少排序"), QStringLiteral("debt")},
        {QStringLiteral("最近交易"), QStringLiteral("据最近一次成时间排序, 可发现客户流失趋势"), QStringLiteral("recent_time")},
        {QStringLiteral("销售金额"), QStringLiteral("根据客户累计消费金额排序"), QStringLiteral("total")},
        {QStringLiteral("销售笔数"), QStringLiteral("根据客户累计消费的次数, 或订单数排序"), QStringLiteral("bill_count")},
        {QStringLiteral("名称"), QStringLiteral("按客户名称的拼音码排序"), QStringLiteral("name")},
        {QStringLiteral("创建时间"), QStringLiteral("按创建客户资料时间排序"), QStringLiteral("create_time")},
    };
    return list;
}

void StatementListModel::setSortTypeIndex(int index) {
    // The old index must be compared before it is overwritten. From the initial state (index 0,
    // descending), choosing 0 gives ascending, and choosing 2 after that gives descending by
    // "total".
    ascending = index == sortTypeIndex_ ? !ascending : false;
    sortTypeIndex_ = index;
}

QueryParams StatementListModel::buildParams(int page, int pageSize, int type, const std::optional<QString> &text) {
    QueryParams q;
    q.set(QStringLiteral("page"), page);
    q.set(QStringLiteral("page_size"), pageSize);
    // No text keeps the stored search; an empty text clears it, and "q" is then left out.
    if (text)
        search = *text;
    tpType = type;
    q.set(QStringLiteral("tp_type"), type);
    if (!search.isEmpty())
        q.set(QStringLiteral("q"), search);
    // An index outside the list falls back to the first option, "debt".
    const QString key = sortTypeList().value(sortTypeIndex_, sortTypeList().first()).key;
    // The direction is the parameter's name and the sort key its value, as in desc=debt.
    q.set(ascending ? QStringLiteral("asc") : QStringLiteral("desc"), key);
    const TpDrawerData &d = drawerData;
    // Filter texts go out as typed, without a check that they are numbers.
    const auto text2 = [&q](const char *k, const QString &v) {
        if (!v.isEmpty())
            q.set(QLatin1String(k), v);
    };
    const auto date = [&q](const char *k, const std::optional<QDateTime> &v) {
        if (v)
            q.set(QLatin1String(k), timeToStr(v, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    };
    text2("min_debt", d.minDebt);
    text2("max_debt", d.maxDebt);
    date("min_date", d.minDate);
    date("max_date", d.maxDate);
    text2("min_total", d.minTotal);
    text2("max_total", d.maxTotal);
    text2("min_bill_count", d.minBillCount);
    text2("max_bill_count", d.maxBillCount);
    text2("min_recent_days", d.minRecentDays);
    text2("max_recent_days", d.maxRecentDays);
    // Status 2 means all, so no status is sent; 0 and 1 are.
    if (d.status < 2)
        q.set(QStringLiteral("status"), d.status);
    if (!d.levelList.isEmpty()) {
        QStringList ids;
        for (int id : d.levelList)
            ids << QString::number(id);
        // Levels 3 and 7 are sent as "3,7".
        q.set(QStringLiteral("level_list"), ids.join(u','));
    }
    return q;
}

QCoro::Task<QList<StatementListData>> StatementListModel::loadList(int page, int pageSize, int type,
                                                                   std::optional<QString> text) {
    auto loading = loadPage(page, pageSize, type, std::move(text));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<StatementListData>> StatementListModel::loadPage(int page, int pageSize, int type,
                                                                        std::optional<QString> text) {
    auto loading = fetchReportPage<StatementListEntity>(QStringLiteral("report/statement/list"),
                                                        buildParams(page, pageSize, type, text));
    co_return co_await loading;
}
