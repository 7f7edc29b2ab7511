#include "network/dio_utils.h"

#include "network/intercept.h"
#include "network/net_failures.h"
#include "util/app_config.h"
#include "util/toast.h"

#include <QDebug>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <mutex>
#include <utility>

namespace {
int g_pending = 0;
int g_limitMs = 30000;

void diagnose(const QString &line) { qWarning().noquote() << line; }

// Replies from these sizes on take longer than a frame to decode (about 150
// MB/s into records, 40 MB/s into a tree; halved for slower machines), so the
// GUI thread does not decode them.
constexpr qsizetype kOffThreadRecordBytes = qsizetype(1) << 20;
constexpr qsizetype kOffThreadTreeBytes = qsizetype(256) << 10;
std::optional<qsizetype> g_offThreadBytes; // tests

bool decodesOffThread(qsizetype bytes, ReplyForm form) {
    if (g_offThreadBytes)
        return bytes >= *g_offThreadBytes;
    return bytes >= (form != ReplyForm::tree ? kOffThreadRecordBytes : kOffThreadTreeBytes);
}

// One thread decodes the big replies, one after another: its parser stays
// warm from one reply to the next, and it ends (and gives the parser's
// memory back) after half a minute without work.
QThreadPool &replyThread() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // lives to the end of the process, like DioUtils
        p->setObjectName(QStringLiteral("kelvo-replies"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The tests' hold on off-thread decodes.
struct DecodeHold {
    std::mutex lock;
    std::condition_variable released;
    bool held = false;
    int waiting = 0;
};
DecodeHold &decodeHold() {
    static DecodeHold hold;
    return hold;
}

// Runs `work` on the reply thread and resumes the awaiting coroutine on its
// own thread through a queued call.
struct OnReplyThread {
    std::function<void()> work;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        // lives in the awaiting thread; the reply thread only posts to it
        auto *back = new QObject;
        replyThread().start([work = std::move(work), awaiting, back] {
            {
                DecodeHold &h = decodeHold();
                std::unique_lock<std::mutex> lock(h.lock);
                ++h.waiting;
                h.released.wait(lock, [&] { return !h.held; });
                --h.waiting;
            }
            work();
            QMetaObject::invokeMethod(
                back,
                [awaiting, back] {
                    delete back;
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};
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
void DioUtils::setOffThreadBytesForTest(std::optional<qsizetype> bytes) { g_offThreadBytes = bytes; }

void DioUtils::holdDecodesForTest(bool hold) {
    DecodeHold &h = decodeHold();
    {
        std::lock_guard<std::mutex> lock(h.lock);
        h.held = hold;
    }
    h.released.notify_all();
}

int DioUtils::heldDecodesForTest() {
    DecodeHold &h = decodeHold();
    std::lock_guard<std::mutex> lock(h.lock);
    return h.held ? h.waiting : 0;
}

QCoro::Task<> DioUtils::decodeOffThread_(Outcome &o, std::function<void()> convert) {
    Outcome *at = &o;
    OnReplyThread hop;
    hop.work = [at, convert = std::move(convert)] {
        Outcome &r = *at;
        try {
            const QByteArray body = std::exchange(r.body, QByteArray());
            r.reply = DecodedReply::decodeAs(body, r.form);
            convert();
            // the records are made: let go of the parsed reply here, so that this
            // thread's parser is free (warm) for the next reply while the caller
            // has yet to resume
            r.reply.document.reset();
            r.reply.listSlices.clear();
        } catch (...) {
            r.reply = DecodedReply();
            r.reply.failure = QStringLiteral("the reply could not be decoded");
        }
    };
    co_await hop;
    o.deferred = false;
    o.convertedOffThread = true;
    if (o.reply.failure)
        diagnose(QStringLiteral("%1: %2").arg(o.where, *o.reply.failure));
}
void DioUtils::setLimitTimeOutForTest(int ms) { g_limitMs = ms; }
int DioUtils::limitTimeOutMs() { return g_limitMs; }

QCoro::Task<DioUtils::Outcome> DioUtils::request_(Method method, QString url, std::optional<Map> postParam,
                                                  std::optional<QueryParams> getParam, bool limitTimeOut,
                                                  ReplyForm form) {
    // The shared options govern this call and every later one until the next call sets them.
    const std::optional<int> timeOut = limitTimeOut ? std::optional<int>(g_limitMs) : std::nullopt;
    dio_.options().connectTimeout = timeOut;
    dio_.options().receiveTimeout = timeOut;
    RequestOptions request = dio_.compose(method, url);
    if (getParam)
        request.queryParameters = std::move(*getParam);
    request.data = std::move(postParam);
    co_return co_await send_(std::move(request), form);
}

QCoro::Task<DioUtils::Outcome> DioUtils::postFile_(FormData formData, QString url, QueryParams params,
                                                   ReplyForm form) {
    dio_.options().connectTimeout.reset();
    dio_.options().receiveTimeout.reset();
    RequestOptions request = dio_.compose(Method::POST, url);
    request.queryParameters = std::move(params);
    request.formData = std::make_shared<const FormData>(std::move(formData));
    co_return co_await send_(std::move(request), form);
}

QCoro::Task<DioUtils::Outcome> DioUtils::send_(RequestOptions request, ReplyForm form) {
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
        if (decodesOffThread(result->body.size(), form)) {
            o.body = std::move(result->body);
            o.form = form;
            o.deferred = true;
            o.where = where;
            co_return o;
        }
        o.reply = DecodedReply::decodeAs(result->body, form);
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
