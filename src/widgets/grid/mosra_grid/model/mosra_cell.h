#pragma once

#include <QVariant>

struct MosraColumn;
class MosraRow;

// One cell of a row. Lives inside its row's own block, in field order, and
// never moves; its column and row are linked when the row is handed to a grid.
// A grid holds millions of these, so a cell keeps only its value and its row:
// its key follows from the row's (a row takes its cells' keys at once), its
// column is found through the row's links, and a cached sort value that is
// the type's compare value of the cell's value is kept as a mark and made
// again when read (it follows from the value alone).
class MosraCell {
public:
    // A loose cell, of no row: it has no key (0), no column and keeps no sort value.
    explicit MosraCell(QVariant value = {}) : value_(std::move(value)), rowAndCache_(0) {}
    MosraCell(QVariant value, MosraRow *row) : value_(std::move(value)), rowAndCache_(quintptr(row)) {}
    MosraCell(const MosraCell &) = delete;
    MosraCell &operator=(const MosraCell &) = delete;

    quint64 key() const;
    const QVariant &value() const { return value_; }
    // An equal value changes nothing; another one drops the cached sort value.
    void setValue(const QVariant &value);

    bool hasColumn() const;
    // Reading these before the row was handed to a grid is a programming error.
    MosraColumn &column() const;
    MosraRow &row() const;

    // The cached sort value, or the formatter's result or the type's compare
    // value, computed once and kept.
    QVariant valueForSorting();

    // Engine internals.
    enum class SortCache : quint8 { none, compareValue, kept };
    bool hasSortValue() const { return sortCacheBits() != quintptr(SortCache::none); }
    // The cached sort value (none when there is none).
    QVariant sortValue() const;
    // The cache is the column type's compare value of the current value.
    bool sortsByCompareValue() const { return sortCacheBits() == quintptr(SortCache::compareValue); }
    void setSortValue(QVariant v);
    void setSortValueToCompareValue() {
        if (sortCacheBits() == quintptr(SortCache::kept))
            dropSortValue();
        setSortCache(SortCache::compareValue);
    }
    void dropSortValue();
    // Stores without the equality test and keeps nothing cached.
    void replaceValue(QVariant v);

private:
    friend class MosraRow;
    // A row's cell taking the bytes of `from` (variants move bytewise) and
    // leaving it empty: no variant made and destroyed on the way.
    struct Taken {};
    MosraCell(Taken, QVariant &from, MosraRow *row) noexcept;

    // The row's address is a multiple of 8: its low bits carry the sort cache.
    static constexpr quintptr kCacheBits = 3;
    MosraRow *holder() const { return reinterpret_cast<MosraRow *>(rowAndCache_ & ~kCacheBits); }
    quintptr sortCacheBits() const { return rowAndCache_ & kCacheBits; }
    void setSortCache(SortCache c) { rowAndCache_ = (rowAndCache_ & ~kCacheBits) | quintptr(c); }
    int indexInRow() const;

    QVariant value_;
    quintptr rowAndCache_;
};
