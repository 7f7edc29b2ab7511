/*
 * Fetches the blocks of the home tab and runs its search, one static coroutine per request and no
 * state kept between calls. Each builds its arguments, awaits the shared client and gives none
 * when the reply is not ok. What a good reply without data gives differs: several methods put an
 * empty record or list in its place, so callers can tell it from a failure, while others pass the
 * missing payload on as none. The search reads the firm's settings as well and returns raw JSON
 * instead of a typed entity.
 */
#include "model/home_model.h"

#include "network/dio_utils.h"
#include "util/firm.h"

QCoro::Task<std::optional<DesktopTotalData>> HomeModel::desktopTotal() {
    FetchArgs args{.url = QStringLiteral("home/block/desktop_total")};
    const auto reply = co_await DioUtils::instance().fetch<DesktopTotalEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // A reply without data becomes a default record, which leaves none to mean failure alone.
    co_return reply.payload().value_or(DesktopTotalData());
}

QCoro::Task<std::optional<BlockSaleData>> HomeModel::blockSale() {
    FetchArgs args{.url = QStringLiteral("home/block/sale")};
    const auto reply = co_await DioUtils::instance().fetch<BlockSaleEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // The payload is passed on without a default, so a caller cannot tell a failed call from a
    // reply without data.
    co_return reply.payload();
}

QCoro::Task<std::optional<QList<SaleTrendData>>> HomeModel::saleTrend(QString dateType, int pageSize) {
    // The page is fixed at 1, so pageSize sets how far back the trend reaches: ("day", 30) asks
    // for 30 daily rows and ("month", 12) for 12 monthly ones.
    FetchArgs args{.url = QStringLiteral("home/block/sale_trend"),
                   .getParam = QueryParams{{QStringLiteral("date_type"), dateType}, {QStringLiteral("page"), 1},
                                           {QStringLiteral("page_size"), pageSize}}};
    const auto reply = co_await DioUtils::instance().fetch<SaleTrendEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<SaleTrendData>());
}

QCoro::Task<std::optional<QList<GoodsRankData>>> HomeModel::goodsRank(QString rankType) {
    // The rank type goes out unchecked and no page keys are sent, so the number of rows is up to
    // the service.
    FetchArgs args{.url = QStringLiteral("home/block/goods_rank"),
                   .getParam = QueryParams{{QStringLiteral("rank_type"), rankType}}};
    const auto reply = co_await DioUtils::instance().fetch<GoodsRankEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<GoodsRankData>());
}

QCoro::Task<std::optional<MyPerformanceData>> HomeModel::myPerformance(QDateTime begin, QDateTime end,
                                                                       QString dateType) {
    // This request names its bounds "begin_date" and "end_date", unlike the "start_time" and
    // "end_time" of the other period requests here. The keys are not interchangeable when copying
    // a call.
    FetchArgs args{.url = QStringLiteral("home/block/my_performance"),
                   .getParam = QueryParams{{QStringLiteral("begin_date"), begin},
                                           {QStringLiteral("end_date"), end},
                                           {QStringLiteral("date_type"), dateType}}};
    const auto reply = co_await DioUtils::instance().fetch<MyPerformanceEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(MyPerformanceData());
}

QCoro::Task<std::optional<QList<StockRatioData>>> HomeModel::stockRatio() {
    FetchArgs args{.url = QStringLiteral("home/block/stock_ratio")};
    const auto reply = co_await DioUtils::instance().fetch<StockRatioEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // The ratios arrive as one list without paging; an empty list is a good reply with nothing to
    // show.
    co_return reply.payload().value_or(QList<StockRatioData>());
}

QCoro::Task<std::optional<QList<CustDebtData>>> HomeModel::customerDebt() {
    FetchArgs args{.url = QStringLiteral("home/block/customer_debt")};
    const auto reply = co_await DioUtils::instance().fetch<CustDebtEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<CustDebtData>());
}

QCoro::Task<std::optional<QList<CustomerLostData>>> HomeModel::customerLost(QDateTime start, QDateTime end) {
    // The block shows a short extract, so page and size are fixed here and the caller has no way
    // to ask for further rows.
    FetchArgs args{.url = QStringLiteral("home/block/customer_lost"),
                   .getParam = QueryParams{{QStringLiteral("start_time"), start},
                                           {QStringLiteral("end_time"), end},
                                           {QStringLiteral("page"), 1},
                                           {QStringLiteral("page_size"), 5}}};
    const auto reply = co_await DioUtils::instance().fetch<CustomerLostEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<CustomerLostData>());
}

