// Moving the current cell and the selection by keys.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

#include <algorithm>
#include <memory>

namespace {
// While a cell of these kinds is being edited, moveCurrentCell still lets left and right leave it.
bool isPickerKind(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::select || k == MosraColumnTypeKind::date || k == MosraColumnTypeKind::time;
}
} // namespace

// Decides where sideways moves may stop; cellPositionToMove and moveCurrentCellToNext skip columns
// that fail it.
bool MosraGridStateManager::isEditableTargetColumn(const MosraColumn &column) const {
    return !column.readOnly && shownFrozen(column) == MosraColumnFrozen::none && column.enableEditingMode;
}

// Sideways the answer depends on finding an editable column further on, up and down just on the
// row limits.
bool MosraGridStateManager::canMoveCell(const std::optional<MosraGridCellPosition> &position,
                                        MosraMoveDirection direction) const {
    if (!position)
        return false;
    switch (direction) {
    case MosraMoveDirection::left:
    case MosraMoveDirection::right:
        if (!position->columnIdx)
            return false;
        return cellPositionToMove(*position, direction).has_value();
    case MosraMoveDirection::up: return position->rowIdx >= 1;
    // With five visible rows, index 3 can still go down and index 4 cannot.
    case MosraMoveDirection::down: return position->rowIdx < refRows_.length() - 1;
    }
    return false;
}

// A vertical result is not checked against the row limits, so callers test canMoveCell first. A
// sideways result is empty when no suitable column is left.
std::optional<MosraGridCellPosition> MosraGridStateManager::cellPositionToMove(const MosraGridCellPosition &position,
                                                                              MosraMoveDirection direction) const {
    if (isVertical(direction))
        return MosraGridCellPosition{position.columnIdx, position.rowIdx + stepOf(direction)};
    if (!position.columnIdx)
        return std::nullopt;
    const QList<int> indexes = columnIndexesByShowFrozen();
    // Runs to the edge without wrapping round. If place 1 is read-only, moving right from 0 gives
    // 2. Positions count places in the shown order, and indexes maps them to refColumns_.
    for (int p = *position.columnIdx + stepOf(direction); p >= 0 && p < indexes.size(); p += stepOf(direction))
        if (isEditableTargetColumn(*refColumns_[indexes[p]]))
            return MosraGridCellPosition{p, position.rowIdx};
    return std::nullopt;
}

// force lifts the editing check below, not the limits tested by canMoveCell.
void MosraGridStateManager::moveCurrentCell(MosraMoveDirection direction, bool force, bool notify) {
    if (!currentCell_ || !currentCellPosition_)
        return;
    // During an edit, left and right keep the current cell where it is if the column is writable
    // and not a picker.
    if (!force && isEditing_ && isHorizontal(direction)) {
        const MosraColumnPtr column = currentColumn();
        if (column && !isPickerKind(*column) && !column->readOnly)
            return;
    }
    const MosraGridCellPosition from = *currentCellPosition_;
    // A blocked move is reported as an event with its position and direction, so others can react
    // to reaching the edge.
    if (!canMoveCell(from, direction)) {
        if (eventManager_)
            eventManager_->addEvent(std::make_shared<MosraGridCannotMoveCurrentCellEvent>(from, direction));
        return;
    }
    // This has a value because canMoveCell has passed for the same position and direction. After a
    // vertical move the column may still be unset, and then column 0 is used.
    const auto to = cellPositionToMove(from, direction);
    setCurrentCell(cellAt(to->columnIdx.value_or(0), to->rowIdx), to->rowIdx, notify);
    // Scrolled so that the cell moved to, past any skipped column, is in view.
    if (isHorizontal(direction))
        moveScrollByColumn(direction, *to->columnIdx - stepOf(direction));
    else
        moveScrollByRow(direction, from.rowIdx);
}

// Acts when the enter key is set to edit and move right. It tries the rest of the row first, then
// the first editable column of the row below.
void MosraGridStateManager::moveCurrentCellToNext() {
    if (configuration_.enterKeyAction != MosraGridEnterKeyAction::editingAndMoveRight || !currentCell_ ||
        !currentCellPosition_ || !currentCellPosition_->columnIdx)
        return;
    const MosraGridCellPosition from = *currentCellPosition_;
    if (const auto next = cellPositionToMove(from, MosraMoveDirection::right)) {
        setCurrentCell(cellAt(*next->columnIdx, from.rowIdx), from.rowIdx, false);
        // For a target at place 4 this passes 3, so the scroll brings the target into view even
        // when columns were skipped.
        moveScrollByColumn(MosraMoveDirection::right, *next->columnIdx - 1);
        return;
    }
    // On the last row there is nowhere to wrap to, so the failed move is reported as one to the
    // right.
    if (from.rowIdx >= refRows_.length() - 1) {
        if (eventManager_)
            eventManager_->addEvent(std::make_shared<MosraGridCannotMoveCurrentCellEvent>(from, MosraMoveDirection::right));
        return;
    }
    const QList<int> indexes = columnIndexesByShowFrozen();
    // The search starts at the left edge of the next row. If no column is editable, nothing moves.
    for (int p = 0; p < indexes.size(); ++p) {
        if (!isEditableTargetColumn(*refColumns_[indexes[p]]))
            continue;
        setCurrentCell(cellAt(p, from.rowIdx + 1), from.rowIdx + 1, false);
        moveScrollByRow(MosraMoveDirection::down, from.rowIdx);
        if (scroll_)
            scroll_->horizontal->jumpTo(0);
        return;
    }
}

