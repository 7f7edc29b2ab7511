#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_filter_type.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QList>
#include <QString>
#include <functional>

// Filter rows are rows of three cells: "column" (a field, or all columns),
// "type" (a MosraFilterType) and "value" (the search text).
class FilterHelper {
public:
    FilterHelper() = delete;

    static inline const QString filterFieldColumn = QStringLiteral("column");
    static inline const QString filterFieldType = QStringLiteral("type");
    static inline const QString filterFieldValue = QStringLiteral("value");
    static inline const QString filterFieldAllColumns = QStringLiteral("mosraFilterAllColumns");

    static MosraRowPtr createFilterRow(struct FilterRowArgs args);
    static MosraRowPtr createFilterRow();

    // The parts of a filter row.
    static QString columnOf(const MosraRow &filterRow);
    static MosraFilterType typeOf(const MosraRow &filterRow);
    static QString valueOf(const MosraRow &filterRow);

    using RowFilter = std::function<bool(const MosraRowPtr &)>;
    // The rows' filter for these filter rows over these filter columns: the
    // rows combine with AND, an all-columns row ORs the columns. A filter
    // row that applies to none of the filter columns does not filter.
    // An empty function when there are no filter rows.
    static RowFilter convertRowsToFilter(const QList<MosraRowPtr> &filterRows,
                                         const QList<MosraColumnPtr> &filterColumns);

    // What the filter reads of the rows ahead of the one it tests: the cells
    // of the first filter row's column (none for an all-columns row).
    static std::function<void(const QList<MosraRowPtr> &, qsizetype)>
    cellsAheadOf(const QList<MosraRowPtr> &filterRows, const QList<MosraColumnPtr> &filterColumns);

    static bool compareByFilterType(MosraFilterType type, const QString &base, const QString &search,
                                    const MosraColumn &column);
    static bool compareOr(bool a, bool b) { return a || b; }
    static bool isFilteredColumn(const MosraColumn &column, const QList<MosraRowPtr> &filterRows);
};

struct FilterRowArgs {
    QString columnField = FilterHelper::filterFieldAllColumns;
    MosraFilterType filterType = MosraFilterType::Contains;
    QString filterValue;
};
