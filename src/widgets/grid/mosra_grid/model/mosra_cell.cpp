#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_key.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <algorithm>
#include <stdexcept>

MosraCell::MosraCell(QVariant value)
    : key_(mosraNewId()), sortCache_(quint64(SortCache::none)), value_(std::move(value)) {}

MosraCell::MosraCell(QVariant value, quint64 key)
    : key_(key), sortCache_(quint64(SortCache::none)), value_(std::move(value)) {}

void MosraCell::setValue(const QVariant &value) {
    if (MosraValue::equals(value_, value))
        return;
    value_ = value;
    dropSortValue();
    if (row_)
        row_->noteValueChange();
}

void MosraCell::replaceValue(QVariant v) {
    value_ = std::move(v);
    dropSortValue();
    if (row_)
        row_->noteValueChange();
}

int MosraCell::indexInRow() const { return row_->indexOfCell(this); }

bool MosraCell::hasColumn() const { return row_ && row_->columnOfCell(indexInRow()); }

MosraColumn &MosraCell::column() const {
    MosraColumn *c = row_ ? row_->columnOfCell(indexInRow()) : nullptr;
    if (!c)
        throw std::logic_error("MosraCell: column read before the row was handed to a grid");
    return *c;
}

MosraRow &MosraCell::row() const {
    if (!hasColumn())
        throw std::logic_error("MosraCell: row read before the row was handed to a grid");
    return *row_;
}

QVariant MosraCell::sortValue() const {
    switch (SortCache(sortCache_)) {
    case SortCache::compareValue: return column().type->makeCompareValue(value_);
    case SortCache::kept: {
        const QVariant *v = row_ ? row_->keptSortValue(indexInRow()) : nullptr;
        return v ? *v : QVariant();
    }
    case SortCache::none: break;
    }
    return {};
}

void MosraCell::setSortValue(QVariant v) {
    if (!row_)
        throw std::logic_error("MosraCell: a sort value kept outside a row");
    row_->keepSortValue(indexInRow(), std::move(v));
    setSortCache(SortCache::kept);
}

void MosraCell::dropSortValue() {
    if (sortCache_ == quint64(SortCache::kept) && row_)
        row_->dropKeptSortValue(indexInRow());
    setSortCache(SortCache::none);
}

QVariant MosraCell::valueForSorting() {
    if (hasSortValue())
        return sortValue();
    MosraColumn &col = column();
    if (col.formatter && !value_.isNull()) {
        setSortValue(col.formatter(*this));
        return sortValue();
    }
    setSortValueToCompareValue();
    return col.type->makeCompareValue(value_);
}

// ---- row

std::shared_ptr<const MosraRowFields> MosraRowFields::of(const QStringList &names) {
    return std::make_shared<const MosraRowFields>(names);
}

MosraRowFields::MosraRowFields(const QStringList &names) : names_(names) {
    index_.reserve(names.size());
    for (int i = int(names.size()) - 1; i >= 0; --i)
        index_.insert(names[i], i);
}

MosraRow::MosraRow(MosraRowFieldsPtr fields, QVariantList values)
    : MosraRow(std::move(fields), values.data(), values.size()) {}

MosraRow::MosraRow(MosraRowFieldsPtr fields, QVariant *values, qsizetype count) : fields_(std::move(fields)) {
    const int n = fields_->count();
    // the row's key and its cells' keys, taken at once
    key_ = mosraNewIds(quint64(n) + 1);
    cells_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        cells_.emplace_back(i < count ? std::move(values[i]) : QVariant(), key_ + 1 + quint64(i));
        cells_.back().setHolder(this);
    }
}

void MosraRow::unlink() {
    links_.reset();
    keptSortValues_.reset();
    for (MosraCell &c : cells_)
        c.dropSortValue();
}

const QVariant *MosraRow::keptSortValue(int i) const {
    if (keptSortValues_)
        for (const auto &[at, v] : *keptSortValues_)
            if (at == i)
                return &v;
    return nullptr;
}

void MosraRow::keepSortValue(int i, QVariant v) {
    if (!keptSortValues_)
        keptSortValues_ = std::make_unique<std::vector<std::pair<int, QVariant>>>();
    for (auto &[at, kept] : *keptSortValues_)
        if (at == i) {
            kept = std::move(v);
            return;
        }
    keptSortValues_->emplace_back(i, std::move(v));
}

void MosraRow::dropKeptSortValue(int i) {
    if (!keptSortValues_)
        return;
    auto &kept = *keptSortValues_;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [i](const auto &e) { return e.first == i; }), kept.end());
    if (kept.empty())
        keptSortValues_.reset();
}

MosraRowPtr MosraRow::create(MosraRowFieldsPtr fields, QVariantList values) {
    return std::make_shared<MosraRow>(std::move(fields), std::move(values));
}

MosraRowPtr MosraRow::createFrom(MosraRowFieldsPtr fields, QVariant *values, qsizetype count) {
    return std::make_shared<MosraRow>(std::move(fields), values, count);
}

MosraRowPtr MosraRow::create(const QList<std::pair<QString, QVariant>> &cells) {
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : cells) {
        names.append(field);
        values.append(value);
    }
    return create(MosraRowFields::of(names), std::move(values));
}

MosraRowPtr MosraRow::create(std::initializer_list<std::pair<QString, QVariant>> cells) {
    return create(QList<std::pair<QString, QVariant>>(cells));
}

MosraCell *MosraRow::cell(const QString &field) {
    const int i = fields_->indexOf(field);
    return i < 0 ? nullptr : &cells_[size_t(i)];
}

const MosraCell *MosraRow::cell(const QString &field) const {
    const int i = fields_->indexOf(field);
    return i < 0 ? nullptr : &cells_[size_t(i)];
}