// Goes to the outermost column even if it is read-only or frozen, unlike the single step of
// moveCurrentCell.
void MosraGridStateManager::moveCurrentCellToEdgeOfColumns(MosraMoveDirection direction) {
    if (isVertical(direction) || isEditing_ || !currentCell_ || !currentCellPosition_ || refColumns_.isEmpty())
        return;
    const int columnIdx = direction == MosraMoveDirection::left ? 0 : int(refColumns_.length()) - 1;
    const int rowIdx = currentCellPosition_->rowIdx;
    setCurrentCell(cellAt(columnIdx, rowIdx), rowIdx);
    const MosraColumnPtr column = columnAtPosition(columnIdx);
    // A column shown as frozen stands outside the scrolled body, so the horizontal offset is left
    // alone for it.
    if (scroll_ && column && !(showFrozenColumn_ && column->frozen != MosraColumnFrozen::none))
        scroll_->horizontal->jumpTo(direction == MosraMoveDirection::left ? 0 : scroll_->maxScrollHorizontal());
}

// Moves the far corner of the selection while the current cell stays as its other corner.
void MosraGridStateManager::moveSelectingCellToEdgeOfColumns(MosraMoveDirection direction) {
    if (isVertical(direction) || isEditing_ || !currentCell_ || !currentCellPosition_)
        return;
    const int columnIdx = direction == MosraMoveDirection::left ? 0 : int(refColumns_.length()) - 1;
    // A selection that already exists is extended from its own row; otherwise the current cell's
    // row starts it.
    const int rowIdx = currentSelectingPosition_ ? currentSelectingPosition_->rowIdx : currentCellPosition_->rowIdx;
    setCurrentSelectingPosition(MosraGridCellPosition{columnIdx, rowIdx});
    if (scroll_)
        scroll_->horizontal->jumpTo(direction == MosraMoveDirection::left ? 0 : scroll_->maxScrollHorizontal());
}

// Works without a current cell too, and then picks column 0.
void MosraGridStateManager::moveCurrentCellToEdgeOfRows(MosraMoveDirection direction) {
    if (isHorizontal(direction) || isEditing_ || refRows_.isEmpty())
        return;
    const int columnIdx = currentCellPosition_ ? currentCellPosition_->columnIdx.value_or(0) : 0;
    const int rowIdx = direction == MosraMoveDirection::up ? 0 : int(refRows_.length()) - 1;
    setCurrentCell(cellAt(columnIdx, rowIdx), rowIdx);
    if (scroll_)
        scroll_->vertical->jumpTo(direction == MosraMoveDirection::up ? 0 : scroll_->maxScrollVertical());
}

void MosraGridStateManager::moveSelectingCellToEdgeOfRows(MosraMoveDirection direction) {
    if (isHorizontal(direction) || isEditing_ || !currentCell_ || !currentCellPosition_ || refRows_.isEmpty())
        return;
    // Keeps the column of the existing selection, so that its width does not change when it grows
    // to the first or last row.
    const auto columnIdx = currentSelectingPosition_ ? currentSelectingPosition_->columnIdx
                                                     : currentCellPosition_->columnIdx;
    const int rowIdx = direction == MosraMoveDirection::up ? 0 : int(refRows_.length()) - 1;
    setCurrentSelectingPosition(MosraGridCellPosition{columnIdx, rowIdx});
    if (scroll_)
        scroll_->vertical->jumpTo(direction == MosraMoveDirection::up ? 0 : scroll_->maxScrollVertical());
}

void MosraGridStateManager::moveCurrentCellByRowIdx(int rowIdx, MosraMoveDirection direction) {
    if (isHorizontal(direction) || refRows_.isEmpty())
        return;
    // A jump past the end lands on the edge: with 12 rows, index 15 becomes 11. The emptiness test
    // must come first, because clamp needs an upper limit no lower than 0.
    rowIdx = std::clamp(rowIdx, 0, int(refRows_.length()) - 1);
    const int columnIdx = currentCellPosition_ ? currentCellPosition_->columnIdx.value_or(0) : 0;
    setCurrentCell(cellAt(columnIdx, rowIdx), rowIdx);
    // The scroll expects the row before the target in the direction of travel, so moving down to
    // 11 passes 10.
    moveScrollByRow(direction, rowIdx - stepOf(direction));
}

void MosraGridStateManager::moveSelectingCellByRowIdx(int rowIdx, MosraMoveDirection direction) {
    if (isHorizontal(direction) || refRows_.isEmpty())
        return;
    rowIdx = std::clamp(rowIdx, 0, int(refRows_.length()) - 1);
    if (!currentCell_ || !currentCellPosition_)
        return;
    // Later calls go on from the selection's corner, not from the current cell.
    const auto columnIdx = currentSelectingPosition_ ? currentSelectingPosition_->columnIdx
                                                     : currentCellPosition_->columnIdx;
    setCurrentSelectingPosition(MosraGridCellPosition{columnIdx, rowIdx});
    moveScrollByRow(direction, rowIdx - stepOf(direction));
}

// The first step starts at the current cell, the following ones at the selection's corner. A
// sideways step covers one place, without the skipping done by cellPositionToMove.
void MosraGridStateManager::moveSelectingCell(MosraMoveDirection direction) {
    const auto from = currentSelectingPosition_ ? currentSelectingPosition_ : currentCellPosition_;
    if (!from || !canMoveCell(from, direction))
        return;
    MosraGridCellPosition to = *from;
    if (isHorizontal(direction))
        to.columnIdx = from->columnIdx.value_or(0) + stepOf(direction);
    else
        to.rowIdx += stepOf(direction);
    setCurrentSelectingPosition(to);
    if (isHorizontal(direction))
        moveScrollByColumn(direction, from->columnIdx);
    else
        moveScrollByRow(direction, from->rowIdx);
}
