/*
 * Defines the small vocabulary that the grid's parts share: modes, directions, cell positions, and
 * the event structs given to the host's callbacks. The direction helpers turn an enum into an axis
 * and a step, and a position can serve as a hash key. Events hold their rows and columns by shared
 * pointer but their cells by plain pointer, so a cell must not be used once its row is gone.
 */
#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QHashFunctions>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <optional>

class MosraGridStateManager;

// mosraEnumText reads its names by these numbers, so a mode that is added or moved has to be
// changed there too.
enum class MosraGridMode { normal, select, selectWithOneTap, popup };
enum class MosraGridSelectingMode { cell, row, horizontal, none };
enum class MosraMoveDirection { left, right, up, down };
enum class MosraGridGestureType { onTapUp, onLongPressTap, onDoubleTap, onSecondaryTap };
enum class MosraGridScrollUpdateDirection { all, horizontal, vertical };

QString mosraEnumText(MosraGridMode mode);
QString mosraEnumText(MosraGridSelectingMode mode);

inline bool isHorizontal(MosraMoveDirection d) { return d == MosraMoveDirection::left || d == MosraMoveDirection::right; }
inline bool isVertical(MosraMoveDirection d) { return !isHorizontal(d); }
// Left and up step back by 1, right and down forward by 1, so index + stepOf(d) is the neighbour
// along the axis.
inline int stepOf(MosraMoveDirection d) {
    return d == MosraMoveDirection::left || d == MosraMoveDirection::up ? -1 : 1;
}
// The value all counts as horizontal and as vertical, so both tests are true for it; they are not
// opposites as they are for a move direction.
inline bool isHorizontal(MosraGridScrollUpdateDirection d) { return d != MosraGridScrollUpdateDirection::vertical; }
inline bool isVertical(MosraGridScrollUpdateDirection d) { return d != MosraGridScrollUpdateDirection::horizontal; }

// A cell's place: column position (display order, frozen parts first and
// last while shown) and row index among the visible rows.
struct MosraGridCellPosition {
    // Empty means that no column is known, which differs from column 0.
    std::optional<int> columnIdx{};
    int rowIdx = 0;
    bool operator==(const MosraGridCellPosition &) const = default;
};
inline size_t qHash(const MosraGridCellPosition &p, size_t seed = 0) {
    // An empty column hashes like -1. It still compares unequal to -1, so a shared hash there
    // costs a collision and not a wrong match.
    return qHashMulti(seed, p.columnIdx.value_or(-1), p.rowIdx);
}

// ---- what the grid hands to its host's callbacks

struct MosraGridOnLoadedEvent {
    MosraGridStateManager *stateManager = nullptr;
};

struct MosraGridOnChangedEvent {
    int columnIdx = 0;
    MosraColumnPtr column{};
    int rowIdx = 0;
    MosraRowPtr row{};
    QVariant value{};
    QVariant oldValue{};
    std::optional<QPointF> offset{};
    QString toString() const;
};

struct MosraGridOnSelectedEvent {
    MosraRowPtr row{};
    // Holding the row keeps its cells in memory; a callback that stores the cell for later should
    // store the row with it.
    MosraCell *cell = nullptr;
};

struct MosraGridOnRowCheckedEvent {
    MosraRowPtr row{}; // none for the check-all box
    bool isChecked = false;
    bool isAll = false;
    static MosraGridOnRowCheckedEvent one(MosraRowPtr row, bool checked) { return {std::move(row), checked, false}; }
    // The row is null here, so a callback has to look at isAll or the row before it uses the row.
    static MosraGridOnRowCheckedEvent all(bool checked) { return {nullptr, checked, true}; }
    QString toString() const;
};

struct MosraGridOnRowDoubleTapEvent {
    MosraRowPtr row{};
    MosraCell *cell = nullptr;
};

struct MosraGridOnRowSecondaryTapEvent {
    MosraRowPtr row{};
    MosraCell *cell = nullptr;
    QPointF offset{};
};

struct MosraGridOnCellTapEvent {
    // No row comes with this event, so the event itself does not keep the cell alive.
    MosraCell *cell = nullptr;
    int rowIdx = 0;
    QPointF globalPosition{}; // where the press was, for parts drawn inside a cell
};

struct MosraGridOnCellSubmittedEvent {
    MosraColumnPtr column{};
    MosraRowPtr row{};
    MosraCell *cell = nullptr;
    QVariant value{};
};

struct MosraGridOnFocusedCellEvent {
    MosraRowPtr row{};
    MosraCell *cell = nullptr;
    MosraColumnPtr column{};
    QPointF offset{};
};
