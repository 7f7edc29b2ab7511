// Rows: the visible list, checking, adding, removing and moving rows while
// sortIdx, the current cell and the selection stay consistent; row dragging.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

#include <QSet>
#include <cmath>

void MosraGridStateManager::setRefRows(FilteredList<MosraRowPtr> rows) {
    // The unfiltered list is handed over, so rows hidden by a filter are initialized too. It must
    // be read before the move on the next line leaves rows empty.
    initializeRows(refColumns_.originalRef(), rows.originalRef());
    refRows_ = std::move(rows);
}

MosraRowPtr MosraGridStateManager::currentRow() const {
    if (!currentCellPosition_ || refRows_.isEmpty())
        return nullptr;
    // A position that outlived its row gives null here, because getRowByIdx checks the index
    // against the visible length.
    return getRowByIdx(currentCellPosition_->rowIdx);
}

std::optional<int> MosraGridStateManager::currentRowIdx() const {
    return currentCellPosition_ ? std::optional<int>(currentCellPosition_->rowIdx) : std::nullopt;
}

MosraRowPtr MosraGridStateManager::getRowByIdx(std::optional<int> rowIdx) const {
    if (!rowIdx || *rowIdx < 0 || *rowIdx >= refRows_.length())
        return nullptr;
    return refRows_[*rowIdx];
}

QList<MosraRowPtr> MosraGridStateManager::checkedRows() const {
    QList<MosraRowPtr> out;
    for (const MosraRowPtr &r : refRows_)
        if (r->checked)
            out.append(r);
    return out;
}

// No value means that checked and unchecked rows are mixed. Each visible row is compared with the
// first one, and an empty list counts as unchecked.
std::optional<bool> MosraGridStateManager::tristateCheckedRow() const {
    if (refRows_.isEmpty())
        return false;
    const bool first = refRows_.first()->checked;
    for (const MosraRowPtr &r : refRows_)
        if (r->checked != first)
            return std::nullopt;
    return first;
}

// Looks the row up by key among the visible rows and sets the flag on the list's own object. A row
// that is filtered out is left alone, with neither callback nor notification.
void MosraGridStateManager::setRowChecked(const MosraRowPtr &row, bool flag) {
    if (!row)
        return;
    for (const MosraRowPtr &r : refRows_) {
        if (r->key() != row->key())
            continue;
        r->checked = flag;
        if (onRowChecked)
            onRowChecked(MosraGridOnRowCheckedEvent::one(r, flag));
        notifyListeners();
        return;
    }
}

// Changes the visible rows only and, unlike setRowChecked, does not call onRowChecked.
void MosraGridStateManager::toggleAllRowChecked(bool flag) {
    for (const MosraRowPtr &r : refRows_)
        r->checked = flag;
    notifyListeners();
}

std::optional<int> MosraGridStateManager::getRowIdxByOffset(double y) {
    const double h = rowTotalHeight();
    const double offset = scroll_ ? scroll_->verticalOffset() : 0;
    // Turns y into a distance from the top of the first row. With a body top of 80, a scroll
    // offset of 50 and rows 20 high, y = 100 gives 100 - 30 = 70, and 70 / 20 rounds down to row
    // 3.
    const double inRows = y - (bodyTopOffset() - offset);
    // A negative distance lies above the first row, and a row height of zero would break the
    // division below.
    if (inRows < 0 || h <= 0)
        return std::nullopt;
    const qsizetype i = qsizetype(std::floor(inRows / h));
    return i < refRows_.length() ? std::optional<int>(int(i)) : std::nullopt;
}

// Turns an index on the page into one in the whole list: on page 3 with 10 rows a page, index 4
// becomes 24. Up to page 1 the index stays as it is.
int MosraGridStateManager::pagedIndex(int index) const { return page_ > 1 ? index + (page_ - 1) * pageSize : index; }

