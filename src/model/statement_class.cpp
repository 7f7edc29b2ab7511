/*
 * Holds one partner's statement: the period, the sort choice, the bills loaded so far and the
 * summary figures. loadBillList stores the requested settings, builds the query from them and
 * appends page after page, while the paging object decides whether a load may start, whether a
 * reply still counts and whether a queued refresh must follow. The export first waits for a
 * running load, then completes the list through the same method before writing the workbook. Since
 * the object may be destroyed during a wait, the coroutines check a QPointer before touching
 * members again.
 */
#include "model/statement_class.h"

#include "model/statement_model.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/ui_service.h"
#include "util/wechat_share.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace statement_class {
namespace {

const QString kGoodsNotice = QStringLiteral("正在加载单据明细...");

// These keys order single bills; the other sort options group them by a period.
bool isSortingKey(const QString &key) {
    return key == QLatin1String("date") || key == QLatin1String("total") || key == QLatin1String("debt");
}

} // namespace
} // namespace statement_class

StatementClass::StatementClass(int id, std::optional<QString> partnerName, QObject *parent)
    : QObject(parent), endDate(Clock::now()), tpId(id), name(partnerName.value_or(QString())) {
    paging.pageSize = kPageSize;
    // One start for the whole device: the last one chosen on any statement.
    const std::optional<QDateTime> stored = readTime(SpUtil::getString(QString::fromLatin1(kStartKey)));
    // With no stored start, the period opens 365 days back: 365 × 24 × 3600 = 31536000 seconds.
    startTime = stored ? *stored : Clock::now().addSecs(-31536000);
}

// setSortType takes a position in this list, so reordering the entries changes what an index
// means. The key is what reaches the query and groupTitle.
const QList<StatementSortOption> &StatementClass::sortOptions() {
    static const QList<StatementSortOption> kOptions{
        {QStringLiteral("排序-日期"), QStringLiteral("按单据业务日期排序"), QStringLiteral("date")},
        {QStringLiteral("排序-金额"), QStringLiteral("按单据交易总额排序"), QStringLiteral("total")},
        {QStringLiteral("排序-欠款"), QStringLiteral("按单据应收总额-已收金额排序"), QStringLiteral("debt")},
        {QStringLiteral("分期-日"), QStringLiteral("按单据业务日期分组统计"), QStringLiteral("day")},
        {QStringLiteral("分期-周"), QStringLiteral("按单据业务周分组统计"), QStringLiteral("week")},
        {QStringLiteral("分期-月"), QStringLiteral("按单据业务月分组统计"), QStringLiteral("month")},
        {QStringLiteral("分期-季"), QStringLiteral("按单据业务季分组统计"), QStringLiteral("quarter")},
        {QStringLiteral("分期-年"), QStringLiteral("按单据业务年分组统计"), QStringLiteral("year")},
    };
    return kOptions;
}

void StatementClass::setSortType(int index) {
    if (index < 0 || index >= sortOptions().size())
        return;
    // Picking the current option again flips the direction; another option starts descending.
    // Going from index 0 to 1 gives descending, and 1 once more gives ascending. Nothing is
    // reloaded here: the next load reads the new order.
    ascending = index == sortIndex ? !ascending : false;
    sortIndex = index;
    sortKey = sortOptions()[index].key;
}

QueryParams StatementClass::queryParams() const {
    using namespace statement_class;
    QueryParams query;
    query.set(QStringLiteral("page"), paging.page);
    query.set(QStringLiteral("page_size"), paging.pageSize);
    if (hasGoods)
        query.set(QStringLiteral("has_goods"), true);
    query.set(QStringLiteral("start_date"), timeToStr(startTime));
    query.set(QStringLiteral("end_date"), timeToStr(endDate));
    query.set(QStringLiteral("tp_id"), tpId);
    if (!sortKey.isEmpty()) {
        const QString order = ascending ? QStringLiteral("asc") : QStringLiteral("desc");
        if (isSortingKey(sortKey)) {
            // The direction is the parameter's name and the key its value: sorting by total
            // upwards gives asc=total with group_key=none.
            query.set(order, sortKey);
            query.set(QStringLiteral("group_key"), QStringLiteral("none"));
        } else {
            // A period groups the bills, and the direction applies to the date: "month" downwards
            // gives desc=date with group_key=month.
            query.set(order, QStringLiteral("date"));
            query.set(QStringLiteral("group_key"), sortKey);
        }
    }
    if (!q.isEmpty())
        query.set(QStringLiteral("q"), q);
    return query;
}

// Builds a group's heading from the bill's date and the group number. For "week", a date in 2024
// and the number 19 give "2024年第19周". An unreadable date leaves just the number and its unit, and
// a key that does not group gives an empty title.
QString StatementClass::groupTitle(const QString &key, const std::optional<QString> &date,
                                   const std::optional<QString> &groupKey) {
    const QString number = groupKey.value_or(QString());
    const std::optional<QDateTime> day = readTime(date);
    const auto prefix = [&day](const QString &pattern) { return day ? day->date().toString(pattern) : QString(); };
    if (key == QLatin1String("day"))
        return prefix(QStringLiteral("yyyy年MM月")) + number + QStringLiteral("日");
    if (key == QLatin1String("week"))
        return prefix(QStringLiteral("yyyy年第")) + number + QStringLiteral("周");
    if (key == QLatin1String("month"))
        return prefix(QStringLiteral("yyyy年")) + number + QStringLiteral("月");
    if (key == QLatin1String("quarter"))
        return prefix(QStringLiteral("yyyy年第")) + number + QStringLiteral("季");
    if (key == QLatin1String("year"))
        return number + QStringLiteral("年");
    return QString();
}

