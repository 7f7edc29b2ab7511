#pragma once

#include <QList>
#include <algorithm>
#include <utility>

// The children of a band whose spans meet the visible range [offset,
// offset + viewport], both ends inclusive, found by binary search on their
// start positions (children are laid end to end in walk order).
struct MosraVisibleRange {
    int first = 0; // first visible index
    int last = -1; // last visible index; last < first means none
    bool empty() const { return last < first; }
};

template <class Item, class Start, class Width>
MosraVisibleRange mosraVisibleRange(const QList<Item> &items, double offset, double viewport, Start start,
                                    Width width) {
    MosraVisibleRange r;
    if (items.isEmpty())
        return r;
    const double from = offset, to = offset + viewport;
    // first child whose end reaches the range start
    auto lo = std::partition_point(items.begin(), items.end(),
                                   [&](const Item &c) { return start(c) + width(c) < from; });
    // first child that starts after the range end
    auto hi = std::partition_point(lo, items.end(), [&](const Item &c) { return start(c) <= to; });
    r.first = int(lo - items.begin());
    r.last = int(hi - items.begin()) - 1;
    return r;
}
