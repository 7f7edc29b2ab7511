#include "model/tp_model.h"

#include "network/dio_utils.h"

namespace {

// The standard text form of a date-time in a query.
QString queryTime(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

} // namespace

QCoro::Task<std::optional<TpData>> TpModel::loadTp(int id) {
    std::optional<TpData> result;
    RequestArgs<TpEntity> args{
        .url = QStringLiteral("base/tp/list"),
        .getParam = QueryParams{{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 1}, {QStringLiteral("id"), id}},
        .onSuccess =
            [&](std::optional<TpEntity> reply, int) {
                if (reply && reply->data && !reply->data->isEmpty())
                    result = reply->data->first();
            },
    };
    co_await DioUtils::instance().requestNetwork<TpEntity>(std::move(args));
    co_return result;
}

QCoro::Task<QList<TpData>> TpModel::loadPageList(int page, int pageSize, QString searchStr, QList<int> typeList) {
    QList<TpData> result;
    QStringList kinds;
    for (int kind : typeList)
        kinds << QString::number(kind);
    // No kinds: the key goes without a value.
    const QueryValue types = kinds.isEmpty() ? QueryValue(std::nullopt) : QueryValue(kinds.join(u','));
    RequestArgs<TpEntity> args{
        .url = QStringLiteral("base/tp/list"),
        .getParam = QueryParams{{QStringLiteral("page"), page},
                                {QStringLiteral("page_size"), pageSize},
                                {QStringLiteral("q"), searchStr},
                                {QStringLiteral("type_list"), types}},
        .onSuccess =
            [&](std::optional<TpEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<TpEntity>(std::move(args));
    co_return result;
}

QCoro::Task<QList<TpAcntBillData>> TpModel::loadAccountBill(int tpId, int cashOrPay, std::optional<QDateTime> endTime,
                                                            std::optional<QDateTime> startTime) {
    QList<TpAcntBillData> result;
    QueryParams query{{QStringLiteral("tp_id"), tpId}, {QStringLiteral("cash_or_pay"), cashOrPay}};
    if (startTime)
        query.set(QStringLiteral("start_time"), queryTime(*startTime));
    if (endTime)
        query.set(QStringLiteral("end_time"), queryTime(*endTime));
    RequestArgs<TpAcntBillEntity> args{
        .url = QStringLiteral("report/account/bill"),
        .getParam = std::move(query),
        .onSuccess =
            [&](std::optional<TpAcntBillEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<TpAcntBillEntity>(std::move(args));
    co_return result;
}

QCoro::Task<std::optional<AcntTotalData>> TpModel::loadAccountTotal(int tpId) {
    std::optional<AcntTotalData> result;
    RequestArgs<AcntTotalEntity> args{
        .url = QStringLiteral("report/account/total"),
        .getParam = QueryParams{{QStringLiteral("tp_id"), tpId}},
        .onSuccess =
            [&](std::optional<AcntTotalEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<AcntTotalEntity>(std::move(args));
    co_return result;
}

QCoro::Task<std::optional<nlohmann::ordered_json>> TpModel::searchBindTp(QString tel) {
    std::optional<nlohmann::ordered_json> result;
    RequestArgs<> args{
        .url = QStringLiteral("mina/apply/search"),
        .getParam = QueryParams{{QStringLiteral("tel"), tel}},
        .onSuccess =
            [&](std::optional<nlohmann::ordered_json> reply, int) {
                if (!reply || !reply->is_object())
                    return;
                const auto it = reply->find("data");
                // Only a customer record counts; a list or a bare value is no match.
                if (it != reply->end() && it->is_object())
                    result = *it;
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}
