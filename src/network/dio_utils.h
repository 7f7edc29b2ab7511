#pragma once

#include "network/base_entity.h"
#include "network/error_handle.h"
#include "network/form_data.h"
#include "network/http_client.h"
#include "network/query_params.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

class ReplyList;
class TokenInterceptor;

// One call of the API. T is what the reply becomes: an untyped map (the whole
// reply object) or a record class, as a rule a reply envelope.
template <class T = nlohmann::ordered_json>
struct RequestArgs {
    Method method = Method::GET;
    QString url; // relative to the base URL, e.g. "other/help/list"
    std::optional<nlohmann::ordered_json> postParam;
    std::optional<QueryParams> getParam;
    bool limitTimeOut = true; // false: no time-outs (long operations)
    std::function<void(std::optional<T> data, int code)> onSuccess;
    std::function<void(std::optional<int> code, std::optional<QString> msg)> onErr;
};

struct UploadArgs {
    QueryParams params;
};

// One call of the API awaited for its value.
struct FetchArgs {
    Method method = Method::GET;
    QString url;
    std::optional<nlohmann::ordered_json> postParam;
    std::optional<QueryParams> getParam;
    bool limitTimeOut = true;
    // true: a refusal or transport failure is shown as the client's toast (as a
    // call without onErr); false: the caller reports it.
    bool toastFailure = true;
};

// Why a call gave no data: the service's refusal or the transport's failure.
struct NetFailure {
    std::optional<int> code;
    std::optional<QString> msg;
};

// What an awaited call gave: the reply's data, or the failure. Neither when
// the session ended meanwhile or the reply could not be read (both reported).
template <class T>
struct Fetched {
    std::optional<T> data; // on success: what the reply became (may be absent)
    int code = 0;          // on success: the reply's code
    std::optional<NetFailure> failure;
    bool answered = false; // the service answered with success

    bool ok() const { return answered; }
    // The failure's message; empty without one.
    QString failureText() const { return failure ? failure->msg.value_or(QString()) : QString(); }
    // The payload of a reply envelope (its `data`), when there is one.
    auto payload() const {
        using P = std::remove_cvref_t<decltype(*data->data)>;
        return data && data->data ? std::optional<P>(*data->data) : std::optional<P>();
    }
};

// The "data" member of an untyped reply, when it has one that is not null.
inline const nlohmann::ordered_json *replyData(const Fetched<nlohmann::ordered_json> &r) {
    if (!r.data || !r.data->is_object())
        return nullptr;
    const auto it = r.data->find("data");
    return it == r.data->end() || it->is_null() ? nullptr : &*it;
}

// The one road to the service.
class DioUtils {
public:
    using Map = nlohmann::ordered_json;
    using OnErr = std::function<void(std::optional<int> code, std::optional<QString> msg)>;
    template <class T>
    using OnSuccess = std::function<void(std::optional<T> data, int code)>;
    template <class T>
    using OnUpload = std::function<void(std::optional<T> data, std::optional<QString> msg, std::optional<int> code)>;

    static DioUtils &instance();
    HttpClient &getDio() { return dio_; }

    // The normal road: the reply's data or the failure, as a value. After a
    // failed token refresh it gives neither.
    template <class T = Map>
    QCoro::Task<Fetched<T>> fetch(FetchArgs args);
    // Completes after the callback that the reply selected has returned. After
    // a failed token refresh it completes without calling back.
    template <class T = Map>
    // g++ 12 destroys a braced temporary inside a co_await expression twice
    // (heap corruption): never write co_await requestNetwork<T>({...}). Build the
    // arguments as a named variable and pass std::move(args), or start the task
    // first: auto t = requestNetwork<T>({...}); co_await t;
    QCoro::Task<> requestNetwork(RequestArgs<T> args);
    // A GET without error callback; the data its onSuccess got, or nothing after the toast.
    template <class T = Map>
    QCoro::Task<std::optional<T>> requestData(const QString &url, OnSuccess<T> onSuccess = {},
                                              std::optional<QueryParams> getParam = {});
    // A multipart POST without time-outs; transport failures always go to the toast.
    template <class T = Map>
    QCoro::Task<> uploadFile(FormData formData, OnErr onErr, OnUpload<T> onSuccess, const QString &url,
                             UploadArgs args = {});