void MosraGridStateManager::insertRowsAt(int index, QList<MosraRowPtr> rows) {
    if (rows.isEmpty())
        return;
    for (const MosraRowPtr &r : std::as_const(rows))
        r->state = MosraRowState::added;
    // Only the test uses the position in the whole list; insertAll gets the index on the page. A
    // position at or past the end appends instead.
    if (pagedIndex(index) < refRows_.originalLength())
        refRows_.insertAll(index, std::move(rows));
    else
        refRows_.addAll(std::move(rows));
    // The list has grown, so the page is set again to its own number.
    if (isPaginated())
        setPage(page_, false);
}

// Rows added later are prepared for every column, hidden ones too, so that
// their cells know their column when that column is shown and sorted.

void MosraGridStateManager::appendRows(const QList<MosraRowPtr> &rows) {
    appendPreparedRows(int(rows.size()), [&](InitializeRowsArgs args) {
        initializeRows(refColumns_.originalRef(), rows, args);
        return rows;
    });
}

// Rows this grid reads no cell of as they come in (no filter, order or total
// asks for every row's values) wait to be read before their cells are made.
bool MosraGridStateManager::rowsMayComeUnread() const {
    if (hasFilter() || hasSortedColumn())
        return false;
    // Walks the unfiltered column list, so a hidden column with a total also prevents unread rows.
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        if (c->showTotal)
            return false;
    return true;
}

void MosraGridStateManager::appendRows(qsizetype count, const MosraRowSliceMaker &slice) {
    appendPreparedRows(int(count), [&](InitializeRowsArgs args) {
        args.unread = rowsMayComeUnread();
        return makeRows(refColumns_.originalRef(), count, args, slice);
    });
}

void MosraGridStateManager::prependRows(const QList<MosraRowPtr> &rows) {
    prependPreparedRows(int(rows.size()), [&](InitializeRowsArgs args) {
        initializeRows(refColumns_.originalRef(), rows, args);
        return rows;
    });
}

void MosraGridStateManager::prependRows(qsizetype count, const MosraRowSliceMaker &slice) {
    prependPreparedRows(int(count), [&](InitializeRowsArgs args) {
        args.unread = rowsMayComeUnread();
        return makeRows(refColumns_.originalRef(), count, args, slice);
    });
}

// Makes a gap in the numbering right after the last visible row. If that row has sortIdx 4 and two
// rows come, start is 5, old numbers from 5 up grow by 2, and 5 and 6 are free for the new rows.
void MosraGridStateManager::appendPreparedRows(int n, const std::function<QList<MosraRowPtr>(InitializeRowsArgs)> &prepared) {
    if (n <= 0)
        return;
    const int start = refRows_.isEmpty() ? 0 : refRows_.last()->sortIdx.value_or(0) + 1;
    // Runs over the unfiltered list, since hidden rows hold numbers as well, and before the
    // insertion, so that the new rows are not shifted themselves.
    for (const MosraRowPtr &r : refRows_.originalRef())
        if (r->sortIdx && *r->sortIdx >= start)
            *r->sortIdx += n;
    insertRowsAt(int(refRows_.length()), prepared({.forceApplySortIdx = true, .start = start}));
    notifyListeners();
}

// Mirror of appendPreparedRows: lower numbers move down to make the gap before the first visible
// row. If that row has sortIdx 0 and three rows come, start is -3, so negative numbers are normal
// here.
void MosraGridStateManager::prependPreparedRows(int n, const std::function<QList<MosraRowPtr>(InitializeRowsArgs)> &prepared) {
    if (n <= 0)
        return;
    const int s = refRows_.isEmpty() ? 0 : refRows_.first()->sortIdx.value_or(0);
    for (const MosraRowPtr &r : refRows_.originalRef())
        if (r->sortIdx && *r->sortIdx < s)
            *r->sortIdx -= n;
    insertRowsAt(0, prepared({.forceApplySortIdx = true, .start = s - n}));
    // The old rows now sit n places lower, so the current cell moves with its row. The jump puts
    // the first old row at the top: 3 new rows of height 45 give offset 135.
    if (currentCellPosition_) {
        setCurrentCellPosition(MosraGridCellPosition{currentCellPosition_->columnIdx, currentCellPosition_->rowIdx + n});
        if (scroll_)
            scroll_->vertical->jumpTo(n * rowTotalHeight());
    }
    // The selection's other end moves by the same n, so that it still spans the same rows.
    if (currentSelectingPosition_)
        currentSelectingPosition_->rowIdx += n;
    notifyListeners();
}

