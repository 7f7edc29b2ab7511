// Columns: display order, frozen parts, hiding, sorting, moving, sizing and groups.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_column_group_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <QDate>
#include <deque>

// ---- queries

QList<int> MosraGridStateManager::columnIndexes() const {
    QList<int> out;
    for (int i = 0, n = int(refColumns_.length()); i < n; ++i)
        out.append(i);
    return out;
}

QList<int> MosraGridStateManager::columnIndexesForShowFrozen() const {
    QList<int> start, body, end;
    int i = 0;
    for (const MosraColumnPtr &c : refColumns_) {
        (c->frozen == MosraColumnFrozen::start ? start : c->frozen == MosraColumnFrozen::end ? end : body).append(i);
        ++i;
    }
    return start + body + end;
}

QList<int> MosraGridStateManager::columnIndexesByShowFrozen() const {
    return showFrozenColumn_ ? columnIndexesForShowFrozen() : columnIndexes();
}

std::optional<int> MosraGridStateManager::columnIndex(const MosraColumn &column) const {
    const QList<int> indexes = columnIndexesByShowFrozen();
    for (int p = 0; p < indexes.size(); ++p)
        if (refColumns_[indexes[p]]->field == column.field)
            return p;
    return std::nullopt;
}

MosraColumnPtr MosraGridStateManager::columnAtPosition(int columnIdx) const {
    const QList<int> indexes = columnIndexesByShowFrozen();
    if (columnIdx < 0 || columnIdx >= indexes.size())
        return nullptr;
    return refColumns_[indexes[columnIdx]];
}

MosraColumnPtr MosraGridStateManager::currentColumn() const {
    if (!currentCell_ || !currentCell_->hasColumn())
        return nullptr;
    const MosraColumn *c = &currentCell_->column();
    for (const MosraColumnPtr &p : refColumns_.originalRef())
        if (p.get() == c)
            return p;
    return nullptr;
}

std::optional<QString> MosraGridStateManager::currentColumnField() const {
    const auto c = currentColumn();
    return c ? std::optional<QString>(c->field) : std::nullopt;
}

bool MosraGridStateManager::hasSortedColumn() const {
    for (const MosraColumnPtr &c : refColumns_)
        if (c->sort != MosraColumnSort::none)
            return true;
    return false;
}

namespace {
QList<MosraColumnPtr> withFrozen(const FilteredList<MosraColumnPtr> &columns, MosraColumnFrozen frozen) {
    QList<MosraColumnPtr> out;
    for (const MosraColumnPtr &c : columns)
        if (c->frozen == frozen)
            out.append(c);
    return out;
}
double widthOf(const FilteredList<MosraColumnPtr> &columns, MosraColumnFrozen frozen) {
    double w = 0;
    for (const MosraColumnPtr &c : columns)
        if (c->frozen == frozen)
            w += c->width;
    return w;
}
} // namespace

QList<MosraColumnPtr> MosraGridStateManager::leftFrozenColumns() const {
    return withFrozen(refColumns_, MosraColumnFrozen::start);
}
QList<MosraColumnPtr> MosraGridStateManager::rightFrozenColumns() const {
    return withFrozen(refColumns_, MosraColumnFrozen::end);
}
QList<MosraColumnPtr> MosraGridStateManager::bodyColumns() const {
    return showFrozenColumn_ ? withFrozen(refColumns_, MosraColumnFrozen::none) : refColumns_.toList();
}
double MosraGridStateManager::leftFrozenColumnsWidth() const { return widthOf(refColumns_, MosraColumnFrozen::start); }
double MosraGridStateManager::rightFrozenColumnsWidth() const { return widthOf(refColumns_, MosraColumnFrozen::end); }

// ---- limits (true: refuse). Before the first layout nothing is refused.

bool MosraGridStateManager::limitToggleFrozenColumn(const MosraColumn &column, MosraColumnFrozen frozen) const {
    if (column.frozen != MosraColumnFrozen::none)
        return false;
    return frozen != MosraColumnFrozen::none && maxWidth_ && !enoughFrozenColumnsWidth(*maxWidth_ - column.width);
}

