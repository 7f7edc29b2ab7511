/*
 * Serves a small object store over HTTP from memory: PUT stores a body, GET returns it whole or in
 * part, and another method gets 405. A caller first obtains an authorization text from sign(),
 * which the handler passes to verify() when the upload arrives. GET goes through made(), which can
 * produce an object on first request through maker_ and keeps the result. The request handler,
 * remove() and made() share objects_ and removed_, which together decide whether a name exists.
 * listen() has to run before hostUrl() gives a usable address.
 */
#include "sandbox_cos.h"

#include "sandbox_server.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <optional>

namespace {

// Seconds from start to end of a signature; sign() adds it to the current time.
constexpr qint64 kSignLifeS = 3600;

// The message is inserted without escaping, so pass text free of XML markup characters.
QByteArray errorXml(const char *code, const QString &message) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>") + code + "</Code><Message>"
         + message.toUtf8() + "</Message></Error>";
}

QByteArray contentTypeOf(const QString &name) {
    // Takes what follows the last dot, so "a.b.PNG" gives "png"; a name without a dot is compared
    // whole and falls through to the default.
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "image/jpeg";
    if (ext == QLatin1String("webp"))
        return "image/webp";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    if (ext == QLatin1String("mp4"))
        return "video/mp4";
    return "application/octet-stream";
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" of an object of `size` bytes: the
// first and last byte served; none when the range is malformed or past the end.
std::optional<std::pair<qint64, qint64>> byteRange(const QByteArray &header, qint64 size) {
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(header.trimmed()));
    // An empty object has no last byte to serve, so every range on it is refused.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()) || size == 0)
        return std::nullopt;
    qint64 first = 0, last = size - 1;
    if (m.captured(1).isEmpty()) {
        // With 1000 bytes, "bytes=-200" gives 800 to 999. A suffix longer than the object is
        // clamped to the whole of it.
        first = std::max<qint64>(0, size - m.captured(2).toLongLong());
    } else {
        first = m.captured(1).toLongLong();
        // An end past the object is cut back: "bytes=500-2000" of 1000 bytes gives 500 to 999.
        if (!m.captured(2).isEmpty())
            last = std::min(last, m.captured(2).toLongLong());
    }
    // Also catches "bytes=-0", where first equals size.
    if (first >= size || first > last)
        return std::nullopt;
    return std::pair{first, last};
}

// Writes to the socket directly, bypassing the responder: the header announces 4096 bytes but only
// 8 follow before the connection closes, so the client sees a success status and then a body cut
// short.
void hangUp(QHttpServerResponder &res) {
    if (QTcpSocket *socket = res.socket()) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n<partial");
        socket->flush();
        socket->disconnectFromHost();
    }
}

} // namespace

SandboxCos::SandboxCos(SandboxServer &server)
    : QObject(&server), server_(server), http_(std::make_unique<QHttpServer>()) {
    // The key is drawn anew for each instance, so a signature made by one instance does not verify
    // in another.
    secret_.resize(32);
    for (auto &b : secret_)
        b = char(QRandomGenerator::global()->bounded(256));
    objects_.insert(QString::fromLatin1(kInstallerName), installerBytes());

    http_->setMissingHandler([this](const QHttpServerRequest &req, QHttpServerResponder &&res) {
        const QString name = req.url().path().mid(1);
        const QString query = req.url().query(QUrl::FullyDecoded);
        const bool put = req.method() == QHttpServerRequest::Method::Put;
        const bool get = req.method() == QHttpServerRequest::Method::Get;
        const QString method = put ? QStringLiteral("PUT") : get ? QStringLiteral("GET") : QStringLiteral("OTHER");
        // Logged before any check, so dropped and refused requests are in the list too.
        requests_.append(method + QStringLiteral(" /") + name + (query.isEmpty() ? QString() : QLatin1Char('?') + query));
        // The exact name is tried before the "*" entry, and a match is used up. One request
        // therefore consumes at most one of the two.
        if (drops_.remove(method + QLatin1Char(' ') + name) || drops_.remove(method + QStringLiteral(" *"))) {
            hangUp(res);
            return;
        }
        if (put) {
            const QString auth = QString::fromUtf8(req.value("Authorization"));
            if (!isValidName(name) || !verify(auth, name, QStringLiteral("PUT"))) {
                res.write(errorXml("SignatureDoesNotMatch", QStringLiteral("签名无效或已过期")), "application/xml",
                          QHttpServerResponder::StatusCode::Forbidden);
                return;
            }
            objects_.insert(name, req.body());
            // Lifts the mark remove() left, so the name no longer counts as deleted.
            removed_.remove(name);
            res.write(QHttpServerResponder::StatusCode::Ok);
            return;
        }
        if (get) {
            // Processing suffixes are accepted; the sandbox serves the stored bytes as they are.
            if (!query.isEmpty() && !query.startsWith(QLatin1String("imageMogr2/"))) {
                res.write(errorXml("InvalidArgument", QStringLiteral("不支持的参数")), "application/xml",
                          QHttpServerResponder::StatusCode::BadRequest);
                return;
            }
            if (!made(name)) {
                res.write(errorXml("NoSuchKey", QStringLiteral("对象不存在")), "application/xml",
                          QHttpServerResponder::StatusCode::NotFound);
                return;
            }
            // Ranged reads, so that a player can seek in a video.
            const QByteArray bytes = objects_.value(name);
            const QByteArray range = req.value("Range");
            if (range.isEmpty()) {
                res.write(bytes, {{"Content-Type", contentTypeOf(name)}, {"Accept-Ranges", "bytes"}});
                return;
            }
            const auto span = byteRange(range, bytes.size());
            if (!span) {
                // The 416 answer carries the full size, from which a client can work out a valid
                // range.
                res.write(QByteArray(), {{"Content-Range", "bytes */" + QByteArray::number(bytes.size())}},
                          QHttpServerResponder::StatusCode::RequestRangeNotSatisfiable);
                return;
            }
            // Both ends are inclusive, hence the + 1: "bytes=100-199" of 1000 bytes sends 100
            // bytes, labelled "bytes 100-199/1000".
            res.write(bytes.mid(span->first, span->second - span->first + 1),
                      {{"Content-Type", contentTypeOf(name)},
                       {"Accept-Ranges", "bytes"},
                       {"Content-Range", "bytes " + QByteArray::number(span->first) + '-' + QByteArray::number(span->second)
                                             + '/' + QByteArray::number(bytes.size())}},
                      QHttpServerResponder::StatusCode::PartialContent);
            return;
        }
        res.write(errorXml("MethodNotAllowed", QStringLiteral("不支持的方法")), "application/xml",
                  QHttpServerResponder::StatusCode::MethodNotAllowed);
    });
}

