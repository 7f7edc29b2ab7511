#pragma once

#include <QThread>
#include <QtGlobal>
#include <algorithm>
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
