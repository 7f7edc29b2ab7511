// The current cell, its position and the checks a new value must pass.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <QRegularExpression>

// Tracks the grid's selected cell as a cell pointer, its owning row and a position, and screens
// edited values before they are stored. Row numbers index the filtered view `refRows_`, while
// column numbers are places in display order, which `columnAtPosition` and
// `columnIndexesByShowFrozen` translate to entries of `refColumns_`. Selecting a cell sets all
// three fields together; after rows or columns move, `updateCurrentCellPosition` recomputes the
// position from the cell's key, and clears the selection if the cell is no longer in view.
MosraCell *MosraGridStateManager::cellAt(int columnIdx, int rowIdx) const {
    if (rowIdx < 0 || rowIdx >= refRows_.length())
        return nullptr;
    const MosraColumnPtr column = columnAtPosition(columnIdx);
    return column ? refRows_[rowIdx]->cell(column->field) : nullptr;
}

MosraCell *MosraGridStateManager::firstCell() const {
    if (refRows_.isEmpty())
        return nullptr;
    return cellAt(0, 0);
}

// Compares row addresses, not contents, and scans from the top, so a row that the filter leaves
// out gives no index.
std::optional<int> MosraGridStateManager::visibleIndexOfRow(const MosraRow *row) const {
    if (!row)
        return std::nullopt;
    qsizetype i = 0;
    for (const MosraRowPtr &r : refRows_) {
        if (r.get() == row)
            return int(i);
        ++i;
    }
    return std::nullopt;
}