    // Raised once when a token refresh fails, with "为保证你的数据安全，请重新登录系统";
    // the navigation shows it and returns to the login screen.
    static void setSessionEndedHandler(std::function<void(const QString &)> handler);
    // Calls started and not yet ended.
    static int pendingCalls();
    // Tests: the time-out of calls with limitTimeOut (30000 ms).
    static void setLimitTimeOutForTest(int ms);
    static int limitTimeOutMs();
    // Tests: replies of at least this many bytes are decoded off the GUI
    // thread (nullopt: the default, about what decodes within a frame).
    static void setOffThreadBytesForTest(std::optional<qsizetype> bytes);
    // Tests: while held, off-thread decodes wait before they start.
    static void holdDecodesForTest(bool hold);
    // Tests: off-thread decodes waiting at the hold.
    static int heldDecodesForTest();

private:
    struct Outcome {
        enum class Kind { reply, failure, ended } kind = Kind::reply;
        DecodedReply reply;
        NetError error;
        // A reply too big to decode within a frame: its body, decoded (and
        // converted) on the reply thread by decodeOffThread_.
        QByteArray body;
        ReplyForm form = ReplyForm::tree;
        bool deferred = false;
        QString where; // the call, for the diagnostic line
        bool convertedOffThread = false; // the caller's data was made with the decode
        std::optional<int> code() const { return reply.failure ? std::optional<int>(-1001) : reply.head.code; }
        std::optional<QString> message() const { return reply.failure ? reply.failure : reply.head.message; }
    };
    struct Pending {
        Pending();
        ~Pending();
    };

    DioUtils();
    ~DioUtils();
    // `form`: what the reply becomes, so how it is decoded (a record is read
    // directly from the parsed reply, a long list from its parts; DecodedReply).
    QCoro::Task<Outcome> request_(Method method, QString url, std::optional<Map> postParam,
                                  std::optional<QueryParams> getParam, bool limitTimeOut, ReplyForm form);
    QCoro::Task<Outcome> postFile_(FormData formData, QString url, QueryParams params, ReplyForm form);
    QCoro::Task<Outcome> send_(RequestOptions request, ReplyForm form);
    // Decodes a deferred reply on the reply thread, then runs `convert` there
    // (the reply into the caller's type); resumes on the caller's thread. The
    // reply thread touches nothing but `o` and what `convert` writes.
    static QCoro::Task<> decodeOffThread_(Outcome &o, std::function<void()> convert);
    // The reply as the caller's T, on the reply thread; what it throws is
    // rethrown on the caller's thread, where guard_ reports it.
    template <class T>
    static void convertOffThread_(Outcome &o, std::optional<T> &data, std::exception_ptr &error) {
        if (o.reply.failure)
            return;
        try {
            data = data_<T>(o);
        } catch (...) {
            error = std::current_exception();
        }
    }
    template <class T>
    static std::optional<T> takeData_(Outcome &o, std::optional<T> &converted, const std::exception_ptr &error) {
        if (error)
            std::rethrow_exception(error);
        return o.convertedOffThread ? std::move(converted) : data_<T>(o);
    }
    // A failure of this layer itself (no memory…): reported like an unknown transport failure.
    static Outcome failed_(const QString &where, const char *what);
    // Runs a caller's callback; what it throws is reported here and goes no further.
    static void guard_(const QString &url, const std::function<void()> &callback);
    static void onError_(int code, const QString &msg);
    static void showRefusal_(const std::optional<QString> &msg);

    template <class T>
    static constexpr ReplyForm formOf_() {
        return std::is_same_v<T, Map> ? ReplyForm::tree : std::is_same_v<T, ReplyList> ? ReplyForm::list : ReplyForm::records;
    }
    template <class T>
    static std::optional<T> data_(Outcome &o) {
        if constexpr (std::is_same_v<T, Map>)
            return std::move(o.reply.object);
        else
            return BaseEntity<T>::generateOBJ(o.reply);
    }

