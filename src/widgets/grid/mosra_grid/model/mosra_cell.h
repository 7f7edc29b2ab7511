#pragma once

#include <QVariant>

struct MosraColumn;
class MosraRow;

// One cell of a row. Lives inside its row; its column and row are linked when
// the row is handed to a grid.
class MosraCell {
public:
    explicit MosraCell(QVariant value = {});
    MosraCell(const MosraCell &) = delete;
    MosraCell &operator=(const MosraCell &) = delete;
    MosraCell(MosraCell &&) noexcept = default;
    MosraCell &operator=(MosraCell &&) noexcept = default;

    quint64 key() const { return key_; }
    const QVariant &value() const { return value_; }
    // An equal value changes nothing; another one drops the cached sort value.
    void setValue(const QVariant &value);

    bool hasColumn() const { return column_ != nullptr; }
    // Reading these before the row was handed to a grid is a programming error.
    MosraColumn &column() const;
    MosraRow &row() const;

    // The cached sort value, or the formatter's result or the type's compare
    // value, computed once and kept.
    QVariant valueForSorting();

    // Engine internals.
    void link(MosraColumn *column, MosraRow *row) {
        column_ = column;
        row_ = row;
    }
    bool hasSortValue() const { return hasSortValue_; }
    const QVariant &sortValue() const { return sortValue_; }
    void setSortValue(QVariant v) {
        sortValue_ = std::move(v);
        hasSortValue_ = true;
    }
    void dropSortValue() {
        sortValue_.clear();
        hasSortValue_ = false;
    }
    // Stores without the equality test and keeps nothing cached.
    void replaceValue(QVariant v) {
        value_ = std::move(v);
        dropSortValue();
    }

private:
    quint64 key_ : 63;
    quint64 hasSortValue_ : 1;
    QVariant value_;
    QVariant sortValue_;
    MosraColumn *column_ = nullptr;
    MosraRow *row_ = nullptr;
};
