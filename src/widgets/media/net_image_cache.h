#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

// Pictures of the delivery host for every view: each address is downloaded once
// per run (however many views ask at once), decoded on a worker thread rather
// than while painting, and kept in a cache bounded by decoded size. An address
// that failed is not asked for again in this run.
class NetImageCache : public QObject {
    Q_OBJECT
public:
    enum class State { loading, ready, failed };

    static NetImageCache &instance();

    // Where the address stands; starts its download when it is new. `out` gets
    // the picture when it is ready.
    State request(const QString &url, QImage *out = nullptr);

    void setCapacityBytes(qint64 bytes) { cache_.setMaxCost(bytes); }
    qint64 capacityBytes() const { return cache_.maxCost(); }
    // Forgets everything (tests, and a change of the delivery host).
    void clear();

Q_SIGNALS:
    // The download and decoding of `url` ended; `image` is null when it failed.
    void finished(const QString &url, const QImage &image);

private:
    NetImageCache();
    QCoro::Task<> fetch_(QString url, quint64 generation);
    void decoded_(const QString &url, quint64 generation, const QImage &image);

    QCache<QString, QImage> cache_;
    QSet<QString> loading_;
    QSet<QString> failed_;
    quint64 generation_ = 0;
};
