// Editing: the editing flag, storing edited and pasted values; grid focus.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"
#include "util/toast.h"

#include <algorithm>

namespace {

// Text that is no value of an int or double column is refused, not stored.
QString refusalText(const MosraColumn &column) {
    // The title leads the message so that the toast names the column. Anything but an integer
    // column gets the number wording, which fits because castValueByColumnType refuses values for
    // integer and decimal columns alone.
    return column.title + (column.type->kind() == MosraColumnTypeKind::integer ? QStringLiteral("只能填写整数")
                                                                               : QStringLiteral("只能填写数字"));
}

} // namespace

// In select mode the flag stays as it is. A request to start editing in a column that does not
// allow it is turned into a request to stop, so an edit that is already running ends instead of
// carrying on there.
void MosraGridStateManager::setEditing(bool flag, bool notify) {
    if (isSelectMode())
        return;
    const MosraColumnPtr column = currentColumn();
    if (!column || !column->enableEditingMode)
        flag = false;
    // With no current cell, or when the flag already has this value, the selection is kept and no
    // listener is told.
    if (!currentCell_ || flag == isEditing_)
        return;
    isEditing_ = flag;
    // The selection is dropped both when editing starts and when it ends.
    clearCurrentSelecting();
    if (notify)
        notifyListeners();
}

// Passes false for notify, so listeners are not told of the change from here.
void MosraGridStateManager::toggleEditing() { setEditing(!isEditing_, false); }

// An empty result means the text was refused, and the callers must then leave the cell as it was.
// Column kinds other than integer and decimal take the value unchanged.
std::optional<QVariant> MosraGridStateManager::castValueByColumnType(const QVariant &value,
                                                                     const MosraColumn &column) const {
    const auto kind = column.type->kind();
    if (kind != MosraColumnTypeKind::integer && kind != MosraColumnTypeKind::decimal)
        return value;
    // A value that is already a number skips the text parsing. For a decimal column an int 3 is
    // turned into the double 3.0, so later reads find one type.
    if (MosraValue::isNumber(value))
        return kind == MosraColumnTypeKind::decimal ? QVariant(value.toDouble()) : value;
    const QString text = MosraValue::text(value);
    if (kind == MosraColumnTypeKind::integer) {
        const auto n = column.type->asInteger().toInt(text);
        return n ? std::optional<QVariant>(QVariant(*n)) : std::nullopt;
    }
    const auto d = column.type->asDouble().toDouble(text);
    return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
}

// Returns true once the value is stored and false for each refusal. The checks run before anything
// is written, so a refused edit leaves both the row state and the cell untouched. Text that cannot
// be cast is the one refusal that shows a toast here.
bool MosraGridStateManager::changeCellValue(MosraCell *cell, const QVariant &value, std::optional<QPointF> offset) {
    if (!cell || !cell->hasColumn())
        return false;
    // Read before setValue, because the filtering, the change check and the onChanged event all
    // need the value from before the edit.
    const QVariant oldValue = cell->value();
    MosraRow &row = cell->row();
    const MosraColumn &column = cell->column();
    if (column.checkReadOnly(&row, cell) || !column.enableEditingMode || isSelectMode())
        return false;
    // Filtering comes before the cast, so it receives the raw input and its result must still pass
    // as a value of the column's type.
    const auto newValue = castValueByColumnType(filteredCellValue(column, value, oldValue), column);
    if (!newValue) {
        Toast::show(refusalText(column));
        return false;
    }
    if (!canChangeCellValue(column, *newValue, oldValue, &row))
        return false;
    // The state also matters to filtering: the filter built in setFilter lets through rows whose
    // state is not none, so an edited row does not vanish when its new value no longer matches.
    row.state = MosraRowState::updated;
    cell->setValue(*newValue);
    if (onChanged) {
        // The event needs the shared row pointer, but the cell gives just a reference. A row that
        // is not among the visible ones is searched for by address in the full list, and its index
        // is reported as -1.
        const auto rowIdx = visibleIndexOfRow(&row);
        MosraRowPtr rowPtr = rowIdx ? refRows_[*rowIdx] : nullptr;
        if (!rowPtr)
            for (const MosraRowPtr &r : refRows_.originalRef())
                if (r.get() == &row)
                    rowPtr = r;
        MosraColumnPtr columnPtr;
        // Searched in the full column list by address, so a column missing from the visible list
        // is still found.
        for (const MosraColumnPtr &c : refColumns_.originalRef())
            if (c.get() == &column)
                columnPtr = c;
        onChanged({columnIndex(column).value_or(-1), columnPtr, rowIdx.value_or(-1), rowPtr, *newValue, oldValue,
                   offset});
    }
    return true;
}

