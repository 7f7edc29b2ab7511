/*
 * Signs outgoing requests, attaches the bearer token, and answers an HTTP 401 with a token refresh
 * followed by one repetition of the call. AuthInterceptor works on the request it is given, while
 * TokenInterceptor remembers the refresh in progress and the token whose refresh failed. Calls
 * that meet a 401 during a refresh wait on the same Flight; fly_ fills it in, then resumes them. A
 * failed refresh leaves the waiting calls without a reply.
 */
#include "network/intercept.h"

#include "json/compact_json.h"
#include "network/dio_utils.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/sp_util.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {
const QByteArray kAuthorization = QByteArrayLiteral("Authorization");
const QByteArray kBearer = QByteArrayLiteral("Bearer ");
} // namespace

// Each query item and top-level body member becomes its key followed by its value; the sorted
// pieces are joined without separators and the salt goes last. With b=2, a=1 and timestamp
// 1700000000000 the MD5 input is "a1b2timestamp1700000000000" plus the salt.
QString AuthInterceptor::getSign(QueryParams &queryParameters, const nlohmann::ordered_json *data) {
    queryParameters.set(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    QStringList texts;
    for (const auto &item : queryParameters.items())
        texts.append(item.key + item.value.value_or(QString()));
    if (data && data->is_object()) {
        for (const auto &[k, v] : data->items()) {
            // an absent value is signed as the empty text
            const std::string json = v.is_null() ? std::string("\"\"") : kelvo::compactJson(v);
            texts.append(QString::fromStdString(k) + QString::fromStdString(json));
        }
    }
    std::sort(texts.begin(), texts.end()); // UTF-16 code units, a prefix first
    const QString signed_ = texts.join(QString()) + AppConfig::current().signSalt;
    return generateMd5(signed_).toUpper();
}

QString AuthInterceptor::accessToken() {
    if (Firm::data.token && Firm::data.token->token && !Firm::data.token->token->isEmpty())
        return *Firm::data.token->token;
    return SpUtil::getString(QStringLiteral("accessToken")).value_or(QString());
}

void AuthInterceptor::onRequest(RequestOptions &options) {
    const QString sign = getSign(options.queryParameters, options.data ? &*options.data : nullptr);
    options.queryParameters.set(QStringLiteral("sign"), sign);
    const QString token = accessToken();
    if (!token.isEmpty())
        options.setHeader(kAuthorization, kBearer + token.toUtf8());
}

// One refresh and the calls that wait for it.
struct TokenInterceptor::Flight {
    bool done = false;
    std::optional<QString> token;
    std::vector<std::coroutine_handle<>> waiters;
};

// Not an aggregate: GCC 12 destroys aggregate temporaries of a co_await expression twice.
struct TokenInterceptor::FlightAwaiter {
    explicit FlightAwaiter(std::shared_ptr<Flight> f) : flight(std::move(f)) {}
    std::shared_ptr<Flight> flight;
    bool await_ready() const noexcept { return flight->done; }
    // The handle is kept until fly_ resumes it; with a flight already done await_ready returns
    // true and the caller goes straight on.
    void await_suspend(std::coroutine_handle<> h) { flight->waiters.push_back(h); }
    std::optional<QString> await_resume() const { return flight->token; }
};

const QString &TokenInterceptor::sessionEndedMessage() {
    static const QString text = QStringLiteral("为保证你的数据安全，请重新登录系统");
    return text;
}

TokenInterceptor::TokenInterceptor() = default;
TokenInterceptor::~TokenInterceptor() = default;

QCoro::Task<std::optional<QString>> TokenInterceptor::getNewToken() {
    try {
        nlohmann::ordered_json body;
        body["token"] = SpUtil::getString(QStringLiteral("accessToken")).value_or(QString()).toStdString();
        body["refresh_token"] = SpUtil::getString(QStringLiteral("refreshToken")).value_or(QString()).toStdString();
        // compose copies the options, so the shared ones must be in place before it. The request
        // bypasses onRequest and onResponse, so a 401 here counts as a failed refresh and cannot
        // start another.
        refreshClient_.setSharedOptions(DioUtils::instance().getDio().sharedOptions());
        RequestOptions request = refreshClient_.compose(Method::POST, QStringLiteral("sys/token/refresh"));
        request.data = std::move(body);
        const HttpResult result = co_await refreshClient_.fetch(std::move(request));
        if (!result.isReply() || result.status != 200)
            co_return std::nullopt;
        const auto reply = nlohmann::ordered_json::parse(result.body.constData(),
                                                         result.body.constData() + result.body.size(), nullptr, false);
        if (!reply.is_object() || !reply.contains("token") || !reply["token"].is_string())
            co_return std::nullopt;
        const QString token = QString::fromStdString(reply["token"].get<std::string>());
        if (token.isEmpty())
            co_return std::nullopt; // no usable token
        co_return token;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> TokenInterceptor::fly_(std::shared_ptr<Flight> flight) {
    std::optional<QString> token;
    try {
        // Read before the wait: the login may change during the refresh, and endedToken_ must name
        // the token that was current when it began.
        const QString failedToken = AuthInterceptor::accessToken();
        token = co_await getNewToken();
        if (token) {
            if (Firm::data.token)
                Firm::data.token->token = *token; // the refresh token stays as it is
            SpUtil::putString(QStringLiteral("accessToken"), *token);
            endedToken_.reset();
        } else {
            endedToken_ = failedToken;
        }
    } catch (const std::exception &) {
        token.reset();
    }
    // The outcome is stored and flight_ cleared before the handler and the waiters run, so a 401
    // they cause is judged afresh instead of joining this flight.
    flight->token = token;
    flight->done = true;
    if (flight_ == flight)
        flight_.reset();
    if (!token && sessionEnded_) {
        // An exception from the handler stops here; otherwise the waiters below would never be
        // resumed.
        try {
            sessionEnded_(sessionEndedMessage());
        } catch (const std::exception &e) {
            qWarning().noquote() << "session-ended handler failed:" << e.what();
        }
    }
    // Release every waiting call; without a token each of them ends silently.
    const auto waiters = std::exchange(flight->waiters, {});
    for (auto h : waiters)
        h.resume();
}

// request is changed in place and used after suspensions, so the caller must keep it alive until
// the task ends.
QCoro::Task<std::optional<HttpResult>> TokenInterceptor::onResponse(RequestOptions &request, HttpResult result) {
    if (!result.isReply() || result.status != 401)
        co_return result;

    const QString current = AuthInterceptor::accessToken();
    // The session already ended for this token: one message, one return to login.
    if (!flight_ && endedToken_ && *endedToken_ == current)
        co_return std::nullopt;

    std::optional<QString> token;
    const QByteArray sent = request.header(kAuthorization);
    const QString sentToken = sent.startsWith(kBearer) ? QString::fromUtf8(sent.mid(kBearer.size())) : QString();
    // Two calls leave with token A and the first one's 401 brings token B; the second one's late
    // 401 finds B current but A sent, so it repeats with B and needs no refresh.
    if (!flight_ && !current.isEmpty() && current != sentToken) {
        token = current; // refreshed while this call was out
    } else {
        std::shared_ptr<Flight> flight = flight_;
        if (!flight) {
            // flight_ is set before fly_ starts, since fly_ runs at once up to its first
            // suspension; the local pointer keeps the Flight alive after fly_ clears flight_.
            flight = flight_ = std::make_shared<Flight>();
            fly_(flight); // runs on by itself and releases the waiters at its end
        }
        token = co_await FlightAwaiter{flight};
    }
    if (!token)
        co_return std::nullopt;

    request.setHeader(kAuthorization, kBearer + token->toUtf8());
    // The repetition keeps its first "timestamp" and "sign"; a second 401 is handed on.
    co_return co_await refreshClient_.fetch(request);
}
