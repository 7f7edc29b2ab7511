/*
 * Serves pictures by address from memory and downloads those it lacks. A request answers at once
 * with a state; a new address goes through a coroutine download, a decode on the global thread
 * pool and a queued call back to the cache's own thread, where the sets and the cache are updated
 * and the signal goes out. A generation number travels with each download, so results begun before
 * a clear are dropped.
 */
#include "widgets/media/net_image_cache.h"

#include "network/plain_http.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

namespace {
constexpr qint64 kDefaultCapacity = 128LL * 1024 * 1024;

QImage decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // One premultiplied format costs four bytes a pixel, so 1000 by 500 counts as 2,000,000 bytes
    // against the capacity.
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}
} // namespace

NetImageCache::NetImageCache() { cache_.setMaxCost(kDefaultCapacity); }

NetImageCache &NetImageCache::instance() {
    static NetImageCache *cache = new NetImageCache();
    return *cache;
}

NetImageCache::State NetImageCache::request(const QString &url, QImage *out) {
    if (const QImage *img = cache_.object(url)) {
        if (out)
            *out = *img;
        return State::ready;
    }
    if (failed_.contains(url))
        return State::failed;
    if (!loading_.contains(url)) {
        loading_.insert(url);
        fetch_(url, generation_);
    }
    return State::loading;
}

void NetImageCache::clear() {
    cache_.clear();
    loading_.clear();
    failed_.clear();
    // Downloads still running carry the old number; without this step they would put old results
    // into the emptied cache.
    ++generation_;
}

QCoro::Task<> NetImageCache::fetch_(QString url, quint64 generation) {
    auto fetching = PlainHttp::get(QUrl(url));
    const PlainReply reply = co_await fetching;
    if (generation != generation_)
        co_return;
    if (!reply.isOk() || reply.body.isEmpty()) {
        decoded_(url, generation, QImage());
        co_return;
    }
    // The cache lives for the whole run, so the worker may post back to it.
    const QByteArray bytes = reply.body;
    QThreadPool::globalInstance()->start([this, url, generation, bytes] {
        const QImage image = decode(bytes);
        QMetaObject::invokeMethod(
            this, [this, url, generation, image] { decoded_(url, generation, image); }, Qt::QueuedConnection);
    });
}

void NetImageCache::decoded_(const QString &url, quint64 generation, const QImage &image) {
    if (generation != generation_)
        return;
    loading_.remove(url);
    if (image.isNull()) {
        failed_.insert(url);
        Q_EMIT finished(url, image);
        return;
    }
    // A picture larger than the whole cache is not kept, but those waiting get it.
    cache_.insert(url, new QImage(image), qMax<qint64>(1, image.sizeInBytes()));
    // Sends the argument, not the cached copy, which the insert may already have deleted.
    Q_EMIT finished(url, image);
}
