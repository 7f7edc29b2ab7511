#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_key.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <stdexcept>

MosraCell::MosraCell(QVariant value) : key_(mosraNewId()), hasSortValue_(0), value_(std::move(value)) {}

void MosraCell::setValue(const QVariant &value) {
    if (MosraValue::equals(value_, value))
        return;
    value_ = value;
    dropSortValue();
}

MosraColumn &MosraCell::column() const {
    if (!column_)
        throw std::logic_error("MosraCell: column read before the row was handed to a grid");
    return *column_;
}

MosraRow &MosraCell::row() const {
    if (!row_)
        throw std::logic_error("MosraCell: row read before the row was handed to a grid");
    return *row_;
}

QVariant MosraCell::valueForSorting() {
    if (hasSortValue_)
        return sortValue_;
    MosraColumn &col = column();
    if (col.formatter && !value_.isNull())
        setSortValue(col.formatter(*this));
    else
        setSortValue(col.type->makeCompareValue(value_));
    return sortValue_;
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

MosraRow::MosraRow(MosraRowFieldsPtr fields, QVariantList values) : fields_(std::move(fields)), key_(mosraNewId()) {
    const int n = fields_->count();
    cells_.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        cells_.emplace_back(i < values.size() ? std::move(values[i]) : QVariant());
}

MosraRowPtr MosraRow::create(MosraRowFieldsPtr fields, QVariantList values) {
    return std::make_shared<MosraRow>(std::move(fields), std::move(values));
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