QCoro::Task<std::optional<QList<CustomerBirthdayData>>> HomeModel::customerBirthday() {
    // No dates are sent: which birthdays count as near is decided by the service.
    FetchArgs args{.url = QStringLiteral("home/block/customer_birthday"),
                   .getParam = QueryParams{{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 5}}};
    const auto reply = co_await DioUtils::instance().fetch<CustomerBirthdayEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<CustomerBirthdayData>());
}

QCoro::Task<std::optional<QList<PerformanceData>>> HomeModel::ownerSale(QDateTime start, QDateTime end) {
    // This block reads a report list instead of a home address. No sort key is sent, so the five
    // rows are the best sellers only as far as the service orders them that way.
    FetchArgs args{.url = QStringLiteral("report/performance/list"),
                   .getParam = QueryParams{{QStringLiteral("start_time"), start},
                                           {QStringLiteral("end_time"), end},
                                           {QStringLiteral("page"), 1},
                                           {QStringLiteral("page_size"), 5}}};
    const auto reply = co_await DioUtils::instance().fetch<PerformanceEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<PerformanceData>());
}

QCoro::Task<std::optional<GoodsStockWarnData>> HomeModel::goodsStockWarn() {
    FetchArgs args{.url = QStringLiteral("home/block/goods_stock_warn")};
    const auto reply = co_await DioUtils::instance().fetch<GoodsStockWarnEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // None is passed on as it is; a default record here would make a reply without data look like
    // a real stock result.
    co_return reply.payload();
}

QCoro::Task<std::optional<QList<GoodsExpWarnData>>> HomeModel::goodsExpWarn() {
    FetchArgs args{.url = QStringLiteral("home/block/goods_exp_warn")};
    const auto reply = co_await DioUtils::instance().fetch<GoodsExpWarnEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    // Unlike the other list methods here, this one does not turn a missing payload into an empty
    // list, so callers must handle none even after a good reply.
    co_return reply.payload();
}

QCoro::Task<std::optional<QList<MoneyAccountData>>> HomeModel::moneyAccount(QDateTime start, QDateTime end) {
    // Both times are always sent, and there are no page keys, so the accounts come in a single
    // reply.
    FetchArgs args{.url = QStringLiteral("home/block/money_account"),
                   .getParam = QueryParams{{QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end}}};
    const auto reply = co_await DioUtils::instance().fetch<MoneyAccountEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<MoneyAccountData>());
}

QCoro::Task<std::optional<nlohmann::ordered_json>> HomeModel::homeSearch(QString str) {
    // Trimming serves this test only: "   " returns before anything is sent, while " ab " is
    // searched with its blanks.
    if (str.trimmed().isEmpty())
        co_return std::nullopt;
    // The order of the tests matters: the config must exist before its field is touched, and the
    // field must be set before get() reads it. A missing config or an unset switch counts as off
    // and is sent as false.
    const bool sn = Firm::config && Firm::config->openSn.isSet() && Firm::config->openSn.get();
    const bool batch = Firm::config && Firm::config->openBatch.isSet() && Firm::config->openBatch.get();
    // The text as typed, blanks and all.
    FetchArgs args{.url = QStringLiteral("home/search/list"),
                   .getParam = QueryParams{{QStringLiteral("str"), str},
                                           {QStringLiteral("open_sn"), sn},
                                           {QStringLiteral("open_batch"), batch}}};
    // No entity type is given, because the hits are keyed by kind and go to the caller as ordered
    // JSON.
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    const nlohmann::ordered_json *data = replyData(reply);
    // Missing data, or data of another shape such as a list, becomes an empty object. The caller
    // can then walk the keys without checking the type, and none still means that nothing was
    // searched or the call failed.
    if (!data || !data->is_object())
        co_return nlohmann::ordered_json::object();
    // The JSON is copied into the result, so it does not depend on `reply`, which ends with this
    // coroutine.
    co_return *data;
}
