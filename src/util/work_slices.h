#pragma once

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

// The helper threads that take slices of a long job beside the caller (a
// long list's rows, a long reply's items): one fewer than the cores (the
// caller is one), at most seven; idle ones end after 30 s.
inline QThreadPool &slicePool() {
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

// Runs work(begin, end) over [0, count) in `slices` slices, taken in turn by
// the caller's thread and up to `helpers` of the pool's, and returns once
// every slice is done. The caller never waits for a thread to start: a pool
// thread that comes late (its core busy) finds the slices taken and leaves
// without running anything, so the caller is never much slower than alone.
// The work touches only its own items and no QObject.
inline void runSlices(qsizetype count, qsizetype slices, qsizetype helpers,
                      std::function<void(qsizetype, qsizetype)> work) {
    QThreadPool &pool = slicePool();
    helpers = std::min<qsizetype>({helpers, slices - 1, pool.maxThreadCount()});
    if (helpers < 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    struct Shared {
        std::atomic<qsizetype> next{0};
        std::atomic<qsizetype> done{0};
        qsizetype count, slices;
        std::function<void(qsizetype, qsizetype)> work; // run only for slices taken before the last is done
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->slices = slices;
    shared->work = std::move(work);
    const auto run = [](Shared &s) {
        for (qsizetype k; (k = s.next.fetch_add(1, std::memory_order_relaxed)) < s.slices;) {
            s.work(s.count * k / s.slices, s.count * (k + 1) / s.slices);
            if (s.done.fetch_add(1, std::memory_order_acq_rel) + 1 == s.slices)
                s.done.notify_all();
        }
    };
    for (qsizetype h = 0; h < helpers; ++h)
        pool.start([shared, run] { run(*shared); });
    run(*shared);
    // only slices already begun by a pool thread are left to wait for
    for (qsizetype d; (d = shared->done.load(std::memory_order_acquire)) < slices;)
        shared->done.wait(d, std::memory_order_acquire);
}
