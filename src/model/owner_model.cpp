/*
 * Talks to the service about staff records and their performance figures and hands back plain
 * values. Each call fills a FetchArgs, awaits one fetch and reduces the reply to its payload or to
 * whether it succeeded. Listing, both saves and deletion share one address and differ in method
 * and body. Performance rows are also filled up before a caller sees them.
 */
#include "model/owner_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/toast.h"

namespace owner_model {
namespace {

using Map = nlohmann::ordered_json;

const QString kOwnerList = QStringLiteral("base/owner/list");

// A default-made json is null, so an absent id keeps its key in the body: 7 gives 7, none gives
// null.
Map orNull(const std::optional<int> &v) { return v ? Map(*v) : Map(); }

// A figure the service left out counts 0, a missing name is empty: the screens read
// every member of a row, and an unset one throws.
PerformanceData whole(PerformanceData r) {
    // Pointers let the loop write into r itself, which is a copy, so the reply's row stays as it
    // came. A figure already set keeps its value.
    for (Req<double> *figure : {&r.backTotal, &r.profit, &r.returnMoney, &r.saleQty, &r.saleTotal})
        if (!figure->isSet())
            *figure = 0.0;
    if (!r.saleBillCount.isSet())
        r.saleBillCount = 0;
    if (!r.name.isSet())
        r.name = QString();
    return r;
}

// Milliseconds are part of the text: a midnight reads like "2024-03-05 00:00:00.000".
QString timeText(const QDateTime &t) { return timeToStr(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

} // namespace
} // namespace owner_model

QCoro::Task<QList<OwnerData>> OwnerModel::loadList() {
    FetchArgs call{.url = owner_model::kOwnerList};
    const auto reply = co_await DioUtils::instance().fetch<OwnerEntity>(std::move(call));
    // A failed call and an empty list look the same to the caller.
    co_return reply.payload().value_or(QList<OwnerData>());
}

QCoro::Task<QList<UserData>> OwnerModel::loadUserList() {
    FetchArgs call{.url = QStringLiteral("base/owner/user_list")};
    const auto reply = co_await DioUtils::instance().fetch<UserEntity>(std::move(call));
    co_return reply.payload().value_or(QList<UserData>());
}

// The parameters are taken by value because the coroutine outlives the call expression; references
// could dangle once it suspends.
QCoro::Task<std::optional<OwnerData>> OwnerModel::saveOwnerInfo(QString name, SaveOwnerArgs args) {
    using owner_model::Map;
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("业务员名称不能为空!"));
        co_return std::nullopt;
    }
    Map body = Map::object();
    body["id"] = nullptr;
    body["name"] = name.toStdString();
    body["tel"] = args.tel.toStdString();
    // The new salesman joins the default owner's shop; without a default owner, or when that one
    // has no shop, null is sent.
    body["shop_id"] = owner_model::orNull(Firm::defaultOwner ? Firm::defaultOwner->shopId : std::nullopt);
    // The status goes as the number 1 or 0, unlike the flags in userBody, which go as JSON
    // booleans.
    body["status"] = args.status ? 1 : 0;
    FetchArgs call{.method = Method::POST, .url = owner_model::kOwnerList, .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<OwnerEntity>(std::move(call));
    const auto list = reply.payload();
    // A reply without rows counts as not saved, and first() needs a list that is not empty.
    if (!list || list->isEmpty())
        co_return std::nullopt;
    co_return list->first();
}

// Makes no call and reads no shared state, so the same arguments give the same body. Unset ids
// become null rather than dropping their keys.
nlohmann::ordered_json OwnerModel::userBody(const SaveUserArgs &a) {
    using owner_model::Map;
    using owner_model::orNull;
    Map body = Map::object();
    body["id"] = orNull(a.id);
    body["shop_id"] = orNull(a.shopId);
    body["name"] = a.name.toStdString();
    body["code"] = a.code.toStdString();
    body["tel"] = a.tel.toStdString();
    body["admin"] = a.admin;
    body["login"] = a.login;
    body["view_cost_price"] = a.viewCostPrice;
    body["modify_sale_price"] = a.modifySalePrice;
    body["modify_bill"] = a.modifyBill;
    body["view_other_bill"] = a.viewOtherBill;
    // The lists travel as single texts, just as the arguments hold them, not as JSON arrays.
    body["module_list"] = a.moduleList.toStdString();
    body["block_list"] = a.blockList.toStdString();
    body["attr_list"] = a.attrList.toStdString();
    body["tp_label_list"] = a.tpLabelList.toStdString();
    body["whse_list"] = a.whseList.toStdString();
    body["shop_list"] = a.shopList.toStdString();
    body["user_id"] = orNull(a.userId);
    return body;
}

QCoro::Task<bool> OwnerModel::saveUserInfo(SaveUserArgs args) {
    FetchArgs call{.method = Method::POST, .url = owner_model::kOwnerList, .postParam = userBody(args)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}

QCoro::Task<bool> OwnerModel::deleteData(int id) {
    // The inner braces form a key and value pair, so id 5 gives {"id": 5}; with one pair of braces
    // it would be the array ["id", 5].
    FetchArgs call{.method = Method::DELETE, .url = owner_model::kOwnerList, .postParam = owner_model::Map{{"id", id}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}

QCoro::Task<QList<PerformanceData>> OwnerModel::performanceList(std::optional<QDateTime> start,
                                                                std::optional<QDateTime> end, QString desc,
                                                                bool ascending) {
    QueryParams query;
    // A bound that is not given leaves its key out of the query.
    if (start)
        query.set(QStringLiteral("start_time"), owner_model::timeText(TimeUtils::dayStart(*start)));
    if (end)
        query.set(QStringLiteral("end_time"), owner_model::timeText(TimeUtils::dayEnd(*end)));
    // The direction is the key and the figure the value: `desc` "profit" with `ascending` true
    // sends asc=profit.
    query.set(ascending ? QStringLiteral("asc") : QStringLiteral("desc"), desc);
    FetchArgs call{.url = QStringLiteral("report/performance/list"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<PerformanceEntity>(std::move(call));
    QList<PerformanceData> rows;
    // value_or yields a list of its own, which the loop keeps alive until it ends; the rows keep
    // the reply's order.
    for (const PerformanceData &r : reply.payload().value_or(QList<PerformanceData>()))
        rows << owner_model::whole(r);
    co_return rows;
}