bool MosraGridStateManager::limitHideColumn(const MosraColumn &column, bool hide, double accumulateWidth) const {
    if (hide)
        return false;
    return column.frozen != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - (column.width + accumulateWidth));
}

bool MosraGridStateManager::limitMoveColumn(const MosraColumn &column, const MosraColumn &target) const {
    if (shownFrozen(column) != MosraColumnFrozen::none)
        return false;
    return shownFrozen(target) != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - column.width);
}

bool MosraGridStateManager::limitResizeColumn(const MosraColumn &column, double offset) const {
    return offset > 0 && shownFrozen(column) != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - offset);
}

// ---- changes

void MosraGridStateManager::hideColumn(const MosraColumnPtr &column, bool hide, bool notify) {
    if (column->hide == hide)
        return;
    if (!hide && limitHideColumn(*column, false))
        column->frozen = MosraColumnFrozen::none;
    column->hide = hide;
    refColumns_.update();
    resetCurrentState(false);
    resetShowFrozenColumn();
    updateVisibilityLayout();
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::toggleFrozenColumn(const MosraColumnPtr &column, MosraColumnFrozen frozen) {
    if (limitToggleFrozenColumn(*column, frozen))
        return;
    column->frozen = column->frozen != MosraColumnFrozen::none ? MosraColumnFrozen::none : frozen;
    resetCurrentState(false);
    resetShowFrozenColumn();
    updateVisibilityLayout();
    notifyListeners();
}

void MosraGridStateManager::moveColumn(const MosraColumnPtr &column, const MosraColumnPtr &target) {
    if (limitMoveColumn(*column, *target))
        return;
    qsizetype from = -1, to = -1;
    for (qsizetype i = 0; i < refColumns_.length(); ++i) {
        if (refColumns_[i]->key == column->key)
            from = i;
        if (refColumns_[i]->key == target->key)
            to = i;
    }
    if (from < 0 || to < 0)
        return;
    using F = MosraColumnFrozen;
    const F fc = shownFrozen(*column), ft = shownFrozen(*target);
    qsizetype at = to;
    if (fc == ft)
        at = to;
    else if (ft == F::end && to < from)
        at = to + 1;
    else if (ft == F::start && from < to)
        at = to - 1;
    else if (fc == F::start && to < from)
        at = to + 1;
    else if (fc == F::end && from < to)
        at = to - 1;
    // While frozen parts are not shown the columns keep their frozen sides.
    if (showFrozenColumn_)
        column->frozen = target->frozen;
    const MosraColumnPtr moved = refColumns_.removeAt(from);
    refColumns_.insert(at, moved);
    updateCurrentCellPosition();
    resetShowFrozenColumn();
    updateVisibilityLayout();
    notifyListeners();
}

void MosraGridStateManager::toggleSortColumn(const MosraColumnPtr &column) {
    switch (column->sort) {
    case MosraColumnSort::none: sortAscending(column); break;
    case MosraColumnSort::ascending: sortDescending(column); break;
    case MosraColumnSort::descending: sortBySortIdx(); break;
    }
    updateCurrentCellPosition();
    notifyListeners();
}

void MosraGridStateManager::sortAscending(const MosraColumnPtr &column, bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    column->sort = MosraColumnSort::ascending;
    sortRowsBy(column, false);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortDescending(const MosraColumnPtr &column, bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    column->sort = MosraColumnSort::descending;
    sortRowsBy(column, true);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortBySortIdx(bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    refRows_.sortBy([](const MosraRowPtr &r) { return r->sortIdx; },
                    [](const std::optional<int> &a, const std::optional<int> &b) {
                        if (a.has_value() != b.has_value())
                            return !a.has_value();
                        return a && *a < *b;
                    });
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortRowsBy(const MosraColumnPtr &column, bool descending) {
    const MosraColumnType &type = *column->type;
    const QList<MosraRowPtr> &all = refRows_.originalRef();
    MosraFieldLookup lookup(column->field);
    // Each row's sort value, once; none is kept apart and sorts first. A
    // cell whose cached sort value is its compare value is read in place
    // where that value is the cell's own (or, in a decimal column, orders
    // as the cell's own value does).
    const MosraColumnTypeKind kind = type.kind();
    const auto valueIsCompareValue = [](const MosraColumnType &t) {
        const MosraColumnTypeKind k = t.kind();
        return k != MosraColumnTypeKind::integer && k != MosraColumnTypeKind::decimal && k != MosraColumnTypeKind::date;
    };
    const bool byNumber = type.ordersByNumber();
    std::vector<qsizetype> order, nones;
    order.reserve(size_t(all.size()));
    std::vector<std::pair<double, qsizetype>> numbers; // when ordered by number
    std::vector<const QVariant *> values;              // otherwise
    std::deque<QVariant> made; // sort values that are not the cells' own
    if (byNumber)
        numbers.reserve(size_t(all.size()));
    else
        values.assign(size_t(all.size()), nullptr);
    bool allDays = kind == MosraColumnTypeKind::date;
    for (qsizetype i = 0; i < all.size(); ++i) {
        MosraCell *cell = lookup(*all[i]);
        const MosraColumn *linked = cell ? all[i]->columnOfCell(all[i]->indexOfCell(cell)) : nullptr;
        if (!linked) {
            if (byNumber)
                nones.push_back(i);
            continue;
        }
        const QVariant *v = nullptr;
        if (!cell->hasSortValue()) {
            v = &made.emplace_back(cell->valueForSorting());
        } else if (cell->sortsByCompareValue() && valueIsCompareValue(*linked->type)) {
            v = &cell->value();
        } else if (byNumber && cell->sortsByCompareValue() && linked->type.get() == &type &&
                   kind == MosraColumnTypeKind::decimal) {
            numbers.emplace_back(type.orderNumber(cell->value()), i); // a real's compare value orders as the value
            continue;
        } else {
            v = &made.emplace_back(cell->sortValue());
        }
        if (v->isNull()) {
            if (byNumber)
                nones.push_back(i);
            continue;
        }
        if (byNumber) {
            numbers.emplace_back(type.orderNumber(*v), i);
            if (!made.empty() && v == &made.back())
                made.pop_back(); // read: not needed any more
            continue;
        }
        values[size_t(i)] = v;
        allDays = allDays && MosraValue::typeIdOf(*v) == QMetaType::QDate;
    }
    // Keys are made once per row and compared plainly, so the order is a
    // strict weak one; stable, so equal values keep their order.
    auto sortKeyed = [&](auto &keyed) {
        if (descending)
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
        else
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &k : keyed)
            order.push_back(k.second);
    };
    if (byNumber) {
        sortKeyed(numbers);
    } else if (allDays) {
        // Dates order by their text, which is the order of the day numbers.
        std::vector<std::pair<double, qsizetype>> keyed;
        keyed.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (!values[i])
                nones.push_back(qsizetype(i));
            else
                keyed.emplace_back(double(values[i]->toDate().toJulianDay()), qsizetype(i));
        }
        sortKeyed(keyed);
    } else {
        // The texts are copied side by side and the first four code units of
        // each packed into one number: most comparisons end on that number,
        // and the rest read memory that lies together instead of cells
        // scattered over the heap. Ties go by position, which gives what a
        // stable sort gives.
        struct TextKey {
            quint64 head;
            quint32 at;
            quint32 length;
            qsizetype index;
        };
        std::vector<char16_t> chars;
        std::vector<TextKey> keyed;
        keyed.reserve(values.size());
        QString own;
        for (size_t i = 0; i < values.size(); ++i) {
            if (!values[i]) {
                nones.push_back(qsizetype(i));
                continue;
            }
            const QString *s = MosraValue::stringIf(*values[i]);
            if (!s) {
                own = MosraValue::text(*values[i]);
                s = &own;
            }
            const auto *u = reinterpret_cast<const char16_t *>(s->utf16());
            const qsizetype n = s->size();
            quint64 head = 0;
            for (qsizetype k = 0; k < 4; ++k)
                head = (head << 16) | (k < n ? quint64(u[k]) : 0);
            keyed.push_back({head, quint32(chars.size()), quint32(n), qsizetype(i)});
            chars.insert(chars.end(), u, u + n);
        }
        const char16_t *base = chars.data();
        const auto textOf = [base](const TextKey &k) { return QStringView(base + k.at, qsizetype(k.length)); };
        const auto byText = [&](const TextKey &a, const TextKey &b) {
            if (a.head != b.head)
                return a.head < b.head ? -1 : 1;
            if (a.length <= 4 && b.length <= 4 && a.length == b.length)
                return 0;
            return textOf(a).compare(textOf(b));
        };
        if (descending)
            std::sort(keyed.begin(), keyed.end(), [&](const TextKey &a, const TextKey &b) {
                const int c = byText(a, b);
                return c != 0 ? c > 0 : a.index < b.index;
            });
        else
            std::sort(keyed.begin(), keyed.end(), [&](const TextKey &a, const TextKey &b) {
                const int c = byText(a, b);
                return c != 0 ? c < 0 : a.index < b.index;
            });
        for (const TextKey &k : keyed)
            order.push_back(k.index);
    }
    order.insert(descending ? order.end() : order.begin(), nones.begin(), nones.end());
    refRows_.reorder(order);
}

// ---- sizing

std::unique_ptr<MosraResize<MosraColumnPtr>>
MosraGridStateManager::getColumnsResizeHelper(const MosraColumn &column, const QList<MosraColumnPtr> &columns,
                                              double offset) const {
    const quint64 key = column.key;
    return MosraResizeHelper::items<MosraColumnPtr>(
        offset, columns,
        {.isMainItem = [key](const MosraColumnPtr &c) { return c->key == key; },
         .getItemSize = [](const MosraColumnPtr &c) { return c->width; },
         .getItemMinSize = [](const MosraColumnPtr &c) { return c->minWidth; },
         .setItemSize = [](const MosraColumnPtr &c, double s) { c->width = s; }},
        columnsResizeMode());
}

bool MosraGridStateManager::updateResizeColumns(const MosraColumn &column, double offset) {
    if (offset == 0 || columnsResizeMode() != MosraResizeMode::pushAndPull)
        return false;
    const QList<MosraColumnPtr> items =
        showFrozenColumn_ ? leftFrozenColumns() + bodyColumns() + rightFrozenColumns() : columns();
    return getColumnsResizeHelper(column, items, offset)->update();
}

void MosraGridStateManager::resizeColumn(const MosraColumnPtr &column, double offset) {
    if (columnsResizeMode() == MosraResizeMode::none || !column->enableDropToResize)
        return;
    if (limitResizeColumn(*column, offset))
        return;
    if (columnsResizeMode() == MosraResizeMode::normal) {
        const double width = std::max(column->minWidth, column->width + offset);
        const bool hitMinimum = width != column->width + offset;
        column->width = width;
        if (hitMinimum)
            return;
    } else if (!updateResizeColumns(*column, offset)) {
        return;
    }
    deactivateColumnsAutoSize();
    notifyResizingListeners();
    scrollByDirection(MosraMoveDirection::right, correctHorizontalOffset());
}

// ---- groups

void MosraGridStateManager::setRefColumnGroups(FilteredList<MosraColumnGroupPtr> groups) {
    if (!groups.isEmpty())
        showColumnGroups_ = true;
    refColumnGroups_ = std::move(groups);
    if (refColumnGroups_->isEmpty())
        return;
    const QList<MosraColumnGroupPtr> list = refColumnGroups_->toList();
    for (const MosraColumnPtr &c : refColumns_)
        c->group = MosraColumnGroupHelper::getParentGroupIfExistsFromList(list, c->field);
}

QList<MosraColumnGroupPtr> MosraGridStateManager::columnGroups() const {
    return refColumnGroups_ ? refColumnGroups_->toList() : QList<MosraColumnGroupPtr>();
}

bool MosraGridStateManager::hasColumnGroups() const { return refColumnGroups_ && !refColumnGroups_->isEmpty(); }

int MosraGridStateManager::columnGroupDepth(const QList<MosraColumnGroupPtr> &groups) const {
    return MosraColumnGroupHelper::maxDepth(groups);
}

QList<MosraColumnGroupPair> MosraGridStateManager::separateLinkedGroup(const QList<MosraColumnGroupPtr> &groups,
                                                                       const QList<MosraColumnPtr> &columns) const {
    return MosraColumnGroupHelper::separateLinkedGroup(groups, columns);
}