// Works out which places to fill and leaves the checks and the storing to fillPaste.
void MosraGridStateManager::pasteCellValue(const QList<QStringList> &clipboardRows) {
    // A copy from a spreadsheet ends with a line break; the empty line it
    // leaves is no row to paste.
    QList<QStringList> textList = clipboardRows;
    // A single empty line is kept, since it is then the whole clipboard and pastes an empty text.
    if (textList.size() > 1 && textList.last() == QStringList{QString()})
        textList.removeLast();
    if (!currentCellPosition_ || !currentCellPosition_->columnIdx || textList.isEmpty())
        return;
    const int curCol = *currentCellPosition_->columnIdx;
    const int curRow = currentCellPosition_->rowIdx;
    const int lastColumn = int(refColumns_.length()) - 1;
    // Selected rows are filled from the first column on, wherever the current cell stands. Rows
    // that are not visible have no index and are left out.
    if (selectingMode_ == MosraGridSelectingMode::row && !currentSelectingRows_.isEmpty()) {
        QList<int> rowIdxes;
        for (const MosraRowPtr &r : currentSelectingRows_)
            if (auto i = visibleIndexOfRow(r.get()))
                rowIdxes.append(*i);
        // fillPaste hands out the clipboard lines in this order and stops at the first index past
        // the last row, so the indexes must ascend.
        std::sort(rowIdxes.begin(), rowIdxes.end());
        fillPaste(0, lastColumn, rowIdxes, textList);
    } else {
        // Without a selected range the clipboard's own size decides. From column 2, row 5, two
        // lines of three texts cover columns 2 to 4 and rows 5 to 6.
        int firstCol = curCol, lastCol = curCol + int(textList.first().size()) - 1;
        int firstRow = curRow, lastRow = curRow + int(textList.size()) - 1;
        // A selected range replaces that size. Its corner may lie above or left of the current
        // cell, hence min and max.
        if (currentSelectingPosition_ && currentSelectingPosition_->columnIdx) {
            firstCol = std::min(curCol, *currentSelectingPosition_->columnIdx);
            lastCol = std::max(curCol, *currentSelectingPosition_->columnIdx);
            firstRow = std::min(curRow, currentSelectingPosition_->rowIdx);
            lastRow = std::max(curRow, currentSelectingPosition_->rowIdx);
        }
        QList<int> rowIdxes;
        for (int r = firstRow; r <= lastRow; ++r)
            rowIdxes.append(r);
        fillPaste(firstCol, lastCol, rowIdxes, textList);
    }
    // Listeners are told once for the whole paste, while onChanged runs for each stored cell.
    notifyListeners();
}