SandboxCos::~SandboxCos() = default;

// The constructor makes the server the parent, so the next call finds the same instance and the
// server deletes it.
SandboxCos &SandboxCos::of(SandboxServer &server) {
    auto *cos = server.findChild<SandboxCos *>(QString(), Qt::FindDirectChildrenOnly);
    return cos ? *cos : *new SandboxCos(server);
}

quint16 SandboxCos::listen(const QHostAddress &address, quint16 port) {
    // With port 0 the system picks a free port, so the returned value is kept for hostUrl().
    port_ = http_->listen(address, port);
    return port_;
}

QString SandboxCos::hostUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

bool SandboxCos::isValidName(const QString &name) {
    // Needs lowercase folders, a numeric folder and a file with an extension: "goods/12/a.jpg"
    // passes, "goods/a.jpg" does not. The file part may contain dots, so ".." is tested
    // separately.
    static const QRegularExpression re(QStringLiteral("^[a-z]+(/[a-z]+)*/[0-9]+/[A-Za-z0-9_.-]+\\.[A-Za-z0-9]{1,8}$"));
    return re.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QByteArray SandboxCos::signature(const QString &name, const QString &method, qint64 start, qint64 end) const {
    // For a PUT of goods/12/a.jpg from 1000 to 4600 the signed lines are "put", "/goods/12/a.jpg"
    // and "1000;4600". Changing the method, name or either time changes the result.
    const QByteArray text = method.toLower().toUtf8() + "\n/" + name.toUtf8() + "\n" + QByteArray::number(start) + ";"
                          + QByteArray::number(end);
    return QMessageAuthenticationCode::hash(text, secret_, QCryptographicHash::Sha1).toHex();
}

// Shaped like the store's own signatures; the sandbox checks its own HMAC.
QString SandboxCos::sign(const QString &name, const QString &method) const {
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    const qint64 end = start + kSignLifeS;
    const QString time = QStringLiteral("%1;%2").arg(start).arg(end);
    // verify() reads back only q-sign-time and q-signature, so those two must keep their names and
    // format.
    return QStringLiteral("q-sign-algorithm=sha1&q-ak=AKIDsandbox&q-sign-time=%1&q-key-time=%1&q-header-list=&"
                          "q-url-param-list=&q-signature=%2")
        .arg(time, QString::fromLatin1(signature(name, method, start, end)));
}

bool SandboxCos::verify(const QString &authorization, const QString &name, const QString &method) const {
    const QUrlQuery q(authorization);
    const QStringList time = q.queryItemValue(QStringLiteral("q-sign-time")).split(QLatin1Char(';'));
    if (time.size() != 2)
        return false;
    const qint64 start = time[0].toLongLong(), end = time[1].toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Allows a clock up to 60 seconds behind the start, but nothing after the end: 1000 to 4600 is
    // accepted from 940 through 4600.
    if (now < start - 60 || now > end)
        return false;
    return q.queryItemValue(QStringLiteral("q-signature")).toLatin1() == signature(name, method, start, end);
}

bool SandboxCos::made(const QString &name) const {
    if (objects_.contains(name))
        return true;
    // Stored objects were accepted above whatever their name; only names to be made must be valid
    // and not deleted.
    if (!maker_ || removed_.contains(name) || !isValidName(name))
        return false;
    QByteArray bytes = maker_(name);
    // Empty bytes mean there is no such object. Nothing is stored, so the next request asks maker_
    // again.
    if (bytes.isEmpty())
        return false;
    objects_.insert(name, std::move(bytes));
    return true;
}

void SandboxCos::remove(const QStringList &names) {
    for (const auto &n : names) {
        objects_.remove(n);
        // Without this mark, made() would let maker_ create the object again on the next GET.
        removed_.insert(n);
    }
}

void SandboxCos::dropNext(const QString &method, const QString &name) {
    // The key must match what the handler builds: method in capitals, a space, then the name
    // without its leading slash, or "*" for any name.
    if (server_.options().testHooks)
        drops_.insert(method + QLatin1Char(' ') + name);
    else
        qWarning("sandbox: dropNext needs test hooks (--test-hooks)");
}

// 300 KiB of fixed bytes, so a download shows several progress reports.
QByteArray SandboxCos::installerBytes() {
    QByteArray bytes("MZ");
    bytes.reserve(300 * 1024);
    // A fixed nonzero start makes this xorshift sequence the same on every run, and it never gets
    // stuck at zero.
    quint32 x = 2463534242u;
    while (bytes.size() < 300 * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(char(x & 0xFF));
    }
    return bytes;
}
