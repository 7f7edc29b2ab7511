// Filter rows and the rows' filter built from them.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/filter_helper.h"

#include <QSet>

// Filter rows with an empty value are dropped, so they never reach the filter built from this
// list.
void MosraGridStateManager::setFilterRows(const QList<MosraRowPtr> &rows) {
    const QList<MosraRowPtr> given = rows; // may be filterRows_ itself
    filterRows_.clear();
    for (const MosraRowPtr &r : given)
        if (!FilterHelper::valueOf(*r).isEmpty())
            filterRows_.append(r);
}

void MosraGridStateManager::setFilter(std::function<bool(const MosraRowPtr &)> filter, bool notify,
                                      FilteredList<MosraRowPtr>::Ahead ahead) {
    // An empty filter also forgets the filter rows and the row states. The states are cleared
    // through the full list, so hidden rows are covered too.
    if (!filter) {
        for (const MosraRowPtr &r : refRows_.originalRef())
            r->state = MosraRowState::none;
        filterRows_.clear();
        refRows_.setFilter(nullptr);
    } else {
        // Every row's state goes back to none in the same pass that first
        // filters it; rows added or changed later stay visible until the
        // filter is set again.
        auto firstPass = std::make_shared<bool>(true);
        // The flag is shared because the list keeps the filter after this call returns. Clearing
        // it right afterwards relies on the list having run the filter over its rows inside
        // setFilter.
        refRows_.setFilter([filter = std::move(filter), firstPass](const MosraRowPtr &r) {
            if (*firstPass && r->state != MosraRowState::none)
                r->state = MosraRowState::none;
            return r->state != MosraRowState::none || filter(r);
        }, std::move(ahead));
        *firstPass = false;
    }
    // Filtering changes which row stands at which index, so the current state is reset before
    // listeners look at it.
    resetCurrentState(false);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setFilterWithFilterRows(const QList<MosraRowPtr> &rows) {
    setFilterRows(rows);
    QList<MosraColumnPtr> filterColumns;
    // Columns without a filter menu item take no part in the filter.
    for (const MosraColumnPtr &c : refColumns_)
        if (c->enableFilterMenuItem)
            filterColumns.append(c);
    // With paging, setFilter stays silent because resetPage notifies once the page fits the new
    // row count. Listeners thus get one notice and do not see the old page range over the new
    // rows.
    const bool paginated = isPaginated();
    setFilter(FilterHelper::convertRowsToFilter(filterRows_, filterColumns), !paginated,
              FilterHelper::cellsAheadOf(filterRows_, filterColumns));
    if (paginated)
        resetPage();
}

// A field can have several filter rows; they come back in their stored order.
QList<MosraRowPtr> MosraGridStateManager::filterRowsByField(const QString &field) const {
    QList<MosraRowPtr> out;
    for (const MosraRowPtr &r : filterRows_)
        if (FilterHelper::columnOf(*r) == field)
            out.append(r);
    return out;
}

bool MosraGridStateManager::isFilteredColumn(const MosraColumn &column) const {
    // Both parts are needed, since setFilterRows by itself stores rows without applying a filter.
    return hasFilter() && FilterHelper::isFilteredColumn(column, filterRows_);
}

void MosraGridStateManager::removeColumnsInFilterRows(const QList<MosraColumnPtr> &columns) {
    if (filterRows_.isEmpty())
        return;
    QSet<QString> fields;
    for (const MosraColumnPtr &c : columns)
        fields.insert(c->field);
    // The remaining rows go through setFilterWithFilterRows, so the filter, the current state and
    // the page follow the removal.
    QList<MosraRowPtr> rest;
    for (const MosraRowPtr &r : filterRows_)
        if (!fields.contains(FilterHelper::columnOf(*r)))
            rest.append(r);
    setFilterWithFilterRows(rest);
}

void MosraGridStateManager::showFilterPopup(const MosraColumnPtr &calledColumn) {
    if (showFilterPopup_)
        showFilterPopup_(*this, calledColumn);
}
