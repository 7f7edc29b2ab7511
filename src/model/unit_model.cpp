/*
 * Lists, saves and deletes units at one address, told apart by the HTTP method, and appends a
 * single spec at another. Replies arrive in callbacks that fill a local variable, which the
 * coroutine returns once the awaited request has ended. If the callback never runs, that local
 * keeps its empty value and becomes the result.
 */
#include "model/unit_model.h"

#include "entity/base/id_entity.h"
#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/toast.h"

namespace {

using Map = nlohmann::ordered_json;

const QString kUnitList = QStringLiteral("base/unit/list");

// Shared by the save and the append as their error handler; a refusal without a message shows an
// empty text.
void toastRefusal(std::optional<int>, std::optional<QString> msg) { Toast::show(msg.value_or(QString())); }

} // namespace

QString UnitModel::typeName(std::optional<int> unitType) {
    // A missing type becomes -1, which matches no case and so gives the empty text, like an
    // unknown number.
    switch (unitType.value_or(-1)) {
    case 0: return QStringLiteral("基本单位");
    case 1: return QStringLiteral("主副单位");
    case 2: return QStringLiteral("多规格");
    case 3: return QStringLiteral("多包装");
    default: return {};
    }
}

QCoro::Task<QList<UnitData>> UnitModel::loadList(int page, LoadUnitArgs args) {
    QueryParams query{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), args.pageSize}};
    if (args.unitId)
        query.set(QStringLiteral("id"), *args.unitId);
    if (args.q)
        query.set(QStringLiteral("q"), *args.q);
    QList<UnitData> units;
    // The callback holds a reference to the local list, so the request has to be awaited before
    // this coroutine returns.
    RequestArgs<UnitEntity> request{
        .url = kUnitList,
        .getParam = std::move(query),
        .onSuccess = [&units](std::optional<UnitEntity> reply, int) {
            // Both the reply and its list are optional; without either, the result stays empty.
            if (reply && reply->data)
                units = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<UnitEntity>(std::move(request));
    co_return units;
}

QCoro::Task<> UnitModel::deleteUnit(int id) {
    // The pair in braces becomes a JSON object, so unit 7 is sent as {"id": 7}.
    RequestArgs<> request{.method = Method::DELETE, .url = kUnitList, .postParam = Map{{"id", id}}};
    co_await DioUtils::instance().requestNetwork<>(std::move(request));
}

QCoro::Task<std::optional<UnitData>> UnitModel::saveUnit(InfoAction action, std::optional<int> baseUnitId,
                                                         QString name, nlohmann::ordered_json specList, int unitType) {
    // Checked before the body is built, so an empty name costs no request. Only a truly empty text
    // is caught; a name of spaces passes.
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("必须输入单位名称"));
        co_return std::nullopt;
    }
    Map body = Map::object();
    body["base_unit_name"] = name.toStdString();
    // Without an id the key is still sent, as null.
    body["base_unit_id"] = baseUnitId ? Map(*baseUnitId) : Map();
    body["unit_type"] = unitType;
    body["spec_list"] = std::move(specList);
    std::optional<UnitData> saved;
    // Only ADD creates with POST; any other action updates with PUT.
    RequestArgs<UnitEntity> request{
        .method = action == InfoAction::ADD ? Method::POST : Method::PUT,
        .url = kUnitList,
        .postParam = std::move(body),
        .onSuccess = [&saved](std::optional<UnitEntity> reply, int) {
            Toast::show(QStringLiteral(" 单位保存成功！"));
            if (reply && reply->data && !reply->data->isEmpty())
                saved = reply->data->first();
        },
        .onErr = toastRefusal,
    };
    co_await DioUtils::instance().requestNetwork<UnitEntity>(std::move(request));
    co_return saved;
}

QCoro::Task<std::optional<int>> UnitModel::appendSpec(int unitId, QString name, double rate) {
    Map body = Map::object();
    body["spec_name"] = name.toStdString();
    body["spec_rate"] = rate; // a real: 10 travels as 10.0
    body["unit_id"] = unitId;
    auto appending = requestId(Method::POST, QStringLiteral("base/unit/append_spec"), std::move(body), std::nullopt,
                               toastRefusal);
    co_return co_await appending;
}
