/*
 * Loads, edits and deletes customer labels and reads a customer's points total, with one request
 * per call. Each method starts from the value that stands for failure, lets the success callback
 * overwrite it, and returns it once the request has been awaited. A caller therefore sees an empty
 * list, none, false or 0 unless the callback found something to store.
 */
#include "model/cust_label_model.h"

#include "network/dio_utils.h"

QCoro::Task<QList<LabelGroupData>> CustLabelModel::loadLabelGroupList() {
    QList<LabelGroupData> result;
    // The callback writes through a reference to a local of this coroutine, so the request must be
    // awaited here before result is read or goes out of scope.
    RequestArgs<LabelGroupEntity> args{
        .url = QStringLiteral("base/customer/label_group"),
        .onSuccess =
            [&result](std::optional<LabelGroupEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<LabelGroupEntity>(std::move(args));
    co_return result;
}

QCoro::Task<QList<CustomerLabelData>> CustLabelModel::loadCustLabel(int tpId) {
    QList<CustomerLabelData> result;
    QueryParams query;
    query.set(QStringLiteral("tp_id"), tpId);
    RequestArgs<CustomerLabelEntity> args{
        .url = QStringLiteral("base/customer/label"),
        .getParam = std::move(query),
        .onSuccess =
            [&result](std::optional<CustomerLabelEntity> reply, int) {
                // A successful reply without data leaves the list empty, so it looks the same to
                // the caller as a customer without labels.
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<CustomerLabelEntity>(std::move(args));
    co_return result;
}

QCoro::Task<std::optional<IdEntity>> CustLabelModel::postLabel(QString name, QString typeName, std::optional<int> id) {
    std::optional<IdEntity> result;
    nlohmann::ordered_json body;
    // The key is always sent: a number names the label to change, and a null asks for a new one.
    body["id"] = id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json();
    body["name"] = name.toStdString();
    body["type_name"] = typeName.toStdString();
    // A success without a readable body yields a default IdEntity, so that none is left to mean
    // failure alone.
    RequestArgs<IdEntity> args{
        .method = Method::POST,
        .url = QStringLiteral("base/customer/label"),
        .postParam = std::move(body),
        .onSuccess = [&result](std::optional<IdEntity> reply, int) { result = reply ? reply : IdEntity{}; },
    };
    co_await DioUtils::instance().requestNetwork<IdEntity>(std::move(args));
    co_return result;
}

QCoro::Task<bool> CustLabelModel::deleteLabel(int id) {
    // Success is told by the callback having run; the content of the reply is not looked at.
    bool result = false;
    nlohmann::ordered_json body;
    body["id"] = id;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = QStringLiteral("base/customer/label"),
        .postParam = std::move(body),
        .onSuccess = [&result](std::optional<nlohmann::ordered_json>, int) { result = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

QCoro::Task<int> CustLabelModel::getPoints(int tpId) {
    int result = 0;
    QueryParams query;
    query.set(QStringLiteral("tp_id"), tpId);
    RequestArgs<> args{
        .url = QStringLiteral("mall/points/total"),
        .getParam = std::move(query),
        .onSuccess =
            [&result](std::optional<nlohmann::ordered_json> reply, int) {
                // The reply, its data and the total are each checked before use, and a miss at any
                // step leaves the result at 0.
                if (!reply || !reply->is_object())
                    return;
                const auto data = reply->find("data");
                if (data == reply->end() || !data->is_object())
                    return;
                const auto points = data->find("total_points");
                // Any JSON number is accepted and converted to int, so a total of 12.7 becomes 12.
                if (points != data->end() && points->is_number())
                    result = points->get<int>();
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}