void MosraGridStateManager::insertRows(int index, const QList<MosraRowPtr> &rows, bool notify) {
    // An index equal to the visible length is allowed and means after the last row; anything
    // beyond is ignored.
    if (rows.isEmpty() || index < 0 || index > refRows_.length())
        return;
    const int n = int(rows.size());
    auto &all = refRows_.originalRef();
    if (hasSortedColumn()) {
        // After the last row there is no row to take the number from: the
        // new rows come after every number in use.
        int s = 0;
        const int at = pagedIndex(index);
        // The new rows take over the number of the row at their place. If it has 3 and two rows
        // come, they start at 3, and the old numbers from 3 up grow by 2.
        if (at < all.size()) {
            s = all[at]->sortIdx.value_or(0);
        } else {
            for (const MosraRowPtr &r : all)
                if (r->sortIdx)
                    s = std::max(s, *r->sortIdx + 1);
        }
        initializeRows(refColumns_.originalRef(), rows, {.forceApplySortIdx = true, .start = s});
        // Must come before insertRowsAt, or the new rows, whose numbers start at s, would be
        // shifted too.
        for (const MosraRowPtr &r : all)
            if (r->sortIdx && *r->sortIdx >= s)
                *r->sortIdx += n;
        insertRowsAt(index, rows);
    } else {
        initializeRows(refColumns_.originalRef(), rows);
        insertRowsAt(index, rows);
        // Without a sorted column the list order is the numbering, so the whole list is counted
        // afresh from 0.
        int i = 0;
        for (const MosraRowPtr &r : refRows_.originalRef())
            r->sortIdx = i++;
    }
    updateCurrentCellPosition();
    // A selection end at or below the insertion point has moved down with its row; one above it
    // stays.
    if (currentSelectingPosition_ && currentSelectingPosition_->rowIdx >= index)
        currentSelectingPosition_->rowIdx += n;
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::removeRows(const QList<MosraRowPtr> &rows) {
    if (rows.isEmpty())
        return;
    QSet<quint64> keys;
    for (const MosraRowPtr &r : rows)
        keys.insert(r->key());
    // Must happen before the removal, while the current index still leads to its row.
    if (const MosraRowPtr current = currentRow(); current && keys.contains(current->key()))
        resetCurrentState(false);
    // The selection follows its cell; its row is kept alive until then.
    MosraRowPtr selectedRow;
    MosraCell *selected = nullptr;
    // Cell and row are noted before the removal, since rowIdx counts places in the old list.
    if (currentSelectingPosition_ && currentSelectingPosition_->columnIdx) {
        selected = cellAt(*currentSelectingPosition_->columnIdx, currentSelectingPosition_->rowIdx);
        selectedRow = getRowByIdx(currentSelectingPosition_->rowIdx);
    }
    refRows_.removeWhereFromOriginal([&](const MosraRowPtr &r) { return keys.contains(r->key()); });
    updateCurrentCellPosition();
    if (currentSelectingPosition_) {
        std::optional<MosraGridCellPosition> pos;
        // The selection survives only if its row was not removed and is still visible; otherwise
        // pos stays empty and clears it.
        if (selected && !keys.contains(selectedRow->key()))
            if (auto rowIdx = visibleIndexOfRow(selectedRow.get()))
                if (auto columnIdx = columnIdxByCellKeyAndRowIdx(selected->key(), *rowIdx))
                    pos = MosraGridCellPosition{columnIdx, *rowIdx};
        currentSelectingPosition_ = pos;
    }
    currentSelectingRows_.removeIf([&](const MosraRowPtr &r) { return keys.contains(r->key()); });
    notifyListeners();
}

void MosraGridStateManager::removeCurrentRow() {
    if (!currentCellPosition_)
        return;
    // An index past the end removes nothing, but the current state is reset all the same.
    if (currentCellPosition_->rowIdx < refRows_.length())
        refRows_.removeAt(currentCellPosition_->rowIdx);
    resetCurrentState(false);
    notifyListeners();
}

void MosraGridStateManager::removeAllRows() {
    // Counts the unfiltered rows, so a list whose rows are all filtered out is still cleared.
    if (refRows_.originalLength() == 0)
        return;
    refRows_.clearFromOriginal();
    resetCurrentState(false);
}

void MosraGridStateManager::clearRows() {
    refRows_.clear();
    // These are shared pointers, which would keep the cleared rows alive.
    currentSelectingRows_.clear();
    resetCurrentState(true);
}

void MosraGridStateManager::moveRowsByIndex(const QList<MosraRowPtr> &rows, int index) {
    if (rows.isEmpty())
        return;
    // The target is a place in the list after the moved rows are taken out, so it must leave room
    // for them. Moving 3 of 10 rows to index 9 gives 7, which is the end of the 7 rows that
    // remain.
    if (index + rows.size() > refRows_.length())
        index = int(refRows_.length() - rows.size());
    // Moving more rows than are visible makes the index negative above.
    index = std::max(index, 0);
    QSet<quint64> keys;
    for (const MosraRowPtr &r : rows)
        keys.insert(r->key());
    refRows_.removeWhereFromOriginal([&](const MosraRowPtr &r) { return keys.contains(r->key()); });
    if (pagedIndex(index) < refRows_.originalLength())
        refRows_.insertAll(index, rows);
    else
        refRows_.addAll(rows);
    // Numbers the whole list again, so that the order by sortIdx is the order just made.
    int i = 0;
    for (const MosraRowPtr &r : refRows_.originalRef())
        r->sortIdx = i++;
    updateCurrentCellPosition();
    notifyListeners();
}

// ---- dragging rows

void MosraGridStateManager::setIsDraggingRow(bool flag, bool notify) {
    // Both the start and the end of a drag empty the dragged rows and the target, so setDragRows
    // has to be called after the flag is switched on.
    if (isDraggingRow_ == flag)
        return;
    isDraggingRow_ = flag;
    dragRows_.clear();
    dragTargetRowIdx_.reset();
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setDragRows(const QList<MosraRowPtr> &rows, bool notify) {
    dragRows_ = rows;
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setDragTargetRowIdx(std::optional<int> rowIdx, bool notify) {
    // Moving the pointer within one target row causes no notification.
    if (dragTargetRowIdx_ == rowIdx)
        return;
    dragTargetRowIdx_ = rowIdx;
    if (notify)
        notifyListeners();
}

bool MosraGridStateManager::isRowIdxDragTarget(int rowIdx) const {
    // The target covers as many rows as are dragged: target 4 with 3 dragged rows covers 4, 5 and
    // 6.
    return dragTargetRowIdx_ && *dragTargetRowIdx_ <= rowIdx && rowIdx < *dragTargetRowIdx_ + dragRows_.size();
}

bool MosraGridStateManager::isRowIdxTopDragTarget(int rowIdx) const {
    // The top edge is marked only if the whole block fits: with 10 rows and 3 dragged, target 8
    // would end at 11 and gets no mark.
    return dragTargetRowIdx_ && *dragTargetRowIdx_ == rowIdx && rowIdx + dragRows_.size() <= refRows_.length();
}

bool MosraGridStateManager::isRowIdxBottomDragTarget(int rowIdx) const {
    // The last covered row: target 4 with 3 dragged rows gives row 6, as 4 + 3 equals 6 + 1.
    return dragTargetRowIdx_ && *dragTargetRowIdx_ + dragRows_.size() == rowIdx + 1;
}
