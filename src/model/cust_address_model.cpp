#include "model/cust_address_model.h"

#include "network/dio_utils.h"
#include "util/toast.h"

QCoro::Task<QList<CustomerAddressData>> CustAddressModel::loadAddressList(std::optional<int> tpId) {
    QList<CustomerAddressData> result;
    QueryParams query;
    if (tpId)
        query.set(QStringLiteral("tp_id"), *tpId);
    RequestArgs<CustomerAddressEntity> args{
        .url = QStringLiteral("base/customer/address"),
        .getParam = std::move(query),
        .onSuccess =
            [&](std::optional<CustomerAddressEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
    };
    co_await DioUtils::instance().requestNetwork<CustomerAddressEntity>(std::move(args));
    co_return result;
}

QCoro::Task<std::optional<int>> CustAddressModel::postAddress(CustomerAddressData address) {
    std::optional<int> result;
    nlohmann::ordered_json body;
    body["address"] = address.toJson();
    RequestArgs<> args{
        .method = Method::POST,
        .url = QStringLiteral("base/customer/address"),
        .postParam = std::move(body),
        .onSuccess =
            [&](std::optional<nlohmann::ordered_json> reply, int) {
                if (!reply || !reply->is_object())
                    return;
                const auto data = reply->find("data");
                if (data == reply->end() || !data->is_object())
                    return;
                const auto id = data->find("address_id");
                if (id != data->end() && id->is_number_integer())
                    result = id->get<int>();
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

QCoro::Task<bool> CustAddressModel::delAddress(int addressId) {
    bool result = false;
    nlohmann::ordered_json body;
    body["address_id"] = addressId;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = QStringLiteral("base/customer/address"),
        .postParam = std::move(body),
        .onSuccess = [&](std::optional<nlohmann::ordered_json>, int) { result = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

QCoro::Task<std::optional<AnalysisAddressData>> CustAddressModel::analysisAddress(QString text) {
    std::optional<AnalysisAddressData> result;
    RequestArgs<AnalysisAddressEntity> args{
        .url = QStringLiteral("base/cloud/address"),
        .getParam = QueryParams{{QStringLiteral("address"), text}},
        .onSuccess =
            [&](std::optional<AnalysisAddressEntity> reply, int) {
                if (reply && reply->data)
                    result = *reply->data;
            },
        .onErr = [](std::optional<int>, std::optional<QString> msg) { Toast::show(msg.value_or(QString())); },
    };
    co_await DioUtils::instance().requestNetwork<AnalysisAddressEntity>(std::move(args));
    co_return result;
}
