#pragma once

#include "network/dio_utils.h"

// A GET whose reply becomes the envelope E; none after the client's error toast.
template <class E>
QCoro::Task<std::optional<E>> requestEntity(QString url, QueryParams params = QueryParams()) {
    FetchArgs args{.url = std::move(url), .getParam = std::move(params)};
    auto reply = co_await DioUtils::instance().fetch<E>(std::move(args));
    co_return std::move(reply.data);
}
