#include "network/http_client.h"

#include "json/compact_json.h"
#include "json/json_dom.h"
#include "network/form_data.h"
#include "network/plain_http.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorosignal.h>

QByteArray methodText(Method method) {
    switch (method) {
    case Method::GET: return "GET";
    case Method::POST: return "POST";
    case Method::PUT: return "PUT";
    case Method::PATCH: return "PATCH";
    case Method::DELETE: return "DELETE";
    case Method::HEAD: return "HEAD";
    }
    return "GET";
}

QString toString(Method method) { return QStringLiteral("Method.") + QString::fromLatin1(methodText(method)); }

QByteArray RequestOptions::header(const QByteArray &name) const {
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

void RequestOptions::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.append({name, value});
}

void RequestOptions::removeHeader(const QByteArray &name) {
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray RequestOptions::encodedUrl() const {
    QByteArray url = QUrl(baseUrl + path).toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QByteArray query = queryParameters.encoded();
    if (!query.isEmpty())
        url += '?' + query;
    return url;
}

namespace {

// The most room a reply's announced length reserves before it comes.
constexpr qlonglong kReserveLimit = qlonglong(256) << 20;

// Times one reply: the connect phase until the request is out, then the
// receive phase, restarted by every piece of the reply. On expiry it records
// which phase ran out and aborts the reply. Owned by the reply.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply *reply, std::optional<int> connectMs, std::optional<int> receiveMs)
        : QObject(reply), receiveMs_(receiveMs) {
        connect_.setSingleShot(true);
        receive_.setSingleShot(true);
        QObject::connect(&connect_, &QTimer::timeout, this, [this, reply] { expire(reply, DioErrorType::connectionTimeout); });
        QObject::connect(&receive_, &QTimer::timeout, this, [this, reply] { expire(reply, DioErrorType::receiveTimeout); });
        const auto connected = [this] { receiving(); };
        QObject::connect(reply, &QNetworkReply::requestSent, this, connected);
        QObject::connect(reply, &QNetworkReply::encrypted, this, connected);
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, connected);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, connected);
        QObject::connect(reply, &QNetworkReply::readyRead, this, connected);
        // Taken piece by piece: one read at the end joined a big reply in one
        // go on the GUI thread (25 ms for 72 MB, past a frame).
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            if (body.isEmpty()) {
                // room for the announced length, within reason, so that no piece moves what came before,
                // and for the parser's padding, so that it reads the body in place
                const qlonglong announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (announced > 0 && announced <= kReserveLimit)
                    body.reserve(qsizetype(announced) + qsizetype(kelvo::JsonDocument::kPadding));
            }
            body += reply->readAll();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, connected);
        QObject::connect(reply, &QNetworkReply::finished, this, [this] {
            connect_.stop();
            receive_.stop();
        });
        if (connectMs && *connectMs > 0)
            connect_.start(*connectMs);
    }

    std::optional<DioErrorType> expired;
    QByteArray body; // what has come so far

private:
    void receiving() {
        connect_.stop();
        if (receiveMs_ && *receiveMs_ > 0)
            receive_.start(*receiveMs_);
    }
    void expire(QNetworkReply *reply, DioErrorType type) {
        if (expired)
            return;
        expired = type;
        reply->abort();
    }

    QTimer connect_;
    QTimer receive_;
    std::optional<int> receiveMs_;
};

// Names in a part's header as browsers write them: UTF-8, with line breaks and
// quotes escaped so that a name cannot end the header early.
QByteArray headerName(const QString &name) {
    QByteArray b = name.toUtf8();
    b.replace("\r", "%0D").replace("\n", "%0A").replace("\"", "%22");
    return b;
}

QHttpMultiPart *multipart(const FormData &form, QObject *parent) {
    auto *mp = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto &f : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + headerName(f.name) + "\"");
        part.setBody(f.value.toUtf8());
        mp->append(part);
    }
    for (const auto &f : form.files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + headerName(f.name) + "\"; filename=\""
                                                     + headerName(f.fileName) + "\"");
        part.setRawHeader("Content-Type", f.contentType.toUtf8());
        part.setBody(f.bytes);
        mp->append(part);
    }
    return mp;
}

} // namespace

HttpClient::HttpClient(std::shared_ptr<BaseOptions> options)
    : options_(std::move(options)), nam_(std::make_unique<QNetworkAccessManager>()) {
    nam_->setAutoDeleteReplies(false);
}

HttpClient::~HttpClient() = default;

RequestOptions HttpClient::compose(Method method, const QString &path) const {
    RequestOptions r;
    r.method = method;
    r.path = path;
    r.baseUrl = options_->baseUrl;
    r.connectTimeout = options_->connectTimeout;
    r.receiveTimeout = options_->receiveTimeout;
    return r;
}

QCoro::Task<HttpResult> HttpClient::fetch(RequestOptions request) {
    QNetworkRequest req(QUrl::fromEncoded(request.encodedUrl(), QUrl::StrictMode));
    for (const auto &[k, v] : request.headers)
        req.setRawHeader(k, v);

    QNetworkReply *reply = nullptr;
    if (request.formData) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QVariant()); // the multipart type and boundary
        QHttpMultiPart *mp = multipart(*request.formData, nullptr);
        reply = nam_->sendCustomRequest(req, methodText(request.method), mp);
        mp->setParent(reply);
    } else {
        if (req.header(QNetworkRequest::ContentTypeHeader).isNull())
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // No body at all rather than an empty one: Qt reports an empty upload as sent only at the end.
        if (request.method == Method::HEAD)
            reply = nam_->head(req);
        else if (request.data)
            reply = nam_->sendCustomRequest(req, methodText(request.method),
                                            QByteArray::fromStdString(kelvo::compactJson(*request.data)));
        else
            reply = nam_->sendCustomRequest(req, methodText(request.method));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> hold(reply, [](QNetworkReply *r) { r->deleteLater(); });
    auto *watch = new ReplyWatch(reply, request.connectTimeout, request.receiveTimeout);

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);

    HttpResult out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError err = reply->error();
    if (status.isValid() && !isTransportFailure(err) && !watch->expired) {
        out.status = status.toInt();
        out.body = std::move(watch->body);
        out.body += reply->readAll();
        co_return out;
    }
    DioError e;
    e.networkError = int(err);
    if (watch->expired)
        e.type = *watch->expired;
    else if (err == QNetworkReply::OperationCanceledError)
        e.type = DioErrorType::cancel;
    // Qt's texts may name the whole address; keep the query out of them.
    QString text = reply->errorString();
    const QString full = reply->url().toString();
    if (!full.isEmpty())
        text.replace(full, reply->url().toString(QUrl::RemoveQuery));
    if (watch->expired)
        text = *watch->expired == DioErrorType::connectionTimeout ? QStringLiteral("connect time-out")
                                                                   : QStringLiteral("receive time-out");
    e.message = text;
    out.error = e;
    co_return out;
}
