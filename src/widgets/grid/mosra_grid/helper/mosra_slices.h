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

// Runs work(begin, end) over [0, count) in slices on a few threads at once,
// the caller's thread taking the first slice, and returns when every slice is
// done. A list too short to repay starting threads runs on the caller's
// thread alone. The work touches only its own slice and nothing of Qt's
// objects: rows, cells and values, never a QObject.
template <class Work>
void mosraForSlices(qsizetype count, qsizetype minSlice, Work &&work) {
    constexpr qsizetype kMaxThreads = 8;
    const qsizetype cores = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, kMaxThreads);
    const qsizetype n = std::clamp<qsizetype>(count / std::max<qsizetype>(minSlice, 1), 1, cores);
    if (n <= 1) {
        if (count > 0)
            work(qsizetype(0), count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(n - 1));
    for (qsizetype k = 1; k < n; ++k)
        threads.emplace_back([&work, count, n, k] { work(count * k / n, count * (k + 1) / n); });
    work(qsizetype(0), count / n);
    for (std::thread &t : threads)
        t.join();
}

// The threads mosraForPieces hands pieces to: one fewer than the cores (the
// caller is one), at most seven; idle ones end after 30 s.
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

// Runs work(begin, end) over [0, count) in pieces of `piece` items, taken in
// turn by the caller's thread and the pool's, and returns once every piece is
// done. The caller never waits for a thread to start: a pool thread that
// comes late (its core busy) finds the pieces taken and leaves without
// running anything, so the caller is never much slower than alone. A list
// under minCount runs on the caller's thread alone. As with mosraForSlices,
// the work touches only its own items, never a QObject.
inline void mosraForPieces(qsizetype count, qsizetype minCount, qsizetype piece,
                           std::function<void(qsizetype, qsizetype)> work) {
    QThreadPool &pool = mosraPiecePool();
    piece = std::max<qsizetype>(piece, 1);
    const qsizetype pieces = (count + piece - 1) / piece;
    if (count < minCount || pieces < 2 || pool.maxThreadCount() < 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    struct Shared {
        std::atomic<qsizetype> next{0};
        std::atomic<qsizetype> done{0};
        qsizetype count, piece, pieces;
        std::function<void(qsizetype, qsizetype)> work; // run only for pieces taken before the last is done
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->piece = piece;
    shared->pieces = pieces;
    shared->work = std::move(work);
    const auto run = [](Shared &s) {
        for (qsizetype k; (k = s.next.fetch_add(1, std::memory_order_relaxed)) < s.pieces;) {
            s.work(k * s.piece, std::min(s.count, (k + 1) * s.piece));
            if (s.done.fetch_add(1, std::memory_order_acq_rel) + 1 == s.pieces)
                s.done.notify_all();
        }
    };
    const qsizetype helpers = std::min<qsizetype>(pieces - 1, pool.maxThreadCount());
    for (qsizetype h = 0; h < helpers; ++h)
        pool.start([shared, run] { run(*shared); });
    run(*shared);
    // only pieces already begun by a pool thread are left to wait for
    for (qsizetype d; (d = shared->done.load(std::memory_order_acquire)) < pieces;)
        shared->done.wait(d, std::memory_order_acquire);
}
