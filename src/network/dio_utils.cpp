#include "network/dio_utils.h"

#include "network/intercept.h"
#include "network/net_failures.h"
#include "util/app_config.h"
#include "util/toast.h"

#include <QDebug>
#include <atomic>

namespace {
int g_pending = 0;
int g_limitMs = 30000;

void diagnose(const QString &line) { qWarning().noquote() << line; }
} // namespace

DioUtils::Pending::Pending() { ++g_pending; }
DioUtils::Pending::~Pending() { --g_pending; }

DioUtils &DioUtils::instance() {
    // Lives to the end of the process, past the application object.
    static DioUtils *singleton = new DioUtils();
    return *singleton;
}

DioUtils::DioUtils() : token_(std::make_unique<TokenInterceptor>()) {
    BaseOptions &o = dio_.options();
    o.baseUrl = AppConfig::current().apiHost + QStringLiteral("globle_zone/") + QStringLiteral("v1/");
    o.connectTimeout = g_limitMs;
    o.receiveTimeout = g_limitMs;
}

DioUtils::~DioUtils() = default;

void DioUtils::setSessionEndedHandler(std::function<void(const QString &)> handler) {
    instance().token_->setSessionEndedHandler(std::move(handler));
}

int DioUtils::pendingCalls() { return g_pending; }
void DioUtils::setLimitTimeOutForTest(int ms) { g_limitMs = ms; }
int DioUtils::limitTimeOutMs() { return g_limitMs; }

QCoro::Task<DioUtils::Outcome> DioUtils::request_(Method method, QString url, std::optional<Map> postParam,
                                                  std::optional<QueryParams> getParam, bool limitTimeOut,
                                                  bool forRecords) {
    // The shared options govern this call and every later one until the next call sets them.
    const std::optional<int> timeOut = limitTimeOut ? std::optional<int>(g_limitMs) : std::nullopt;
    dio_.options().connectTimeout = timeOut;
    dio_.options().receiveTimeout = timeOut;
    RequestOptions request = dio_.compose(method, url);
    if (getParam)
        request.queryParameters = std::move(*getParam);
    request.data = std::move(postParam);
    co_return co_await send_(std::move(request), forRecords);
}

QCoro::Task<DioUtils::Outcome> DioUtils::postFile_(FormData formData, QString url, QueryParams params,
                                                   bool forRecords) {
    dio_.options().connectTimeout.reset();
    dio_.options().receiveTimeout.reset();
    RequestOptions request = dio_.compose(Method::POST, url);
    request.queryParameters = std::move(params);
    request.formData = std::make_shared<const FormData>(std::move(formData));
    co_return co_await send_(std::move(request), forRecords);
}

QCoro::Task<DioUtils::Outcome> DioUtils::send_(RequestOptions request, bool forRecords) {
    Outcome o;
    const QString where = QString::fromLatin1(methodText(request.method)) + QLatin1Char(' ') + request.path;
    try {
        AuthInterceptor::onRequest(request);
        HttpResult first = co_await dio_.fetch(request);
        std::optional<HttpResult> result = co_await token_->onResponse(request, std::move(first));
        if (!result) {
            o.kind = Outcome::Kind::ended;
            co_return o;
        }
        if (result->error) {
            diagnose(QStringLiteral("DioError %1: %2").arg(where, result->error->message));
            o.kind = Outcome::Kind::failure;
            o.error = ExceptionHandle::handleException(*result->error);
            co_return o;
        }
        o.reply = forRecords ? DecodedReply::decodeForRecords(result->body) : DecodedReply::decode(result->body);
        if (o.reply.failure)
            diagnose(QStringLiteral("%1: %2").arg(where, *o.reply.failure));
    } catch (const std::exception &e) {
        o = failed_(where, e.what());
    }
    co_return o;
}

DioUtils::Outcome DioUtils::failed_(const QString &where, const char *what) {
    diagnose(QStringLiteral("DioError %1: %2").arg(where, QString::fromUtf8(what)));
    Outcome o;
    o.kind = Outcome::Kind::failure;
    o.error = *ExceptionHandle::errorMap().constFind(ExceptionHandle::unknown_error);
    return o;
}

void DioUtils::guard_(const QString &url, const std::function<void()> &callback) {
    try {
        callback();
        return;
    } catch (const std::exception &e) {
        diagnose(QStringLiteral("the callback of %1 failed: %2").arg(url, QString::fromUtf8(e.what())));
    } catch (...) {
        diagnose(QStringLiteral("the callback of %1 failed").arg(url));
    }
    const NetError &unknown = *ExceptionHandle::errorMap().constFind(ExceptionHandle::unknown_error);
    onError_(unknown.code, unknown.msg);
}

namespace dio_utils {
namespace {
std::atomic<quint64> &failuresShown() {
    static std::atomic<quint64> count{0};
    return count;
}
} // namespace
} // namespace dio_utils

quint64 NetFailures::shown() { return dio_utils::failuresShown(); }

void DioUtils::onError_(int code, const QString &msg) {
    ++dio_utils::failuresShown();
    Toast::show(msg, {.duration = 5000});
}

void DioUtils::showRefusal_(const std::optional<QString> &msg) {
    ++dio_utils::failuresShown();
    Toast::show(msg.value_or(QString()), {.duration = 5000});
}
