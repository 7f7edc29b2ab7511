/*
 * Sends the requests for attribute types, packages and values, each from a coroutine that waits
 * for the reply and returns what it brought. Callbacks that fill a result write into the waiting
 * coroutine's locals by reference, so they must run before the co_await on requestNetwork ends.
 * Firm::attrTypeList changes only once a type has been deleted or saved successfully; loading
 * types and changing values leave it alone.
 */
#include "model/attr_model.h"

#include "entity/base/id_entity.h"
#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"

#include <algorithm>

namespace {

using Map = nlohmann::ordered_json;

const QString kAttrType = QStringLiteral("base/attr/type");
const QString kAttrList = QStringLiteral("base/attr/list");

// A call whose reply names one id; none after the toast, or when it names none.
QCoro::Task<std::optional<int>> savedId(Method method, QString url, Map body) {
    auto saving = requestId(method, std::move(url), std::move(body));
    co_return co_await saving;
}

} // namespace

QCoro::Task<QList<AttrTypeData>> AttrModel::loadAttrType(int page, int pageSize, std::optional<int> typeId) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
    if (typeId)
        query.set(QStringLiteral("type_id"), *typeId);
    QList<AttrTypeData> types;
    RequestArgs<AttrTypeEntity> args{
        .url = kAttrType,
        .getParam = std::move(query),
        .onSuccess = [&types](std::optional<AttrTypeEntity> reply, int) {
            // A reply without data leaves the list empty, so the caller sees the same result as
            // for a page with no rows.
            if (reply && reply->data)
                types = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<AttrTypeEntity>(std::move(args));
    co_return types;
}

QCoro::Task<int> AttrModel::deleteAttrType(int id, bool force) {
    Map body = Map::object();
    body["id"] = id;
    // The key is sent only when true; an ordinary delete carries the id alone.
    if (force)
        body["force"] = true;
    // Stays 0 unless onErr runs with a code; onSuccess does not touch it.
    int result = 0;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = kAttrType,
        .postParam = std::move(body),
        .onSuccess = [id](std::optional<Map>, int) {
            Firm::attrTypeList.removeIf([id](const AttrTypeData &t) { return t.id == id; });
        },
        .onErr = [&result](std::optional<int> code, std::optional<QString>) { result = code.value_or(0); },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

QCoro::Task<QList<AttrPackageData>> AttrModel::getAttrPackage() {
    QList<AttrPackageData> packages;
    RequestArgs<AttrPackageEntity> args{
        .url = QStringLiteral("base/attr/package"),
        .onSuccess = [&packages](std::optional<AttrPackageEntity> reply, int) {
            if (reply && reply->data)
                packages = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<AttrPackageEntity>(std::move(args));
    co_return packages;
}

QCoro::Task<QList<AttrData>> AttrModel::getAttrList(AttrListArgs a) {
    QueryParams query{{QStringLiteral("page"), a.page}, {QStringLiteral("page_size"), a.pageSize}};
    if (a.typeId)
        query.set(QStringLiteral("type_id"), *a.typeId);
    // The ids 3 and 7 are sent as "3,7". A list that is present but empty still sets id_list,
    // whereas an absent one leaves the parameter out.
    if (a.idList) {
        QStringList ids;
        for (int id : *a.idList)
            ids.append(QString::number(id));
        query.set(QStringLiteral("id_list"), ids.join(QLatin1Char(',')));
    }
    QList<AttrData> values;
    RequestArgs<AttrEntity> args{
        .url = kAttrList,
        .getParam = std::move(query),
        .onSuccess = [&values](std::optional<AttrEntity> reply, int) {
            if (reply && reply->data)
                values = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<AttrEntity>(std::move(args));
    co_return values;
}

QCoro::Task<std::optional<int>> AttrModel::updateAttrType(bool multi, std::optional<int> typeId, QString name) {
    Map body = Map::object();
    // A new type sends type_id as JSON null, so the key is present either way.
    body["type_id"] = typeId ? Map(*typeId) : Map();
    body["type_name"] = name.toStdString();
    body["multi"] = multi;
    auto saving = savedId(Method::POST, kAttrType, std::move(body));
    const std::optional<int> id = co_await saving;
    if (!id)
        co_return id;
    // Searched only after the await, since iterators taken earlier would not survive a change to
    // the list in the meantime. The id compared is the one the reply names, because the argument
    // is empty for a new type.
    auto it = std::find_if(Firm::attrTypeList.begin(), Firm::attrTypeList.end(),
                           [&id](const AttrTypeData &t) { return t.id == *id; });
    // Covers a new type and also a renamed one that the list does not hold yet.
    if (it == Firm::attrTypeList.end()) {
        AttrTypeData type;
        type.id = *id;
        type.name = name;
        type.multi = multi;
        Firm::attrTypeList.append(std::move(type));
    } else {
        it->name = name;
        it->multi = multi;
    }
    co_return id;
}

QCoro::Task<std::optional<int>> AttrModel::saveAttr(QString name, int typeId, std::optional<int> id) {
    Map body = Map::object();
    body["id"] = id ? Map(*id) : Map();
    body["name"] = name.toStdString();
    body["type_id"] = typeId;
    // The id decides twice: in the body it is a number or null, and here it picks PUT for an
    // existing value or POST for a new one.
    auto saving = savedId(id ? Method::PUT : Method::POST, kAttrList, std::move(body));
    co_return co_await saving;
}

QCoro::Task<> AttrModel::topAttr(int id, int typeId) {
    // Without callbacks the caller learns only that the request has ended, not whether it was
    // accepted.
    RequestArgs<> args{.method = Method::POST, .url = QStringLiteral("base/attr/top"),
                       .postParam = Map{{"id", id}, {"type_id", typeId}}};
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
}

QCoro::Task<bool> AttrModel::deleteAttr(int id) {
    // Turns true only in onSuccess, so a failure of whatever kind reads as false.
    bool accepted = false;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = kAttrList,
        .postParam = Map{{"id", id}},
        .onSuccess = [&accepted](std::optional<Map>, int) { accepted = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return accepted;
}
