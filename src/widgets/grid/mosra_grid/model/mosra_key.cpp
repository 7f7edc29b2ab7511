#include "widgets/grid/mosra_grid/model/mosra_key.h"

#include <atomic>

namespace {
std::atomic<quint64> nextMosraId{1};
}

quint64 mosraNewId() { return nextMosraId.fetch_add(1, std::memory_order_relaxed); }

quint64 mosraNewIds(quint64 count) { return nextMosraId.fetch_add(count, std::memory_order_relaxed); }

QString MosraKey::text() const {
    if (isValueKey())
        return value_;
    // Five hex digits of a mixed id, as short hashes are usually shown.
    quint64 h = id_ * 0x9E3779B97F4A7C15ull;
    return QStringLiteral("[#%1]").arg(uint((h >> 40) & 0xFFFFF), 5, 16, QLatin1Char('0'));
}
