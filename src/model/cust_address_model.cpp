/*
 * Reads, saves, deletes and parses customer addresses through one HTTP request per call, with no
 * state kept between calls. Reading, saving and deleting share one endpoint and differ by HTTP
 * method, while parsing a free text has its own. The typed replies are unpacked by payload(); the
 * reply to a save is picked apart by hand for the one id it should hold.
 */
#include "model/cust_address_model.h"

#include "network/dio_utils.h"
#include "util/toast.h"

QCoro::Task<QList<CustomerAddressData>> CustAddressModel::loadAddressList(std::optional<int> tpId) {
    QueryParams query;
    // Without a customer the key is left out altogether, and the query goes out empty.
    if (tpId)
        query.set(QStringLiteral("tp_id"), *tpId);
    FetchArgs args{.url = QStringLiteral("base/customer/address"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<CustomerAddressEntity>(std::move(args));
    co_return reply.payload().value_or(QList<CustomerAddressData>());
}

QCoro::Task<std::optional<int>> CustAddressModel::postAddress(CustomerAddressData address) {
    nlohmann::ordered_json body;
    body["address"] = address.toJson();
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/customer/address"), .postParam = std::move(body)};
    const auto fetched = co_await DioUtils::instance().fetch<>(std::move(args));
    const auto &reply = fetched.data;
    // Each level of the JSON is checked before it is entered, since find() on something other than
    // an object gives no usable entry. A reply of {"data": {"address_id": 12}} gives 12.
    if (!reply || !reply->is_object())
        co_return std::nullopt;
    const auto data = reply->find("data");
    if (data == reply->end() || !data->is_object())
        co_return std::nullopt;
    const auto id = data->find("address_id");
    // Only a JSON integer is accepted; an id sent as the text "12" gives none, just as a failed
    // call does.
    if (id != data->end() && id->is_number_integer())
        co_return id->get<int>();
    co_return std::nullopt;
}

QCoro::Task<bool> CustAddressModel::delAddress(int addressId) {
    nlohmann::ordered_json body;
    body["address_id"] = addressId;
    // The id travels in the body of the DELETE, not in the query.
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("base/customer/address"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

QCoro::Task<std::optional<AnalysisAddressData>> CustAddressModel::analysisAddress(QString text) {
    FetchArgs args{.url = QStringLiteral("base/cloud/address"),
                   .getParam = QueryParams{{QStringLiteral("address"), text}},
                   .toastFailure = false};
    // The client's toast is off for this request, so the failure is reported here, and just once.
    const auto reply = co_await DioUtils::instance().fetch<AnalysisAddressEntity>(std::move(args));
    // Its own short toast rather than the client's.
    if (reply.failure)
        Toast::show(reply.failure->msg.value_or(QString()));
    co_return reply.payload();
}
