/*
 * Sends GET, PUT and streamed download requests through one shared access manager and returns the
 * outcome as a PlainReply. Each call builds its request with plainRequest, holds the Qt reply in
 * its coroutine frame, waits for the end and lets finish sort the outcome. An HTTP error status is
 * still a reply; transport failures and failed writes to the sink set error.
 */
#include "network/plain_http.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace {

using ReplyHold = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)>;

ReplyHold hold(QNetworkReply *reply) {
    return ReplyHold(reply, [](QNetworkReply *r) { r->deleteLater(); });
}

PlainReply finish(QNetworkReply *reply, bool keepBody) {
    PlainReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status alone is not enough: a connection that breaks in mid-body already has its 200, yet
    // the body is incomplete.
    if (!status.isValid() || isTransportFailure(reply->error())) {
        out.error = reply->errorString();
        return out;
    }
    out.status = status.toInt();
    if (keepBody)
        out.body = reply->readAll();
    return out;
}

QNetworkRequest plainRequest(const QUrl &url) {
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(0);
    return req;
}

} // namespace

bool isTransportFailure(int networkError) {
    // ConnectionRefusedError (1) is a transport failure; ContentNotFoundError (203), which Qt sets
    // for HTTP 404, is not.
    const auto e = QNetworkReply::NetworkError(networkError);
    return (e != QNetworkReply::NoError && e < 200) || e == QNetworkReply::ProtocolUnknownError
        || e == QNetworkReply::ProtocolFailure;
}

QNetworkAccessManager &PlainHttp::manager() {
    // Made on first use and never destroyed; as a QObject it belongs to the thread of that first
    // call, and requests must come from there.
    static QNetworkAccessManager *nam = [] {
        auto *m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *nam;
}

QCoro::Task<PlainReply> PlainHttp::get(QUrl url) {
    auto reply = hold(manager().get(plainRequest(url)));
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    co_return finish(reply.get(), true);
}

QCoro::Task<PlainReply> PlainHttp::put(QUrl url, QByteArray body, Headers headers) {
    QNetworkRequest req = plainRequest(url);
    // Qt adds a form type to any body without one; say what the bytes are instead.
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    for (const auto &[k, v] : headers)
        req.setRawHeader(k, v);
    auto reply = hold(manager().put(req, body));
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    co_return finish(reply.get(), true);
}

QCoro::Task<PlainReply> PlainHttp::download(QUrl url, QIODevice *sink, Progress progress) {
    auto reply = hold(manager().get(plainRequest(url)));
    QNetworkReply *r = reply.get();
    bool writeFailed = false;
    const auto drain = [r, sink, &writeFailed] {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = r->readAll();
        // After a short write the rest of the transfer is read and dropped, so the sink keeps what
        // it took before the failure.
        if (status == 200 && !writeFailed && sink->write(chunk) != chunk.size())
            writeFailed = true;
    };
    const auto reading = QObject::connect(r, &QNetworkReply::readyRead, r, drain);
    QMetaObject::Connection reporting;
    if (progress)
        reporting = QObject::connect(r, &QNetworkReply::downloadProgress, r, progress);
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);
    // Nothing of this frame may be reached once it has ended.
    QObject::disconnect(reading);
    QObject::disconnect(reporting);
    // Takes the bytes no readyRead delivered: the whole body when the reply had finished before
    // the connection was made.
    drain();
    PlainReply out = finish(r, false);
    if (out.isReply() && writeFailed)
        out.error = sink->errorString();
    co_return out;
}