void StatementClass::takeSummary(const StatementDetailData &data) {
    prevDebt = data.prevDebt;
    currTotal = data.currTotal;
    currMoney = data.currMoney;
    // A missing debt counts as 0; the rounding follows the firm's number of decimals for totals.
    currDebt = roundTo(data.currDebt.value_or(0.0), Firm::config->decimalTotal.get());
}

QCoro::Task<bool> StatementClass::loadBillList(StatementLoadArgs args) {
    using namespace statement_class;
    // What was asked for holds from now on, also for a refresh queued behind a running load.
    if (args.hasGoods)
        hasGoods = *args.hasGoods;
    if (args.startDate)
        startTime = *args.startDate;
    if (args.endDate)
        endDate = *args.endDate;
    if (args.q)
        q = *args.q;
    // Taken from this call's arguments, not from the stored hasGoods, so later pages load without
    // the notice.
    bool notice = args.hasGoods.value_or(false);
    // A call that may not start returns false at once. If it left a refresh queued, its wish for a
    // notice is kept for the running load, whose loop carries out that refresh.
    if (!paging.start(args.refresh)) {
        if (paging.refreshQueued())
            noticeQueued_ = noticeQueued_ || notice;
        co_return false;
    }
    QPointer<StatementClass> self(this);
    bool refresh = args.refresh;
    bool taken = false;
    do {
        if (refresh) {
            // A refresh empties the list before the request, so a failed one leaves it empty
            // instead of showing old bills.
            billList.clear();
            ++resets;
            Q_EMIT started();
            // A slot connected to started() may have deleted this object.
            if (!self)
                co_return false;
        }
        // Remembered before the wait, so that the reply can be matched to the state of paging it
        // was asked for.
        const int stamp = paging.stamp();
        if (notice)
            UiService::showLoading(kGoodsNotice);
        FetchArgs fetch{.url = QStringLiteral("report/statement/detail"), .getParam = queryParams(),
                        .limitTimeOut = false};
        auto fetching = DioUtils::instance().fetch<StatementDetailEntity>(std::move(fetch));
        const auto reply = co_await fetching;
        // Closed before the check of self, so the notice goes away even when the object is gone.
        if (notice)
            UiService::closeLoading(); // only this load's notice: a failure's toast stays
        if (!self)
            co_return false;
        const std::optional<StatementDetailData> data = reply.payload();
        // An outdated reply is dropped: it changes neither the list, the summary nor lastFailed.
        const bool current = paging.current(stamp);
        taken = current && reply.ok() && data;
        if (current)
            lastFailed = !taken;
        if (taken) {
            takeSummary(*data);
            QList<StatementDetailDataBillList> bills = data->billList.value_or(QList<StatementDetailDataBillList>());
            // The server's group number is replaced by the finished heading, made with the sort
            // key in force now.
            for (StatementDetailDataBillList &b : bills)
                b.groupKey = groupTitle(sortKey, b.date, b.groupKey);
            billList << bills;
            paging.took(int(bills.size()));
        }
        // Another round happens only for a queued refresh, so it starts from an empty list and
        // takes over the queued notice, clearing the flag.
        refresh = true;
        notice = std::exchange(noticeQueued_, false);
    } while (paging.finish());
    // Emitted once after the last round; exportExcel waits for it. Only the local result is read
    // afterwards.
    Q_EMIT changed();
    co_return taken;
}

QCoro::Task<> StatementClass::exportExcel() {
    QPointer<StatementClass> self(this);
    // Write what the period holds, not what a running load has brought so far.
    while (self && paging.loading) {
        auto ended = qCoro(this, &StatementClass::changed);
        co_await ended;
    }
    if (!self)
        co_return;
    if (!paging.noMore) {
        // Changing the page size shifts the page borders, so the list is loaded again from the
        // first page rather than continued. A list that is already complete skips all this.
        paging.pageSize = kExportPageSize;
        StatementLoadArgs first{.refresh = true};
        auto loadingFirst = loadBillList(std::move(first));
        bool whole = co_await loadingFirst;
        // Each further call appends one page until paging reports the end; the first failure stops
        // the loop.
        while (self && whole && !paging.noMore) {
            auto loadingNext = loadBillList();
            whole = co_await loadingNext;
        }
        if (!self)
            co_return;
        // Later reloads go back to pages of 20.
        paging.pageSize = kPageSize;
        // A refused page: its toast says why, and half a statement is no statement.
        if (!whole || !paging.noMore)
            co_return;
    }
    // Name and rows are built before the wait, from the complete list.
    auto exporting = ExcelModel::exportExcelFile(workbookName(), workbookRows());
    co_await exporting;
}

ExcelModel::Rows StatementClass::workbookRows() const {
    // The bills are passed by pointer, so billList must stay unchanged while the rows are built.
    return StatementModel::sheetRows({.name = name,
                                      .start = startTime,
                                      .end = endDate,
                                      .tradeLabel = dueLabel,
                                      .payLabel = payLabel,
                                      .prevDebt = prevDebt,
                                      .currTotal = currTotal,
                                      .currMoney = currMoney,
                                      .currDebt = currDebt,
                                      .bills = &billList,
                                      .hasGoods = hasGoods,
                                      .notes = true});
}

QString StatementClass::workbookName() const { return StatementModel::workbookName(name, startTime, endDate); }

void StatementClass::shareWechat() {
    // The statementId in the card is the partner's id, not that of a single bill or period.
    WeChatShare::shareMiniProgram(WeChatShare::firmCard(QStringLiteral("statementId=%1").arg(tpId),
                                                        Firm::data.firmName + QStringLiteral("向你分享对账单"),
                                                        QStringLiteral("assets/images/share/statement_share.png")));
}
