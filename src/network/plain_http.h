#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QIODevice;
class QNetworkAccessManager;

// A QNetworkReply error that left no reply: the network layer's own (below 200)
// and broken exchanges. The others come from an HTTP status, which is a reply.
bool isTransportFailure(int networkError);

// A reply of a plain request, or the transport failure that left none.
struct PlainReply {
    int status = 0;
    QByteArray body;
    std::optional<QString> error; // the transport failure's text

    bool isReply() const { return !error.has_value(); }
    bool isOk() const { return isReply() && status == 200; }
};

// Requests outside the service: the object store's bucket and delivery hosts and
// installer downloads. No signing, no token, no envelope and no time-out: these
// transfers may be large and slow.
class PlainHttp {
public:
    PlainHttp() = delete;

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static QCoro::Task<PlainReply> get(QUrl url);
    static QCoro::Task<PlainReply> put(QUrl url, QByteArray body, Headers headers = {});
    // Writes the body into `sink` as it arrives (the reply's body stays empty).
    // A body is written only for status 200; `progress` sees every report.
    static QCoro::Task<PlainReply> download(QUrl url, QIODevice *sink, Progress progress = {});

    static QNetworkAccessManager &manager();
};
