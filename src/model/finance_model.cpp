/*
 * Fetches the finance and cash reports and, for the total query alone, keeps the result in the
 * instance. getFinanceTotal stores the filter, sends it and hands a current reply to fill, which
 * sorts the subjects into groups and derives the sums before changed is emitted. The generation
 * counter and the saved filter of the shown figures keep the two in step when replies overlap or
 * fail. The ledger, cash and trend calls touch no instance state: they build a query from their
 * arguments and return one page, list or record.
 */
#include "model/finance_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/num_util.h"
#include "util/pub_function.h"

#include <QPointer>

namespace finance_model {
namespace {

// Both types must be named at the call, since neither can be deduced from the arguments. A failed
// call and a reply without payload both end as an empty list, so the caller cannot tell them
// apart.
template <class Entity, class Row>
QCoro::Task<QList<Row>> fetchRows(QString url, QueryParams query) {
    FetchArgs args{.url = std::move(url), .getParam = std::move(query)};
    auto fetching = DioUtils::instance().fetch<Entity>(std::move(args));
    const auto reply = co_await fetching;
    if (!reply.ok())
        co_return QList<Row>();
    co_return reply.payload().value_or(QList<Row>());
}

// Two decimals are used while no firm settings are loaded.
int totalDecimals() { return Firm::config ? Firm::config->decimalTotal.get() : 2; }

} // namespace
} // namespace finance_model

using namespace finance_model;

FinanceModel::FinanceModel(QObject *parent) : QObject(parent) {}

// Replaces all four groups and their figures, so nothing of an earlier reply stays. The code's
// prefix decides: "6001" is income, "6401" expense, "1002" an asset, "2202" a liability. A subject
// with no code or another prefix goes into no list and no total.
void FinanceModel::fill(QList<FinanceTotalData> subjects) {
    incomeList.clear();
    expenseList.clear();
    assetList.clear();
    liabilityList.clear();
    double income = 0, expense = 0, assets = 0, liabilities = 0;
    for (FinanceTotalData &s : subjects) {
        // A missing amount becomes 0 in the stored row too, so the sums below can dereference it.
        if (!s.total)
            s.total = 0.0;
        const QString code = s.subjectCode.value_or(QString());
        // In each branch the amount is added before the row is moved away; afterwards s no longer
        // holds a value to rely on.
        if (code.startsWith(QLatin1String("60"))) {
            income += *s.total;
            incomeList.append(std::move(s));
        } else if (code.startsWith(QLatin1String("64"))) {
            expense += *s.total;
            expenseList.append(std::move(s));
        } else if (code.startsWith(u'1')) {
            assets += *s.total;
            assetList.append(std::move(s));
        } else if (code.startsWith(u'2')) {
            liabilities += *s.total;
            liabilityList.append(std::move(s));
        }
    }
    // Sums are rounded once, after adding: at two decimals 1.004 + 1.004 gives 2.01, where
    // rounding each amount first would give 2.00. Profit and equity are then taken from the
    // rounded totals, so they agree with the totals stored beside them.
    const int n = totalDecimals();
    incomeTotal = roundTo(income, n);
    expenseTotal = roundTo(expense, n);
    assetTotal = roundTo(assets, n);
    liabilityTotal = roundTo(liabilities, n);
    profit = NumUtil::subtract(incomeTotal, expenseTotal);
    equity = NumUtil::subtract(assetTotal, liabilityTotal);
}

QCoro::Task<FinanceModel::Outcome> FinanceModel::getFinanceTotal(TotalArgs args) {
    // An omitted argument keeps the stored value, so a caller can change the shop alone and stay
    // in the same period.
    if (args.startTime)
        startTime = args.startTime;
    if (args.endTime)
        endTime = args.endTime;
    if (args.shopId)
        shopId = *args.shopId;
    QueryParams query{{QStringLiteral("type"), type}};
    // Shop 0 stands for no shop filter and is left out of the query.
    if (shopId != 0)
        query.set(QStringLiteral("shop_id"), shopId);
    if (startTime)
        query.set(QStringLiteral("start_time"), *startTime);
    if (endTime)
        query.set(QStringLiteral("end_time"), *endTime);
    // Each query takes the next number. If query 2 starts while query 1 is waiting, generation_ is
    // 2 and the reply to 1 no longer matches.
    const quint64 generation = ++generation_;
    QPointer<FinanceModel> self(this);
    FetchArgs fetch{.url = QStringLiteral("report/finance/total"), .getParam = std::move(query)};
    auto fetching = DioUtils::instance().fetch<FinanceTotalEntity>(std::move(fetch));
    const auto reply = co_await fetching;
    // The model may be gone after the wait, so self is tested before generation_ is read. A
    // superseded query leaves the stored filter alone, because the newer query has already written
    // its own there.
    if (!self || generation != generation_)
        co_return Outcome::superseded;
    if (!reply.ok()) {
        shopId = shownShopId_;
        startTime = shownStart_;
        endTime = shownEnd_;
        co_return Outcome::failed;
    }
    // Set before changed is emitted, so a slot reading the model finds filter and figures
    // together, and a later failure has this filter to go back to.
    shownShopId_ = shopId;
    shownStart_ = startTime;
    shownEnd_ = endTime;
    fill(reply.payload().value_or(QList<FinanceTotalData>()));
    emit changed();
    co_return Outcome::shown;
}

