/*
 * Reads trading partners, their open bills and account totals, and deletes partners. The reads
 * await a fetch and unwrap its payload, falling back to an empty list or no value. The customer
 * search works on the raw JSON instead, and deletion learns its outcome through a success
 * callback. Nothing is kept between calls.
 */
#include "model/tp_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"

namespace {

// The standard text form of a date-time in a query.
QString queryTime(const QDateTime &time) { return timeToStr(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

} // namespace

// Asks the list address for page 1 with a single row, filtered by id, and takes the first row of
// the reply.
QCoro::Task<std::optional<TpData>> TpModel::loadTp(int id) {
    FetchArgs args{
        .url = QStringLiteral("base/tp/list"),
        .getParam = QueryParams{{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 1}, {QStringLiteral("id"), id}},
    };
    const auto reply = co_await DioUtils::instance().fetch<TpEntity>(std::move(args));
    const auto list = reply.payload();
    if (list && !list->isEmpty())
        co_return list->first();
    co_return std::nullopt;
}

QCoro::Task<QList<TpData>> TpModel::loadPageList(int page, int pageSize, QString searchStr, QList<int> typeList) {
    // The kinds travel as one comma-separated text: {0, 1} becomes "0,1".
    QStringList kinds;
    for (int kind : typeList)
        kinds << QString::number(kind);
    // No kinds: the key goes without a value.
    const QueryValue types = kinds.isEmpty() ? QueryValue(std::nullopt) : QueryValue(kinds.join(u','));
    FetchArgs args{
        .url = QStringLiteral("base/tp/list"),
        .getParam = QueryParams{{QStringLiteral("page"), page},
                                {QStringLiteral("page_size"), pageSize},
                                {QStringLiteral("q"), searchStr},
                                {QStringLiteral("type_list"), types}},
    };
    const auto reply = co_await DioUtils::instance().fetch<TpEntity>(std::move(args));
    co_return reply.payload().value_or(QList<TpData>());
}

QCoro::Task<QList<TpAcntBillData>> TpModel::loadAccountBill(int tpId, int cashOrPay, std::optional<QDateTime> endTime,
                                                            std::optional<QDateTime> startTime) {
    // Each time bound is added only when given, so the period can be open at either end or at
    // both.
    QueryParams query{{QStringLiteral("tp_id"), tpId}, {QStringLiteral("cash_or_pay"), cashOrPay}};
    if (startTime)
        query.set(QStringLiteral("start_time"), queryTime(*startTime));
    if (endTime)
        query.set(QStringLiteral("end_time"), queryTime(*endTime));
    FetchArgs args{.url = QStringLiteral("report/account/bill"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<TpAcntBillEntity>(std::move(args));
    co_return reply.payload().value_or(QList<TpAcntBillData>());
}

QCoro::Task<std::optional<AcntTotalData>> TpModel::loadAccountTotal(int tpId) {
    FetchArgs args{.url = QStringLiteral("report/account/total"), .getParam = QueryParams{{QStringLiteral("tp_id"), tpId}}};
    const auto reply = co_await DioUtils::instance().fetch<AcntTotalEntity>(std::move(args));
    co_return reply.payload();
}

QCoro::Task<std::optional<nlohmann::ordered_json>> TpModel::searchBindTp(QString tel) {
    // Drops the answered flag, so a caller here can't tell a failed call from no match; findBindTp
    // keeps that difference.
    BindSearch found = co_await findBindTp(std::move(tel));
    co_return std::move(found.tp);
}

QCoro::Task<TpModel::BindSearch> TpModel::findBindTp(QString tel) {
    FetchArgs args{.url = QStringLiteral("mina/apply/search"), .getParam = QueryParams{{QStringLiteral("tel"), tel}}};
    const auto fetched = co_await DioUtils::instance().fetch<>(std::move(args));
    // The flag is set before the body is looked at, so a reply that went through but holds no
    // customer returns answered true with no tp.
    BindSearch out{.answered = fetched.ok()};
    const auto &reply = fetched.data;
    // The body has to be an object before "data" is looked up in it.
    if (!reply || !reply->is_object())
        co_return out;
    const auto it = reply->find("data");
    // Only a customer record counts; a list or a bare value is no match.
    if (it != reply->end() && it->is_object())
        out.tp = *it;
    co_return out;
}

QCoro::Task<bool> TpModel::deleteTp(QList<int> ids) {
    // An empty list sends no request and counts as not deleted.
    if (ids.isEmpty())
        co_return false;
    // Stays false unless the success callback runs, which covers every kind of failure. The
    // callback writes through a reference into this coroutine's frame, so the request must be
    // awaited here before the result is read.
    bool result = false;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int id : ids)
        list.push_back(id);
    // The ids go in the body of the DELETE request: 4 and 9 are sent as {"id_list": [4, 9]}.
    nlohmann::ordered_json body;
    body["id_list"] = list;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = QStringLiteral("base/tp/list"),
        .postParam = std::move(body),
        .onSuccess = [&result](std::optional<nlohmann::ordered_json>, int) { result = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}