    HttpClient dio_;
    std::unique_ptr<TokenInterceptor> token_;
};

template <class T>
QCoro::Task<Fetched<T>> DioUtils::fetch(FetchArgs args) {
    Pending pending;
    Outcome o;
    std::optional<T> converted;
    std::exception_ptr convertError;
    try {
        o = co_await request_(args.method, args.url, std::move(args.postParam), std::move(args.getParam),
                              args.limitTimeOut, formOf_<T>());
        if (o.deferred) {
            auto decoding = decodeOffThread_(o, [&o, &converted, &convertError] {
                convertOffThread_<T>(o, converted, convertError);
            });
            co_await decoding;
        }
    } catch (...) {
        o = failed_(args.url, "an unexpected failure");
    }
    Fetched<T> out;
    switch (o.kind) {
    case Outcome::Kind::ended: break;
    case Outcome::Kind::failure:
        out.failure = NetFailure{o.error.code, o.error.msg};
        if (args.toastFailure)
            onError_(o.error.code, o.error.msg);
        break;
    case Outcome::Kind::reply:
        if (const auto code = o.code(); code && *code >= 0) {
            // A reply that does not become T is reported like a failed callback.
            guard_(args.url, [&] {
                out.data = takeData_<T>(o, converted, convertError);
                out.code = *code;
                out.answered = true;
            });
        } else {
            out.failure = NetFailure{code, o.message()};
            if (args.toastFailure)
                showRefusal_(o.message());
        }
    }
    co_return out;
}

template <class T>
QCoro::Task<> DioUtils::requestNetwork(RequestArgs<T> args) {
    Pending pending; // until the callback has returned
    FetchArgs f{.method = args.method,
                .url = args.url,
                .postParam = std::move(args.postParam),
                .getParam = std::move(args.getParam),
                .limitTimeOut = args.limitTimeOut,
                .toastFailure = !args.onErr};
    Fetched<T> r = co_await fetch<T>(std::move(f));
    if (r.ok()) {
        if (args.onSuccess)
            guard_(args.url, [&] { args.onSuccess(std::move(r.data), r.code); });
    } else if (r.failure && args.onErr) {
        guard_(args.url, [&] { args.onErr(r.failure->code, r.failure->msg); });
    }
}

template <class T>
QCoro::Task<std::optional<T>> DioUtils::requestData(const QString &url, OnSuccess<T> onSuccess,
                                                    std::optional<QueryParams> getParam) {
    FetchArgs args{.url = url, .getParam = std::move(getParam)};
    Fetched<T> r = co_await fetch<T>(std::move(args));
    if (!r.ok())
        co_return std::nullopt;
    if (onSuccess)
        guard_(url, [&] { onSuccess(r.data, r.code); });
    co_return std::move(r.data);
}

template <class T>
QCoro::Task<> DioUtils::uploadFile(FormData formData, OnErr onErr, OnUpload<T> onSuccess, const QString &url,
                                   UploadArgs args) {
    Pending pending;
    Outcome o;
    std::optional<T> converted;
    std::exception_ptr convertError;
    try {
        o = co_await postFile_(std::move(formData), url, std::move(args.params), formOf_<T>());
        if (o.deferred) {
            auto decoding = decodeOffThread_(o, [&o, &converted, &convertError] {
                convertOffThread_<T>(o, converted, convertError);
            });
            co_await decoding;
        }
    } catch (...) {
        o = failed_(url, "an unexpected failure");
    }
    guard_(url, [&] {
        switch (o.kind) {
        case Outcome::Kind::ended: return;
        case Outcome::Kind::failure: onError_(o.error.code, o.error.msg); return;
        case Outcome::Kind::reply:
            if (const auto code = o.code(); code.value_or(0) < 0) {
                if (onErr)
                    onErr(code, o.message());
            } else if (onSuccess) {
                onSuccess(takeData_<T>(o, converted, convertError), o.message(), code);
            }
        }
    });
}
