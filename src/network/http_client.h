#pragma once

#include "network/error_handle.h"
#include "network/query_params.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
struct FormData;

// The HTTP method of a call.
#ifdef DELETE
#undef DELETE // a Windows SDK macro
#endif
enum class Method { GET, POST, PUT, PATCH, DELETE, HEAD };
// "GET", "POST" …: what is sent.
QByteArray methodText(Method method);
// "Method.GET" …
QString toString(Method method);

// The options every request of one client starts from; shared and mutable.
struct BaseOptions {
    QString baseUrl;
    std::optional<int> connectTimeout; // ms; absent: none
    std::optional<int> receiveTimeout; // ms; absent: none
};

// One request, carrying its own copy of the options in force when it started.
struct RequestOptions {
    Method method = Method::GET;
    QString path; // relative to baseUrl
    QueryParams queryParameters;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<nlohmann::ordered_json> data; // a JSON body
    std::shared_ptr<const FormData> formData;   // a multipart body instead
    QString baseUrl;
    std::optional<int> connectTimeout;
    std::optional<int> receiveTimeout;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    // baseUrl + path + "?" + the encoded query; never printed (it may carry secrets).
    QByteArray encodedUrl() const;
};

// A reply of any HTTP status, or the transport failure that left none.
struct HttpResult {
    int status = 0;
    QByteArray body;
    std::optional<DioError> error;

    bool isReply() const { return !error.has_value(); }
};

// The HTTP client: sends one request at a time as the caller gives it, times
// the connect and the receive phase separately, and accepts every HTTP status
// as a reply. It has no interceptors; DioUtils runs its steps around it.
class HttpClient {
public:
    explicit HttpClient(std::shared_ptr<BaseOptions> options = std::make_shared<BaseOptions>());
    ~HttpClient();

    BaseOptions &options() { return *options_; }
    const std::shared_ptr<BaseOptions> &sharedOptions() const { return options_; }
    void setSharedOptions(std::shared_ptr<BaseOptions> options) { options_ = std::move(options); }

    // A request for method and path with a copy of the current options.
    RequestOptions compose(Method method, const QString &path) const;
    QCoro::Task<HttpResult> fetch(RequestOptions request);

private:
    std::shared_ptr<BaseOptions> options_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};
