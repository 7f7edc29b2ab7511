/*
 * Turns a column's settings and a cell's value into what the grid shows: alignment flags, display
 * and editing texts, titles and group keys. Cell text passes through the formatter when one
 * applies, then through the column type. A group pair fixes its key at construction but reads
 * width and position from its shared columns on each call.
 */
#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"

Qt::Alignment mosraTextAlignValue(MosraColumnTextAlign align) {
    switch (align) {
    case MosraColumnTextAlign::start: return Qt::AlignLeading;
    // AlignAbsolute pins the text to the physical side; without it Qt mirrors left and right in
    // right-to-left layouts, as it does for start and end.
    case MosraColumnTextAlign::left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case MosraColumnTextAlign::center: return Qt::AlignHCenter;
    case MosraColumnTextAlign::right: return Qt::AlignRight | Qt::AlignAbsolute;
    case MosraColumnTextAlign::end: return Qt::AlignTrailing;
    }
    return Qt::AlignLeading;
}

Qt::Alignment mosraAlignmentValue(MosraColumnTextAlign align) {
    return mosraTextAlignValue(align) | Qt::AlignVCenter;
}

QString MosraColumn::formattedValueForType(const QVariant &value) const {
    switch (type->kind()) {
    case MosraColumnTypeKind::integer: return type->asInteger().toStr(value);
    case MosraColumnTypeKind::decimal: return type->asDouble().toStr(value);
    default: return MosraValue::text(value);
    }
}

QString MosraColumn::formattedValueForDisplay(const MosraCell *cell) const {
    if (formatter && cell)
        return formattedValueForType(formatter(*cell));
    return formattedValueForType(cell ? cell->value() : QVariant());
}

QString MosraColumn::formattedValueForDisplayInEditing(const MosraCell *cell) const {
    const auto k = type->kind();
    const bool pickerKind = k == MosraColumnTypeKind::time || k == MosraColumnTypeKind::select ||
                            k == MosraColumnTypeKind::date;
    // Formatter output appears only in read-only or picker columns; elsewhere the raw value is
    // given, so formatted text is not edited as data.
    if (formatter && cell && applyFormatterInEditing && (readOnly || pickerKind))
        return formattedValueForType(formatter(*cell));
    return formattedValueForType(cell ? cell->value() : QVariant());
}

QString MosraColumn::titleWithGroup() const {
    if (!group || group->expandedColumn)
        return title;
    return group->title + QLatin1Char(' ') + title;
}

// ---- group pair

namespace {
// Group key text "g" with fields qty and price gives "g-qty-price", so runs of one group differ by
// their fields.
MosraKey pairKey(const MosraColumnGroupPtr &group, const QList<MosraColumnPtr> &columns) {
    QString text = group ? group->key.text() : QString();
    for (const auto &c : columns)
        text += QLatin1Char('-') + c->field;
    return MosraKey::value(text);
}
} // namespace

// The key is built from the members, as the parameters are already moved from; group and columns
// must stay declared before key.
MosraColumnGroupPair::MosraColumnGroupPair(MosraColumnGroupPtr group_, QList<MosraColumnPtr> columns_)
    : group(std::move(group_)), columns(std::move(columns_)), key(pairKey(group, columns)) {}

double MosraColumnGroupPair::width() const {
    double w = 0;
    for (const auto &c : columns)
        w += c->width;
    return w;
}

double MosraColumnGroupPair::startPosition() const { return columns.isEmpty() ? 0 : columns.first()->startPosition; }
