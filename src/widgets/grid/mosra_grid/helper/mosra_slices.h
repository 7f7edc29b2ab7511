#pragma once

#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Runs work(begin, end) over [0, count) in slices on a few threads at once,
// the caller's thread among them, and returns when every slice is done. A
// list too short to repay starting threads runs on the caller's thread alone,
// in one slice. A longer one is cut into several slices per thread, which the
// threads take in turn as each finishes one: a thread that loses its core to
// another program for a while makes fewer of them instead of holding up the
// rest. The work touches only its own slice and nothing of Qt's objects: rows,
// cells and values, never a QObject.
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
    std::atomic<qsizetype> next{0};
    const auto take = [&work, &next, count, slices] {
        for (qsizetype k = next.fetch_add(1, std::memory_order_relaxed); k < slices;
             k = next.fetch_add(1, std::memory_order_relaxed))
            work(count * k / slices, count * (k + 1) / slices);
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(n - 1));
    for (qsizetype k = 1; k < n; ++k)
        threads.emplace_back(take);
    take();
    for (std::thread &t : threads)
        t.join();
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
