#pragma once

#include "entity/base/id_entity.h"
#include "network/dio_utils.h"
#include "util/toast.h"

// A GET whose reply becomes the envelope E; none after the client's error toast.
template <class E>
QCoro::Task<std::optional<E>> requestEntity(QString url, QueryParams params = QueryParams()) {
    FetchArgs args{.url = std::move(url), .getParam = std::move(params)};
    auto reply = co_await DioUtils::instance().fetch<E>(std::move(args));
    co_return std::move(reply.data);
}

// A master-data save: the reply's envelope E on success (its list may be empty),
// none after a refusal or failure, whose message is an ordinary toast.
template <class E>
QCoro::Task<std::optional<E>> postEntity(QString url, nlohmann::ordered_json body) {
    FetchArgs args{.method = Method::POST, .url = std::move(url), .postParam = std::move(body), .toastFailure = false};
    auto reply = co_await DioUtils::instance().fetch<E>(std::move(args));
    if (!reply.ok()) {
        if (reply.failure)
            Toast::show(reply.failure->msg.value_or(QString()));
        co_return std::nullopt;
    }
    co_return reply.data.value_or(E());
}

// A call whose reply names one id in its data (an IdEntity): that id; none after
// a failure (the client's toast, or `onErr`) or when the reply names none.
inline QCoro::Task<std::optional<int>> requestId(Method method, QString url,
                                                 std::optional<nlohmann::ordered_json> body = std::nullopt,
                                                 std::optional<QueryParams> query = std::nullopt,
                                                 DioUtils::OnErr onErr = {}) {
    std::optional<int> id;
    RequestArgs<IdEntity> args{
        .method = method,
        .url = std::move(url),
        .postParam = std::move(body),
        .getParam = std::move(query),
        .onSuccess =
            [&id](std::optional<IdEntity> reply, int) {
                if (reply && reply->data)
                    id = reply->data->id;
            },
        .onErr = std::move(onErr),
    };
    co_await DioUtils::instance().requestNetwork<IdEntity>(std::move(args));
    co_return id;
}
