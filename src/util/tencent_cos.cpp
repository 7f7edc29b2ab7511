/*
 * Signs, uploads and deletes objects of a cloud bucket as QCoro coroutines. An upload first
 * fetches a signature through DioUtils, then sends the bytes with PlainHttp straight to the bucket
 * host with that signature as the Authorization header. A batch gathers its signatures and file
 * contents before sending, and deletes what was stored if one of its objects fails. Syncing builds
 * on the batch, deleting obsolete objects only after it succeeds. Failures come back as false or
 * an empty result, some with a toast, so callers must check what they await.
 */
#include "util/tencent_cos.h"

#include "network/dio_utils.h"
#include "network/plain_http.h"
#include "util/app_config.h"
#include "util/toast.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace {

using Map = nlohmann::ordered_json;

// Returns a pointer into `reply`, so the reply must outlive its use. A missing reply, a `data`
// that is not an object and an absent or null `sign` all give nullptr.
const Map *signOf(const std::optional<Map> &reply) {
    if (!reply || !reply->is_object())
        return nullptr;
    auto d = reply->find("data");
    if (d == reply->end() || !d->is_object())
        return nullptr;
    auto s = d->find("sign");
    return s == d->end() || s->is_null() ? nullptr : &*s;
}

// An empty file gives an empty array, while nullopt means the file could not be opened.
std::optional<QByteArray> readWhole(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

// A linear search keeps names unique, which lets uploadList compare the number of signatures with
// the number of entries. A replaced value keeps its first position.
void CosUploadMap::insert(const QString &name, std::variant<QString, QByteArray> value) {
    for (auto &e : entries_) {
        if (e.name == name) {
            e.value = std::move(value);
            return;
        }
    }
    entries_.append({name, std::move(value)});
}

QStringList CosUploadMap::names() const {
    QStringList out;
    for (const auto &e : entries_)
        out.append(e.name);
    return out;
}

bool CosUploadMap::contains(const QString &name) const {
    for (const auto &e : entries_)
        if (e.name == name)
            return true;
    return false;
}

TencentCos &TencentCos::instance() {
    static TencentCos cos;
    return cos;
}

QString TencentCos::uploadUrl(const QString &name) {
    // Trailing slashes are dropped so that exactly one separates host and name: "host//" and
    // "a.png" give "host/a.png".
    QString host = AppConfig::current().cosBucketHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1Char('/') + name;
}

QCoro::Task<std::optional<QString>> TencentCos::getCosSign(QString name) {
    FetchArgs args{.url = QStringLiteral("other/cos/sign"),
                   .getParam = QueryParams{{QStringLiteral("cos_name"), name}, {QStringLiteral("method"), "PUT"}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // No answer gives an empty signature; an answer without one gives none.
    if (!reply.ok())
        co_return QString();
    const Map *s = signOf(reply.data);
    if (!s)
        co_return std::nullopt;
    // A signature that is not a string is passed on as its JSON text, so an object arrives
    // serialised.
    co_return QString::fromStdString(s->is_string() ? s->get<std::string>() : s->dump());
}

QCoro::Task<std::optional<QHash<QString, QString>>> TencentCos::getCosSignList(QStringList names) {
    std::optional<QHash<QString, QString>> out = QHash<QString, QString>();
    if (names.isEmpty())
        co_return out;
    FetchArgs args{.url = QStringLiteral("other/cos/sign_list"),
                   .getParam = QueryParams{{QStringLiteral("cos_name_list"), names.join(QLatin1Char(','))},
                                           {QStringLiteral("method"), "PUT"}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!reply.ok())
        co_return out;
    const Map *s = signOf(reply.data);
    if (!s || !s->is_object())
        co_return std::nullopt;
    QHash<QString, QString> signs;
    // Values that are not strings are skipped, which leaves the result smaller than the request
    // and makes uploadList's size check fail.
    for (auto it = s->begin(); it != s->end(); ++it)
        if (it->is_string())
            signs.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    co_return signs;
}

QCoro::Task<bool> TencentCos::put_(QString name, QByteArray bytes, QString sign) {
    PlainHttp::Headers headers{{"Authorization", sign.toUtf8()}};
    auto sending = PlainHttp::put(QUrl(uploadUrl(name)), std::move(bytes), std::move(headers));
    const PlainReply reply = co_await sending;
    if (!reply.isReply()) {
        qDebug().noquote() << QStringLiteral("☆☆☆☆上传失败☆☆☆☆:") + *reply.error;
        co_return false;
    }
    // Only status 200 counts as stored; another success code such as 204 is reported as a failure.
    if (reply.status != 200) {
        qDebug().noquote() << QStringLiteral("☆☆☆☆上传失败☆☆☆☆:") + name + QStringLiteral(" HTTP ")
                                  + QString::number(reply.status);
        co_return false;
    }
    qDebug().noquote() << name + QStringLiteral(" ☆☆☆☆上传成功！☆☆☆☆");
    co_return true;
}

QCoro::Task<bool> TencentCos::upload(QString name, std::optional<QByteArray> bytes, QString filePath) {
    // A given path wins over `bytes`, which are then overwritten. Without a path, an empty but
    // present array is still accepted as data.
    if (!filePath.isEmpty()) {
        bytes = readWhole(filePath);
        if (!bytes) {
            Toast::show(QStringLiteral("读取文件失败：") + QFileInfo(filePath).fileName());
            co_return false;
        }
    } else if (!bytes) {
        Toast::show(QStringLiteral("没有传入图片数据！"));
        co_return false;
    }
    auto signing = getCosSign(name);
    const std::optional<QString> sign = co_await signing;
    // Covers both outcomes of getCosSign: none for a reply without a signature, empty for a failed
    // request.
    if (!sign || sign->isEmpty()) {
        Toast::show(QStringLiteral("请求签名失败！"));
        co_return false;
    }
    auto sending = put_(name, std::move(*bytes), *sign);
    co_return co_await sending;
}

QCoro::Task<bool> TencentCos::uploadList(CosUploadMap map) {
    if (map.isEmpty())
        co_return true;
    Toast::show(QStringLiteral("正在上传图片..."));
    // g++ 12 destroys temporaries inside co_await twice: every task here is named first.
    auto signing = getCosSignList(map.names());
    const auto signs = co_await signing;
    // A failed request yields an empty hash, which also stops here because the map is known not to
    // be empty.
    if (!signs || signs->size() != map.size())
        co_return false;
    // Everything is read and every signature found before the first byte goes out,
    // so a missing file or signature sends nothing.
    QList<QByteArray> bodies;
    // Bodies are appended in entry order, so index i means the same object in `bodies`, `puts` and
    // the map's entries.
    for (const auto &e : map.entries()) {
        if (!signs->contains(e.name))
            co_return false;
        if (const auto *path = std::get_if<QString>(&e.value)) {
            auto bytes = readWhole(*path);
            if (!bytes) {
                Toast::show(QStringLiteral("读取文件失败：") + QFileInfo(*path).fileName());
                co_return false;
            }
            bodies.append(std::move(*bytes));
        } else {
            bodies.append(std::get<QByteArray>(e.value));
        }
    }
    // All PUTs start at once, each with its own signature, and every one is awaited.
    std::vector<QCoro::Task<bool>> puts;
    for (qsizetype i = 0; i < map.size(); ++i) {
        const QString &name = map.entries()[i].name;
        puts.push_back(put_(name, bodies[i], signs->value(name)));
    }
    QStringList stored;
    // The loop goes on after a failure so that no PUT is still running when the cleanup starts.
    // With three objects and the second failing, `stored` holds the first and third, and both are
    // removed.
    for (size_t i = 0; i < puts.size(); ++i)
        if (co_await puts[i])
            stored.append(map.entries()[i].name);
    if (stored.size() != map.size()) {
        if (!stored.isEmpty()) {
            auto cleaning = remove(stored);
            co_await cleaning;
        }
        Toast::show(QStringLiteral("文件上传失败，请稍后重试"));
        co_return false;
    }
    Toast::cancelToast();
    co_return true;
}

QCoro::Task<bool> TencentCos::remove(QStringList names) {
    // Without names no request is sent and the result is false, so callers here test for an empty
    // list first.
    if (names.isEmpty())
        co_return false;
    Map body;
    body["cos_name_list"] = Map::array();
    for (const auto &n : names)
        body["cos_name_list"].push_back(n.toStdString());
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("other/cos/delete"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    const bool ok = reply.ok();
    if (ok)
        qDebug().noquote() << QStringLiteral("☆☆☆☆资源删除成功☆☆☆☆");
    co_return ok;
}

QCoro::Task<bool> TencentCos::sync(CosUploadMap uploads, QStringList obsolete) {
    auto uploading = uploadList(std::move(uploads));
    if (!co_await uploading)
        co_return false;
    // The outcome of the deletion is not passed on: true means the uploads are stored, even if old
    // objects remain.
    if (!obsolete.isEmpty()) {
        auto removing = remove(std::move(obsolete));
        co_await removing;
    }
    co_return true;
}
