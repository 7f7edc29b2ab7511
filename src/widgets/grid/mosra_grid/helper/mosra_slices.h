#pragma once

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The threads that take pieces of a long list beside the caller: one fewer
// than the cores (the caller is one), at most seven; idle ones end after 30 s.
inline QThreadPool &mosraPiecePool() {
    static QThreadPool *const pool = [] {
        constexpr int kMaxThreads = 8;
        auto *p = new QThreadPool; // never destroyed: a late task may still be leaving at exit
        p->setObjectName(QStringLiteral("kelvo-pieces"));
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMaxThreads) - 1);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// Runs work(begin, end) over [0, count) in `pieces` pieces, taken in turn by
// the caller's thread and up to `helpers` of the pool's, and returns once
// every piece is done. The caller never waits for a thread to start: a pool
// thread that comes late (its core busy) finds the pieces taken and leaves
// without running anything, so the caller is never much slower than alone.
// The work touches only its own items and nothing of Qt's objects: rows,
// cells and values, never a QObject.
inline void mosraRunPieces(qsizetype count, qsizetype pieces, qsizetype helpers,
                           std::function<void(qsizetype, qsizetype)> work) {
    QThreadPool &pool = mosraPiecePool();
    helpers = std::min<qsizetype>({helpers, pieces - 1, pool.maxThreadCount()});
    if (helpers < 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    struct Shared {
        std::atomic<qsizetype> next{0};
        std::atomic<qsizetype> done{0};
        qsizetype count, pieces;
        std::function<void(qsizetype, qsizetype)> work; // run only for pieces taken before the last is done
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->pieces = pieces;
    shared->work = std::move(work);
    const auto run = [](Shared &s) {
        for (qsizetype k; (k = s.next.fetch_add(1, std::memory_order_relaxed)) < s.pieces;) {
            s.work(s.count * k / s.pieces, s.count * (k + 1) / s.pieces);
            if (s.done.fetch_add(1, std::memory_order_acq_rel) + 1 == s.pieces)
                s.done.notify_all();
        }
    };
    for (qsizetype h = 0; h < helpers; ++h)
        pool.start([shared, run] { run(*shared); });
    run(*shared);
    // only pieces already begun by a pool thread are left to wait for
    for (qsizetype d; (d = shared->done.load(std::memory_order_acquire)) < pieces;)
        shared->done.wait(d, std::memory_order_acquire);
}

// Runs work(begin, end) over [0, count) in slices on a few threads at once,
// the caller's thread among them. A list too short to repay more threads runs
// on the caller's thread alone, in one slice. A longer one is cut into several
// slices per thread, which the threads take in turn as each finishes one: a
// thread that loses its core to another program for a while makes fewer of
// them instead of holding up the rest.
template <class Work>
void mosraForSlices(qsizetype count, qsizetype minSlice, Work &&work) {
    constexpr qsizetype kMaxThreads = 8;
    constexpr qsizetype kSlicesPerThread = 8;
    const qsizetype cores = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, kMaxThreads);
    const qsizetype n = std::clamp<qsizetype>(count / std::max<qsizetype>(minSlice, 1), 1, cores);
    if (n <= 1) {
        if (count > 0)
            work(qsizetype(0), count);
        return;
    }
    // slices of about half the least that is split (at least eight per thread
    // when that leaves them an eighth of it): a ten times longer list is ten
    // times as many slices of the same size, its rows' blocks as large as before
    const qsizetype slice = std::max<qsizetype>(std::min(minSlice / 2, count / (n * kSlicesPerThread)), minSlice / 8);
    const qsizetype slices = std::max<qsizetype>(count / std::max<qsizetype>(slice, 1), n);
    mosraRunPieces(count, slices, n - 1, std::ref(work));
}

// Runs work(begin, end) over [0, count) in pieces of about `piece` items on
// the caller's thread and the pool's; a list under minCount runs on the
// caller's thread alone.
inline void mosraForPieces(qsizetype count, qsizetype minCount, qsizetype piece,
                           std::function<void(qsizetype, qsizetype)> work) {
    piece = std::max<qsizetype>(piece, 1);
    const qsizetype pieces = (count + piece - 1) / piece;
    if (count < minCount || pieces < 2) {
        if (count > 0)
            work(0, count);
        return;
    }
    mosraRunPieces(count, pieces, pieces - 1, std::move(work));
}

// The same object under a count of the slice's own: the rows a slice makes
// hold it without every thread counting on one shared count, which the cores
// would have to hand each other for every row.
template <class T>
std::shared_ptr<T> mosraSliceShared(const std::shared_ptr<T> &shared) {
    if (!shared)
        return shared;
    return std::shared_ptr<T>(std::make_shared<std::shared_ptr<T>>(shared), shared.get());
}
