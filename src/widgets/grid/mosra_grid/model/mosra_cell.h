#pragma once

#include <QVariant>

struct MosraColumn;
class MosraRow;

// One cell of a row. Lives inside its row; its column and row are linked when
// the row is handed to a grid. A grid holds millions of these, so a cell keeps
// only its value and its row: its column is found through the row's links, and
// a cached sort value that is the type's compare value of the cell's value is
// kept as a mark and made again when read (it follows from the value alone).
class MosraCell {
public:
    explicit MosraCell(QVariant value = {});
    // With a key taken beforehand (a row takes its cells' keys at once).
    MosraCell(QVariant value, quint64 key);
    MosraCell(const MosraCell &) = delete;
    MosraCell &operator=(const MosraCell &) = delete;
    MosraCell(MosraCell &&) noexcept = default;
    MosraCell &operator=(MosraCell &&) noexcept = default;

    quint64 key() const { return key_; }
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
    bool hasSortValue() const { return sortCache_ != quint64(SortCache::none); }
    // The cached sort value (none when there is none).
    QVariant sortValue() const;
    // The cache is the column type's compare value of the current value.
    bool sortsByCompareValue() const { return sortCache_ == quint64(SortCache::compareValue); }
    void setSortValue(QVariant v);
    void setSortValueToCompareValue() {
        if (sortCache_ == quint64(SortCache::kept))
            dropSortValue();
        setSortCache(SortCache::compareValue);
    }
    void dropSortValue();
    // Stores without the equality test and keeps nothing cached.
    void replaceValue(QVariant v);
    // The row that holds this cell; set by the row.
    void setHolder(MosraRow *row) { row_ = row; }

private:
    void setSortCache(SortCache c) { sortCache_ = quint64(c); }
    int indexInRow() const;

    quint64 key_ : 62;
    quint64 sortCache_ : 2;
    QVariant value_;
    MosraRow *row_ = nullptr;
};
