#pragma once

#include "network/http_client.h"

#include <QString>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Request step: signs the query ("timestamp", "sign") and adds the bearer token.
class AuthInterceptor {
public:
    AuthInterceptor() = delete;

    static void onRequest(RequestOptions &options);
    // Puts "timestamp" into the query and returns the signature of the query
    // and of a JSON map body (no body, or a body that is no map, adds nothing).
    static QString getSign(QueryParams &queryParameters, const nlohmann::ordered_json *data);
    // The token of the signed-in login record, else the preference "accessToken".
    static QString accessToken();
};

// Reply step: on HTTP 401 gets a new access token once and repeats the request.
class TokenInterceptor {
public:
    using SessionEnded = std::function<void(const QString &)>;

    TokenInterceptor();
    ~TokenInterceptor();

    // The reply to hand on, or nothing when the session has ended: then the
    // call ends without a reply (and without calling back).
    QCoro::Task<std::optional<HttpResult>> onResponse(RequestOptions &request, HttpResult result);
    // A new access token from "sys/token/refresh", or nothing. Never fails.
    QCoro::Task<std::optional<QString>> getNewToken();

    HttpClient &refreshClient() { return refreshClient_; }
    void setSessionEndedHandler(SessionEnded handler) { sessionEnded_ = std::move(handler); }

    static const QString &sessionEndedMessage();

private:
    struct Flight;
    struct FlightAwaiter;
    QCoro::Task<> fly_(std::shared_ptr<Flight> flight);

    HttpClient refreshClient_;
    std::shared_ptr<Flight> flight_;       // the refresh in flight, shared by every 401 meanwhile
    std::optional<QString> endedToken_;   // the access token whose refresh failed
    SessionEnded sessionEnded_;
};