QCoro::Task<QList<FinanceDetailData>> FinanceModel::getFinanceDetail(DetailArgs args) {
    auto loading = getFinanceDetailPage(std::move(args));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<FinanceDetailData>> FinanceModel::getFinanceDetailPage(DetailArgs args) {
    QueryParams query{{QStringLiteral("page"), args.page},
                      {QStringLiteral("page_size"), args.pageSize},
                      {QStringLiteral("subject_code"), args.subjectCode}};
    // Times go out as given here, while the cash calls pass theirs through dayStart and dayEnd.
    if (args.startTime)
        query.set(QStringLiteral("start_time"), *args.startTime);
    if (args.endTime)
        query.set(QStringLiteral("end_time"), *args.endTime);
    if (args.shopId && *args.shopId != 0)
        query.set(QStringLiteral("shop_id"), *args.shopId);
    co_return co_await fetchReportPage<FinanceDetailEntity>(QStringLiteral("report/finance/detail"), std::move(query));
}

QCoro::Task<QList<CashListData>> FinanceModel::getCashList(CashListArgs args) {
    auto loading = getCashListPage(std::move(args));
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<CashListData>> FinanceModel::getCashListPage(CashListArgs args) {
    QueryParams query{{QStringLiteral("page"), args.page}, {QStringLiteral("page_size"), args.pageSize}};
    // A missing date sends no bound at all, unlike getCashAccount, which sends both bounds in
    // every case.
    if (args.startTime)
        query.set(QStringLiteral("start_time"), TimeUtils::dayStart(args.startTime));
    if (args.endTime)
        query.set(QStringLiteral("end_time"), TimeUtils::dayEnd(args.endTime));
    if (args.grpShop)
        query.set(QStringLiteral("grp_shop"), true);
    if (args.grpSub)
        query.set(QStringLiteral("grp_sub"), true);
    if (args.grpDate)
        query.set(QStringLiteral("grp_date"), true);
    co_return co_await fetchReportPage<CashListEntity>(QStringLiteral("report/cash/list"), std::move(query));
}

QCoro::Task<QList<CashAccountData>> FinanceModel::getCashAccount(std::optional<QDateTime> start,
                                                                 std::optional<QDateTime> end, int shopId) {
    QueryParams query{{QStringLiteral("start_time"), TimeUtils::dayStart(start)},
                      {QStringLiteral("end_time"), TimeUtils::dayEnd(end)}};
    if (shopId != 0)
        query.set(QStringLiteral("shop_id"), shopId);
    co_return co_await fetchRows<CashAccountEntity, CashAccountData>(QStringLiteral("report/cash/account"),
                                                                     std::move(query));
}

QCoro::Task<std::optional<CashTotalData>> FinanceModel::getCashTotal(QDateTime start, QDateTime end) {
    QueryParams query{{QStringLiteral("start_time"), TimeUtils::dayStart(start)},
                      {QStringLiteral("end_time"), TimeUtils::dayEnd(end)},
                      {QStringLiteral("shop_id"), std::nullopt}};
    FetchArgs args{.url = QStringLiteral("report/cash/total"), .getParam = std::move(query)};
    auto fetching = DioUtils::instance().fetch<CashTotalEntity>(std::move(args));
    const auto reply = co_await fetching;
    // A failed call gives none, while a successful reply without payload gives a default record,
    // so the caller can tell the two apart.
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(CashTotalData());
}

// Keeps the rows and drops the sums; getSaleTrendPage returns both from the same request.
QCoro::Task<QList<SaleTrendData>> FinanceModel::getSaleTrend(QString dateType, int page, int pageSize) {
    auto loading = getSaleTrendPage(std::move(dateType), page, pageSize);
    co_return (co_await loading).rows;
}

QCoro::Task<ReportPage<SaleTrendData>> FinanceModel::getSaleTrendPage(QString dateType, int page, int pageSize) {
    QueryParams query{{QStringLiteral("date_type"), dateType},
                      {QStringLiteral("page"), page},
                      {QStringLiteral("page_size"), pageSize}};
    auto loading = fetchReportPage<SaleTrendEntity>(QStringLiteral("home/block/sale_trend"), std::move(query));
    co_return co_await loading;
}
