#pragma once

#include "network/dio_utils.h"

// A GET whose reply becomes the envelope E; none after the client's error toast.
template <class E>
QCoro::Task<std::optional<E>> requestEntity(QString url, QueryParams params = QueryParams()) {
    // Started before it is awaited: g++ 12 mishandles temporaries inside co_await.
    auto task = DioUtils::instance().requestData<E>(url, {}, std::move(params));
    co_return co_await task;
}