void MosraGridStateManager::setCurrentCell(MosraCell *cell, std::optional<int> rowIdx, bool notify) {
    if (!cell || !rowIdx || refRows_.isEmpty() || *rowIdx < 0 || *rowIdx >= refRows_.length())
        return;
    // Choosing the current cell again ends here: the edit goes on, the stored position stays as it
    // was and listeners are not told.
    if (currentCell_ && currentCell_->key() == cell->key())
        return;
    // Must run before the fields below change, since `currentColumn()` reads `currentCell_` and
    // the submission has to carry the cell being left.
    if (currentCell_ && isEditing_ && onCellSubmitted) {
        const MosraColumnPtr column = currentColumn();
        const MosraRowPtr row = currentRow();
        if (column && row)
            onCellSubmitted({column, row, currentCell_, currentCell_->value()});
    }
    // `rowIdx` may name a different row than the one holding the cell. The owner is then looked up
    // in the unfiltered list, with the row at `rowIdx` as the fallback.
    MosraRowPtr owner = refRows_[*rowIdx];
    if (cell->hasColumn() && owner.get() != &cell->row())
        for (const MosraRowPtr &r : refRows_.originalRef())
            if (r.get() == &cell->row()) {
                owner = r;
                break;
            }
    currentCell_ = cell;
    currentCellRow_ = std::move(owner);
    currentCellPosition_ = MosraGridCellPosition{columnIdxByCellKeyAndRowIdx(cell->key(), *rowIdx), *rowIdx};
    clearCurrentSelecting();
    setEditing(false, false);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::clearCurrentCell() {
    currentCell_ = nullptr;
    currentCellRow_.reset();
    currentCellPosition_.reset();
}

// An empty position drops the cell and its row as well, whereas an out-of-range one is ignored and
// the old position stays. A valid one moves only the position, not the cell.
void MosraGridStateManager::setCurrentCellPosition(std::optional<MosraGridCellPosition> position) {
    if (position == currentCellPosition_)
        return;
    if (!position) {
        clearCurrentCell();
        return;
    }
    if (isInvalidCellPosition(position))
        return;
    currentCellPosition_ = position;
}

void MosraGridStateManager::updateCurrentCellPosition() {
    if (!currentCell_)
        return;
    // The cell knows its row: find that row instead of every cell.
    if (currentCell_->hasColumn())
        if (auto rowIdx = visibleIndexOfRow(&currentCell_->row()))
            if (auto columnIdx = columnIdxByCellKeyAndRowIdx(currentCell_->key(), *rowIdx)) {
                setCurrentCellPosition(MosraGridCellPosition{columnIdx, *rowIdx});
                return;
            }
    // Slower fallback that looks through the rows in view; when the key is in none of them, the
    // empty result clears the current cell.
    setCurrentCellPosition(cellPositionByCellKey(currentCell_->key()));
}

std::optional<MosraGridCellPosition> MosraGridStateManager::cellPositionByCellKey(std::optional<quint64> key) const {
    if (!key)
        return std::nullopt;
    for (int i = 0, n = int(refRows_.length()); i < n; ++i)
        if (auto columnIdx = columnIdxByCellKeyAndRowIdx(*key, i))
            return MosraGridCellPosition{columnIdx, i};
    return std::nullopt;
}

// The result is a display place, not an index into `refColumns_`. With columns A, B, C, B frozen
// at the start and frozen parts shown, the order is 1, 0, 2, so a cell of A gives 1.
std::optional<int> MosraGridStateManager::columnIdxByCellKeyAndRowIdx(quint64 key, int rowIdx) const {
    if (rowIdx < 0 || rowIdx >= refRows_.length())
        return std::nullopt;
    const MosraRowPtr &row = refRows_[rowIdx];
    const QList<int> indexes = columnIndexesByShowFrozen();
    for (int p = 0; p < indexes.size(); ++p) {
        const MosraCell *cell = row->cell(refColumns_[indexes[p]]->field);
        if (cell && cell->key() == key)
            return p;
    }
    return std::nullopt;
}

// Comparing a display place with the column count works because the display order holds each index
// of `refColumns_` exactly once.
bool MosraGridStateManager::isInvalidCellPosition(const std::optional<MosraGridCellPosition> &position) const {
    return !position || !position->columnIdx || *position->columnIdx < 0 || position->rowIdx < 0 ||
           *position->columnIdx > refColumns_.length() - 1 || position->rowIdx > refRows_.length() - 1;
}

bool MosraGridStateManager::isCurrentCell(const MosraCell *cell) const {
    return currentCell_ && cell && currentCell_->key() == cell->key();
}

bool MosraGridStateManager::canChangeCellValue(const MosraColumn &column, const QVariant &newValue,
                                               const QVariant &oldValue, const MosraRow *row) const {
    if (column.checkReadOnly(row, nullptr) || !column.enableEditingMode)
        return false;
    if (isSelectMode())
        return false;
    // Compared as text, so values of different types that read the same count as unchanged.
    return MosraValue::text(newValue) != MosraValue::text(oldValue);
}

// A value the column type rejects is replaced by `oldValue`, so the caller gets no separate sign
// of the refusal.
QVariant MosraGridStateManager::filteredCellValue(const MosraColumn &column, const QVariant &newValue,
                                                  const QVariant &oldValue) const {
    switch (column.type->kind()) {
    case MosraColumnTypeKind::select:
        return column.type->asSelect().isItem(newValue) ? newValue : oldValue;
    case MosraColumnTypeKind::date: {
        const auto d = MosraDateTimeHelper::parseOrNullWithFormat(MosraValue::text(newValue));
        // An accepted date is rewritten in the column's own format, so the result can differ from
        // what was typed.
        return d ? QVariant(d->toString(column.type->asDate().dateFormat)) : oldValue;
    }
    case MosraColumnTypeKind::time: {
        // Hours run from 0 to 23 with an optional leading zero, minutes need two digits: "9:05"
        // passes, "9:5" and "24:00" do not.
        static const QRegularExpression time(QStringLiteral("^([0-1]?\\d|2[0-3]):[0-5]\\d$"));
        return time.match(MosraValue::text(newValue)).hasMatch() ? newValue : oldValue;
    }
    default:
        return newValue;
    }
}
