/*
 * Turns the customer filter, a page number and a search text into a query and awaits the customer
 * list request with it. The query is built first, without touching the network, and kept in
 * params, so the last request's values stay readable afterwards. Deletion takes another path: it
 * needs neither filter nor object state and hands the ids to TpModel.
 */
#include "model/cust_list_model.h"

#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"

namespace cust_list_model {

// Joins ids with commas and no spaces, so {3, 7} becomes "3,7"; an empty list gives an empty text,
// which buildParams avoids by testing the list first.
QString joinedIds(const QList<int> &ids) {
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

} // namespace cust_list_model

const QList<CustSortOption> &CustListModel::sortList() {
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const QList<CustSortOption> list{
        {QStringLiteral("创建时间"), QStringLiteral("按创建客户资料时间排序"), QStringLiteral("create_time")},
        {QStringLiteral("欠款"), QStringLiteral("根据客户累计欠款多少排序"), QStringLiteral("debt")},
        {QStringLiteral("最近交易"), QStringLiteral("据最近一次成时间排序, 可发现客户流失趋势"), QStringLiteral("recent_time")},
        {QStringLiteral("活跃度"), QStringLiteral("按客户交易频次排序"), QStringLiteral("activity")},
        {QStringLiteral("销售金额"), QStringLiteral("根据客户累计消费金额排序"), QStringLiteral("total")},
        {QStringLiteral("销售笔数"), QStringLiteral("根据客户累计消费的次数, 或订单数排序"), QStringLiteral("bill_count")},
        {QStringLiteral("生日"), QStringLiteral("排序后,可对接近过生的客户做促销"), QStringLiteral("birthday")},
        {QStringLiteral("名称"), QStringLiteral("按客户名称的拼音码排序"), QStringLiteral("name")},
    };
    return list;
}

QueryParams CustListModel::buildParams(int page, int pageSize, const QString &searchStr) const {
    const CustomerListDrawerData &d = drawerData;
    QueryParams q;
    q.set(QStringLiteral("page"), page);
    q.set(QStringLiteral("page_size"), pageSize);
    // The order comes from the first entry of sortList, here desc=create_time; moving another
    // entry to the top changes the order of the loads.
    q.set(QStringLiteral("desc"), sortList().first().key);
    if (!searchStr.isEmpty())
        q.set(QStringLiteral("q"), searchStr);
    const std::pair<const char *, const QString *> bounds[] = {
        {"min_debt", &d.minDebt},           {"max_debt", &d.maxDebt},
        {"min_total", &d.minTotal},         {"max_total", &d.maxTotal},
        {"min_discount", &d.minDiscount},   {"max_discount", &d.maxDiscount},
        {"min_bill_count", &d.minBillCount}, {"max_bill_count", &d.maxBillCount},
        {"min_recent_days", &d.minRecentDays}, {"max_recent_days", &d.maxRecentDays},
    };
    // An empty bound is left out of the query, while a typed "0" is sent as a real bound.
    for (const auto &[key, text] : bounds)
        if (!text->isEmpty())
            q.set(QLatin1String(key), *text);
    // Status 2 stands for no restriction, so it sends nothing; 0 and 1 are sent as they are.
    if (d.status < 2)
        q.set(QStringLiteral("status"), d.status);
    if (!d.levelList.isEmpty())
        q.set(QStringLiteral("level_list"), cust_list_model::joinedIds(d.levelList));
    if (!d.labelList.isEmpty())
        q.set(QStringLiteral("label_list"), cust_list_model::joinedIds(d.labelList));
    if (d.minDate)
        q.set(QStringLiteral("min_date"), TimeUtils::formatDate(d.minDate));
    if (d.maxDate)
        q.set(QStringLiteral("max_date"), TimeUtils::formatDate(d.maxDate));
    // Only month and day are sent, so the year of the picked date has no effect: 1990-03-05 goes
    // out as 03-05.
    if (d.minBirthday)
        q.set(QStringLiteral("min_birthday"), timeToStr(d.minBirthday, QStringLiteral("MM-dd")));
    if (d.maxBirthday)
        q.set(QStringLiteral("max_birthday"), timeToStr(d.maxBirthday, QStringLiteral("MM-dd")));
    return q;
}

QCoro::Task<QList<CustomerData>> CustListModel::loadCustomerList(int page, int pageSize, QString searchStr) {
    // Stored before the request starts, so params describes this load even if it fails.
    params = buildParams(page, pageSize, searchStr);
    QList<CustomerData> result;
    // The callback writes into result by reference; that holds because the coroutine stays
    // suspended in the co_await below, with result alive in its frame.
    RequestArgs<CustomerEntity> args{
        .url = QStringLiteral("base/customer/list"),
        .getParam = params,
        .onSuccess =
            [&result](std::optional<CustomerEntity> reply, int) {
                // A reply without data leaves the list empty, so a caller can't tell it from a
                // page with no customers.
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<CustomerEntity>(std::move(args));
    co_return result;
}

QCoro::Task<bool> CustListModel::deleteCust(QList<int> ids) { co_return co_await TpModel::deleteTp(std::move(ids)); }
