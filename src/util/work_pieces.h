#pragma once

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

// The threads that take pieces of a long job beside the caller (a long
// list's rows, a long reply's parts): one fewer than the cores (the caller is
// one), at most seven; idle ones end after 30 s.
inline QThreadPool &piecePool() {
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
// The work touches only its own items and no QObject.
inline void runPieces(qsizetype count, qsizetype pieces, qsizetype helpers,
                      std::function<void(qsizetype, qsizetype)> work) {
    QThreadPool &pool = piecePool();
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
