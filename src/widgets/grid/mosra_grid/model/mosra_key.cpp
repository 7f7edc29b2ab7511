#include "widgets/grid/mosra_grid/model/mosra_key.h"

#include <atomic>

namespace {
std::atomic<quint64> nextMosraId{1};
}

// Each thread takes its ids from the counter in batches: the threads that make
// a long list's rows side by side do not all write one counter.
constexpr quint64 kIdBatch = quint64(1) << 16;

quint64 mosraNewIds(quint64 count) {
    thread_local quint64 next = 0;
    thread_local quint64 end = 0;
    if (end - next < count) {
        const quint64 take = count > kIdBatch ? count : kIdBatch;
        next = nextMosraId.fetch_add(take, std::memory_order_relaxed);
        end = next + take;
    }
    const quint64 first = next;
    next += count;
    return first;
}

quint64 mosraNewId() { return mosraNewIds(1); }

QString MosraKey::text() const {
    if (isValueKey())
        return value_;
    // Five hex digits of a mixed id, as short hashes are usually shown.
    quint64 h = id_ * 0x9E3779B97F4A7C15ull;
    return QStringLiteral("[#%1]").arg(uint((h >> 40) & 0xFFFFF), 5, 16, QLatin1Char('0'));
}
