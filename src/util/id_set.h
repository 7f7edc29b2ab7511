#pragma once

#include <QList>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <vector>

// A set of record ids asked "is this one in?" once for every loaded row. Ids
// of one list lie close together, so the set is a bitmap over their range (a
// bit per id, a few kilobytes that stay in the cache) instead of a hash table
// whose probes miss it once a list holds a few hundred thousand rows; ids
// spread too thinly for a bitmap go in a hash set.
class IdSet {
public:
    explicit IdSet(const QList<int> &ids) {
        if (ids.isEmpty())
            return;
        const auto [lo, hi] = std::minmax_element(ids.cbegin(), ids.cend());
        const std::int64_t span = std::int64_t(*hi) - *lo + 1;
        if (span <= 64 * std::int64_t(ids.size()) + 4096) {
            base_ = *lo;
            words_.assign(size_t((span + 63) / 64), 0);
            for (int id : ids) {
                const std::uint64_t at = std::uint64_t(std::int64_t(id) - base_);
                words_[at / 64] |= std::uint64_t(1) << (at % 64);
            }
        } else {
            sparse_ = QSet<int>(ids.cbegin(), ids.cend());
        }
    }

    bool contains(int id) const {
        if (words_.empty())
            return !sparse_.isEmpty() && sparse_.contains(id);
        const std::uint64_t at = std::uint64_t(std::int64_t(id) - base_);
        return at / 64 < words_.size() && (words_[at / 64] >> (at % 64) & 1) != 0;
    }

private:
    std::int64_t base_ = 0;
    std::vector<std::uint64_t> words_;
    QSet<int> sparse_;
};
