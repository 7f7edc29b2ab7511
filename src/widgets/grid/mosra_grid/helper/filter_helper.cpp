#include "widgets/grid/mosra_grid/helper/filter_helper.h"

#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

MosraRowFieldsPtr filterRowFields() {
    static const MosraRowFieldsPtr f = MosraRowFields::of(
        {FilterHelper::filterFieldColumn, FilterHelper::filterFieldType, FilterHelper::filterFieldValue});
    return f;
}

bool isNumberColumn(const MosraColumn &column) {
    const auto k = column.type->kind();
    return k == MosraColumnTypeKind::integer || k == MosraColumnTypeKind::decimal;
}

// A code unit folded as a case-insensitive comparison folds it: ASCII and
// Han characters (most of what is typed) without a table lookup.
inline char16_t filterFoldUnit(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (c >= 0x3400 && c < 0xA000)
        return c; // CJK ideographs have no case
    if (QChar::isSurrogate(c))
        return c; // a pair is folded whole: the search falls back where it has one
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// One filter row made ready for many rows: its search parsed once, and
// folded once for the case-insensitive search.
struct PreparedRow {
    MosraFilterType type;
    QString search;
    std::optional<double> searchNumber;
    // A search of digits, Han characters and other caseless characters
    // matches the same with or without case, and the case-sensitive search
    // is much faster.
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    std::u16string folded; // the search, each unit folded
    bool foldable = true;  // no surrogate pair: the folded search serves

    PreparedRow(MosraFilterType t, QString s, std::optional<double> n, Qt::CaseSensitivity c)
        : type(t), search(std::move(s)), searchNumber(n), cs(c) {
        folded.reserve(size_t(search.size()));
        for (QChar ch : search) {
            foldable = foldable && !ch.isSurrogate();
            folded.push_back(filterFoldUnit(ch.unicode()));
        }
    }
};

Qt::CaseSensitivity caseOf(const QString &search) {
    for (QChar c : search)
        if (c.toLower() != c || c.toUpper() != c || c.toCaseFolded() != c || c.toTitleCase() != c)
            return Qt::CaseInsensitive;
    return Qt::CaseSensitive;
}

// A cell's text for filtering: a missing value is the empty text.
struct CellText {
    const QString *view = nullptr;
    QString own;
    QStringView get() const { return view ? QStringView(*view) : QStringView(own); }
};

void textOf(const MosraCell *cell, CellText &out) {
    out.view = nullptr;
    out.own.clear();
    if (!cell)
        return;
    if ((out.view = MosraValue::stringIf(cell->value())))
        return;
    out.own = MosraValue::text(cell->value());
}

// The case-insensitive search of a short text against the folded search:
// each unit of the cell is folded as it is read, so nothing is made per cell
// (Qt's general search prepares hashes first, which costs more than the whole
// search in a cell's text).
bool filterContainsFolded(QStringView base, const PreparedRow &f) {
    const qsizetype m = qsizetype(f.folded.size());
    if (m == 0)
        return true;
    const qsizetype last = base.size() - m;
    if (last < 0)
        return false;
    if (last > 256 || !f.foldable)
        return base.contains(f.search, Qt::CaseInsensitive);
    const char16_t *h = base.utf16();
    const char16_t *n = f.folded.data();
    const char16_t first = n[0];
    for (qsizetype i = 0; i <= last; ++i) {
        if (filterFoldUnit(h[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < m && filterFoldUnit(h[i + k]) == n[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool textMatch(const PreparedRow &f, QStringView base) {
    const QStringView search = f.search;
    const Qt::CaseSensitivity cs = f.cs;
    switch (f.type.kind()) {
    case MosraFilterType::Contains: return filterContainsFolded(base, f);
    case MosraFilterType::Equals: return base.compare(search, cs) == 0;
    case MosraFilterType::StartsWith: return base.startsWith(search, cs);
    case MosraFilterType::EndsWith: return base.endsWith(search, cs);
    default: return false;
    }
}

bool orderMatch(MosraFilterType::Kind kind, int c) {
    switch (kind) {
    case MosraFilterType::GreaterThan: return c > 0;
    case MosraFilterType::GreaterThanOrEqualTo: return c >= 0;
    case MosraFilterType::LessThan: return c < 0;
    case MosraFilterType::LessThanOrEqualTo: return c <= 0;
    default: return false;
    }
}

// The verdict of one filter row on one cell; its text is made only when
// the comparison needs it.
bool matches(const PreparedRow &f, const MosraColumn &column, const MosraCell *cell, CellText &text) {
    const auto kind = f.type.kind();
    if (isNumberColumn(column)) {
        // Numbers compare as numbers: "12" equals 12.0; what is no number
        // matches no comparison.
        const bool byNumber = !f.type.isTextMatch() || (kind == MosraFilterType::Equals && f.searchNumber);
        if (byNumber) {
            std::optional<double> n;
            if (cell && MosraValue::isNumber(cell->value())) {
                n = MosraValue::real(cell->value());
            } else {
                textOf(cell, text);
                n = MosraNumberText::strToDouble(text.get().toString());
            }
            if (kind == MosraFilterType::Equals) {
                if (n)
                    return *n == *f.searchNumber;
            } else {
                if (!n || !f.searchNumber)
                    return false;
                return orderMatch(kind, *n < *f.searchNumber ? -1 : (*n > *f.searchNumber ? 1 : 0));
            }
        }
    }
    textOf(cell, text);
    if (f.type.isTextMatch())
        return textMatch(f, text.get());
    return orderMatch(kind, column.type->compare(text.get().toString(), f.search));
}

} // namespace

MosraRowPtr FilterHelper::createFilterRow() { return createFilterRow(FilterRowArgs{}); }

MosraRowPtr FilterHelper::createFilterRow(FilterRowArgs args) {
    return MosraRow::create(filterRowFields(),
                            {args.columnField, QVariant::fromValue(args.filterType), args.filterValue});
}

QString FilterHelper::columnOf(const MosraRow &r) {
    const MosraCell *c = r.cell(filterFieldColumn);
    return c ? MosraValue::text(c->value()) : QString();
}

MosraFilterType FilterHelper::typeOf(const MosraRow &r) {
    const MosraCell *c = r.cell(filterFieldType);
    if (c && c->value().canConvert<MosraFilterType>())
        return c->value().value<MosraFilterType>();
    return MosraFilterType::Contains;
}

QString FilterHelper::valueOf(const MosraRow &r) {
    const MosraCell *c = r.cell(filterFieldValue);
    return c ? MosraValue::text(c->value()) : QString();
}

bool FilterHelper::compareByFilterType(MosraFilterType type, const QString &base, const QString &search,
                                       const MosraColumn &column) {
    PreparedRow f{type, search, MosraNumberText::strToDouble(search), caseOf(search)};
    if (search.trimmed().isEmpty())
        f.searchNumber.reset();
    const MosraCell cell(base);
    CellText text;
    return matches(f, column, &cell, text);
}

bool FilterHelper::isFilteredColumn(const MosraColumn &column, const QList<MosraRowPtr> &filterRows) {
    for (const auto &r : filterRows) {
        const QString c = columnOf(*r);
        if (c == filterFieldAllColumns || c == column.field)
            return true;
    }
    return false;
}

std::function<void(const QList<MosraRowPtr> &, qsizetype)>
FilterHelper::cellsAheadOf(const QList<MosraRowPtr> &filterRows, const QList<MosraColumnPtr> &filterColumns) {
    for (const auto &r : filterRows) {
        const QString field = columnOf(*r);
        if (field == filterFieldAllColumns)
            continue;
        for (const auto &c : filterColumns)
            if (c->field == field)
                return [ahead = std::make_shared<MosraCellsAhead>(field)](const QList<MosraRowPtr> &rows, qsizetype i) {
                    (*ahead)(rows, i);
                };
    }
    return {};
}

FilterHelper::RowFilter FilterHelper::convertRowsToFilter(const QList<MosraRowPtr> &filterRows,
                                                          const QList<MosraColumnPtr> &filterColumns) {
    if (filterRows.isEmpty())
        return {};

    struct Rule {
        PreparedRow f;
        MosraColumnPtr column;     // one column, or
        bool allColumns = false;   // every filter column
        std::shared_ptr<MosraFieldLookup> lookup;
    };
    auto rules = std::make_shared<std::vector<Rule>>();
    QHash<QString, MosraColumnPtr> byField;
    for (const auto &c : filterColumns)
        byField.insert(c->field, c);

    for (const auto &r : filterRows) {
        const QString field = columnOf(*r);
        const QString search = valueOf(*r);
        PreparedRow f{typeOf(*r), search, std::nullopt, caseOf(search)};
        if (!search.trimmed().isEmpty())
            f.searchNumber = MosraNumberText::strToDouble(search);
        if (field == filterFieldAllColumns) {
            if (!filterColumns.isEmpty())
                rules->push_back({f, nullptr, true, nullptr});
            continue;
        }
        const MosraColumnPtr column = byField.value(field);
        if (!column)
            continue; // names no filter column: skipped
        rules->push_back({f, column, false, std::make_shared<MosraFieldLookup>(field)});
    }
    if (rules->empty())
        return [](const MosraRowPtr &) { return true; };

    // Per field list of the rows: the cells, in cell order, that belong to a
    // filter column, with that column.
    struct AllColumnsCells {
        const MosraRowFields *fields = nullptr;
        std::vector<std::pair<int, MosraColumn *>> cells;
    };
    auto allCells = std::make_shared<AllColumnsCells>();
    auto columnsByField = std::make_shared<QHash<QString, MosraColumnPtr>>(byField);

    return [rules, allCells, columnsByField](const MosraRowPtr &row) {
        CellText text;
        for (const Rule &rule : *rules) {
            if (rule.allColumns) {
                if (allCells->fields != row->fields().get()) {
                    allCells->fields = row->fields().get();
                    allCells->cells.clear();
                    for (int i = 0; i < row->cellCount(); ++i)
                        if (auto c = columnsByField->value(row->fieldAt(i)))
                            allCells->cells.emplace_back(i, c.get());
                }
                if (allCells->cells.empty())
                    continue; // undecided: no cell of a filter column
                bool any = false;
                for (const auto &[i, column] : allCells->cells) {
                    if (matches(rule.f, *column, &row->cellAt(i), text)) {
                        any = true;
                        break;
                    }
                }
                if (!any)
                    return false;
                continue;
            }
            if (!matches(rule.f, *rule.column, (*rule.lookup)(*row), text))
                return false;
        }
        return true;
    };
}