// Repeats the clipboard over the target places when it is smaller: two lines over five rows are
// used as 0, 1, 0, 1, 0. The text list must not be empty, which pasteCellValue checks before
// calling.
void MosraGridStateManager::fillPaste(int firstColumn, int lastColumn, const QList<int> &rowIdxes,
                                      const QList<QStringList> &textList) {
    const int lastRow = int(refRows_.length()) - 1;
    const int lastVisibleColumn = int(refColumns_.length()) - 1;
    const int width = int(textList.first().size());
    const MosraColumn *refused = nullptr;
    int textRow = 0;
    for (int rowIdx : rowIdxes) {
        if (rowIdx > lastRow)
            break;
        if (textRow > textList.size() - 1)
            textRow = 0;
        const MosraRowPtr row = refRows_[rowIdx];
        int textCell = 0;
        // The text index moves on even when a place is skipped, so a read-only column uses up its
        // text and the following texts stay under their own columns.
        for (int col = firstColumn; col <= lastColumn && col <= lastVisibleColumn; ++col, ++textCell) {
            if (textCell > width - 1)
                textCell = 0;
            const MosraColumnPtr column = columnAtPosition(col);
            MosraCell *cell = column ? row->cell(column->field) : nullptr;
            const QStringList &texts = textList[textRow];
            // A shorter clipboard line has no text for the later places.
            if (!cell || textCell >= texts.size())
                continue;
            const QVariant oldValue = cell->value();
            if (column->checkReadOnly(row.get(), cell) || !column->enableEditingMode || isSelectMode())
                continue;
            const auto newValue = castValueByColumnType(filteredCellValue(*column, texts[textCell], oldValue), *column);
            if (!newValue) {
                // Just the first refused column is remembered, so a paste with many bad texts ends
                // in one toast. The other places are still filled.
                if (!refused)
                    refused = column.get();
                continue;
            }
            if (!canChangeCellValue(*column, *newValue, oldValue, row.get()))
                continue;
            row->state = MosraRowState::updated;
            cell->setValue(*newValue);
            if (onChanged)
                onChanged({int(refColumns_.indexOf(column)), column, rowIdx, row, *newValue, oldValue, std::nullopt});
        }
        ++textRow;
    }
    if (refused)
        Toast::show(refusalText(*refused));
}

// ---- focus

bool MosraGridStateManager::hasFocus() const { return gridFocusNode_ && keepFocus_ && gridFocusNode_->hasFocus(); }

// Giving up the focus during an edit submits the current cell's stored value; the editing flag
// itself is not changed here.
void MosraGridStateManager::setKeepFocus(bool flag, bool notify) {
    if (keepFocus_ == flag)
        return;
    keepFocus_ = flag;
    if (flag) {
        if (gridFocusNode_)
            gridFocusNode_->requestFocus();
    } else if (currentCell_ && isEditing_ && onCellSubmitted) {
        const MosraColumnPtr column = currentColumn();
        const MosraRowPtr row = currentRow();
        if (column && row)
            onCellSubmitted({column, row, currentCell_, currentCell_->value()});
    }
    if (notify) {
        // Gaining focus is announced after the frame, losing it at once.
        if (flag)
            notifyListenersOnPostFrame();
        else
            notifyListeners();
    }
}

// Looks for the nearest following column with a filter and does nothing when there is none.
void MosraGridStateManager::nextFocusOfColumnFilter(const MosraColumn &column, bool reversed) {
    if (!column.enableFilterMenuItem)
        return;
    QList<int> order = columnIndexes();
    // With the list turned round, the next column is at k + 1 in both directions.
    if (reversed)
        std::reverse(order.begin(), order.end());
    // Once the given column is met, columns without a filter are passed over. With A, B without a
    // filter, and C, starting from A skips B at k = 0 and reaches C at k = 1.
    bool met = false;
    for (int k = 0; k + 1 < order.size(); ++k) {
        if (!met && columnAtPosition(order[k])->key == column.key)
            met = true;
        if (!met)
            continue;
        const MosraColumnPtr next = columnAtPosition(order[k + 1]);
        if (!next->enableFilterMenuItem)
            continue;
        if (next->filterFocusNode)
            next->filterFocusNode->requestFocus();
        // The scroll takes the place just before the target, not the target itself.
        moveScrollByColumn(reversed ? MosraMoveDirection::left : MosraMoveDirection::right, order[k]);
        return;
    }
}
