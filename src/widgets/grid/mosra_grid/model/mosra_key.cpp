#include "widgets/grid/mosra_grid/model/mosra_key.h"

#include <atomic>

quint64 mosraNewId() {
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

QString MosraKey::text() const {
    if (isValueKey())
        return value_;
    // Five hex digits of a mixed id, as short hashes are usually shown.
    quint64 h = id_ * 0x9E3779B97F4A7C15ull;
    return QStringLiteral("[#%1]").arg(uint((h >> 40) & 0xFFFFF), 5, 16, QLatin1Char('0'));
}
