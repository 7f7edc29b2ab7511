#pragma once

#include "util/work_slices.h"

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The grid's long lists share the helper threads of every long job.
inline QThreadPool &mosraPiecePool() { return slicePool(); }
inline void mosraRunPieces(qsizetype count, qsizetype pieces, qsizetype helpers,
                           std::function<void(qsizetype, qsizetype)> work) {
    runSlices(count, pieces, helpers, std::move(work));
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
