// The selection besides the current cell: a rectangle, a text-like run of
// cells or whole rows; the text Ctrl+C copies.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <algorithm>

void MosraGridStateManager::setSelectingMode(MosraGridSelectingMode mode, bool notify) {
    // Setting the same mode again keeps the selection; a real change drops it, since rows and
    // positions are read differently in each mode.
    if (selectingMode_ == mode)
        return;
    currentSelectingRows_.clear();
    currentSelectingPosition_.reset();
    selectingMode_ = mode;
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::clearCurrentSelecting() {
    currentSelectingPosition_.reset();
    currentSelectingRows_.clear();
}

void MosraGridStateManager::setCurrentSelectingPosition(std::optional<MosraGridCellPosition> position, bool notify) {
    if (selectingMode_ == MosraGridSelectingMode::none || position == currentSelectingPosition_)
        return;
    // An invalid position is not refused but clears the selection's end.
    currentSelectingPosition_ = isInvalidCellPosition(position) ? std::nullopt : position;
    // In row mode the rows between the current row and the new position are collected as well.
    // That call is told not to notify, which leaves it to the line below.
    if (selectingMode_ == MosraGridSelectingMode::row && currentSelectingPosition_ && currentCell_)
        setCurrentSelectingRowsByRange(currentRowIdx(), currentSelectingPosition_->rowIdx, false);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setCurrentSelectingPositionByCellKey(std::optional<quint64> key) {
    // Without a key the selection stays as it was.
    if (!key)
        return;
    setCurrentSelectingPosition(cellPositionByCellKey(key), false);
}

void MosraGridStateManager::setCurrentSelectingRowsByRange(std::optional<int> from, std::optional<int> to, bool notify) {
    if (selectingMode_ != MosraGridSelectingMode::row || !from || !to)
        return;
    // The ends may come in either order: from 5 to 2 selects rows 2 to 5.
    const int a = std::min(*from, *to), b = std::max(*from, *to);
    // A range that leaves the visible list is dropped whole, and the earlier selection stays.
    if (a < 0 || b >= refRows_.length())
        return;
    currentSelectingRows_.clear();
    for (int i = a; i <= b; ++i)
        currentSelectingRows_.append(refRows_[i]);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setAllCurrentSelecting() {
    if (refRows_.isEmpty() || selectingMode_ == MosraGridSelectingMode::none)
        return;
    const MosraGridCellPosition last{int(refColumns_.length()) - 1, int(refRows_.length()) - 1};
    if (selectingMode_ == MosraGridSelectingMode::row) {
        // Row mode keeps an existing current cell, as the rows are selected by range and not from
        // that cell.
        if (!currentCell_)
            setCurrentCell(firstCell(), 0, false);
        // Written directly: setCurrentSelectingPosition would collect only the rows from the
        // current one on, while the next call takes them from 0.
        currentSelectingPosition_ = last;
        setCurrentSelectingRowsByRange(0, last.rowIdx);
        return;
    }
    // The first and the last cell become the two ends of the selection, so the current cell has to
    // move to the first one before the end is set.
    setCurrentCell(firstCell(), 0, false);
    if (isEditing_)
        setEditing(false, false);
    setCurrentSelectingPosition(last);
}

void MosraGridStateManager::toggleSelectingRow(std::optional<int> rowIdx) {
    if (selectingMode_ != MosraGridSelectingMode::row || !rowIdx || *rowIdx < 0 || *rowIdx >= refRows_.length())
        return;
    const MosraRowPtr row = refRows_[*rowIdx];
    // Rows are matched by key. A newly selected row goes to the end of the list, so
    // currentSelectingText gives the rows in the order they were picked.
    const auto it = std::find_if(currentSelectingRows_.begin(), currentSelectingRows_.end(),
                                 [&](const MosraRowPtr &r) { return r->key() == row->key(); });
    if (it != currentSelectingRows_.end())
        currentSelectingRows_.erase(it);
    else
        currentSelectingRows_.append(row);
    notifyListeners();
}

bool MosraGridStateManager::isSelectingInteraction() const {
    // A held key alone is not enough: without a current cell the selection has no start.
    return selectingMode_ != MosraGridSelectingMode::none && (keyPressed_.shift || keyPressed_.ctrl) && currentCell_;
}

bool MosraGridStateManager::isSelectedCell(const MosraColumn &column, int rowIdx) const {
    // Whole rows are answered by isSelectedRow instead.
    if (selectingMode_ == MosraGridSelectingMode::none || selectingMode_ == MosraGridSelectingMode::row)
        return false;
    if (!currentCellPosition_ || !currentSelectingPosition_ || !currentCellPosition_->columnIdx ||
        !currentSelectingPosition_->columnIdx)
        return false;
    const auto columnIdx = columnIndex(column);
    if (!columnIdx)
        return false;
    // The current cell and the selecting position are opposite ends, in no fixed order, hence the
    // minimum and maximum below.
    const MosraGridCellPosition &a = *currentCellPosition_, &b = *currentSelectingPosition_;
    const int top = std::min(a.rowIdx, b.rowIdx), bottom = std::max(a.rowIdx, b.rowIdx);
    const int col = *columnIdx;
    if (selectingMode_ == MosraGridSelectingMode::cell) {
        return rowIdx >= top && rowIdx <= bottom && col >= std::min(*a.columnIdx, *b.columnIdx) &&
               col <= std::max(*a.columnIdx, *b.columnIdx);
    }
    // horizontal: read row by row, like text
    int start, end;
    if (a.rowIdx == b.rowIdx) {
        start = std::min(*a.columnIdx, *b.columnIdx);
        end = std::max(*a.columnIdx, *b.columnIdx);
    } else {
        // Only the rows decide which end comes first; the columns are not sorted. From row 2,
        // column 3 to row 4, column 1, the run takes row 2 from column 3 on, all of row 3, and row
        // 4 up to column 1.
        const MosraGridCellPosition &first = a.rowIdx < b.rowIdx ? a : b;
        const MosraGridCellPosition &second = a.rowIdx < b.rowIdx ? b : a;
        start = *first.columnIdx;
        end = *second.columnIdx;
    }
    // A run within one row is bounded on both sides; over several rows the first is bounded only
    // on the left and the last only on the right.
    if (top == bottom)
        return rowIdx == top && col >= start && col <= end;
    if (rowIdx == top)
        return col >= start;
    if (rowIdx == bottom)
        return col <= end;
    return rowIdx > top && rowIdx < bottom;
}

bool MosraGridStateManager::isSelectedRow(quint64 rowKey) const {
    if (selectingMode_ != MosraGridSelectingMode::row)
        return false;
    return std::any_of(currentSelectingRows_.begin(), currentSelectingRows_.end(),
                       [&](const MosraRowPtr &r) { return r->key() == rowKey; });
}

// Selected rows come first, then the cells between the two positions, then the current cell alone.
// Tabs part the cells and line breaks the rows.
QString MosraGridStateManager::currentSelectingText() const {
    auto cellText = [](const MosraRowPtr &row, const MosraColumnPtr &column) {
        // A missing column or cell gives empty text and still takes its place, so the columns
        // after it stay aligned.
        const MosraCell *cell = column ? row->cell(column->field) : nullptr;
        return cell ? MosraValue::text(cell->value()) : QString();
    };
    const int columnCount = int(refColumns_.length());
    if (selectingMode_ == MosraGridSelectingMode::row && !currentSelectingRows_.isEmpty()) {
        QStringList lines;
        for (const MosraRowPtr &row : currentSelectingRows_) {
            QStringList cells;
            for (int c = 0; c < columnCount; ++c)
                cells.append(cellText(row, columnAtPosition(c)));
            lines.append(cells.join(QLatin1Char('\t')));
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (currentCellPosition_ && currentSelectingPosition_ && currentCellPosition_->columnIdx &&
        currentSelectingPosition_->columnIdx) {
        const auto &a = *currentCellPosition_, &b = *currentSelectingPosition_;
        QStringList lines;
        for (int r = std::min(a.rowIdx, b.rowIdx); r <= std::max(a.rowIdx, b.rowIdx); ++r) {
            const MosraRowPtr row = getRowByIdx(r);
            // A position past the end of the list adds no line, not even an empty one.
            if (!row)
                continue;
            QStringList cells;
            for (int c = std::min(*a.columnIdx, *b.columnIdx); c <= std::max(*a.columnIdx, *b.columnIdx); ++c)
                cells.append(cellText(row, columnAtPosition(c)));
            lines.append(cells.join(QLatin1Char('\t')));
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (!currentCellPosition_)
        return {};
    return currentCell_ ? MosraValue::text(currentCell_->value()) : QString();
}

void MosraGridStateManager::handleAfterSelectingRow(MosraCell *cell, const QVariant &value) {
    changeCellValue(cell, value);
    setKeepFocus(true, false);
    // Comes last, so that listeners find both the new value and the kept focus.
    notifyListeners();
}
