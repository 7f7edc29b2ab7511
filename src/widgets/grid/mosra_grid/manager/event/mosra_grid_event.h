/*
 * Carries grid input from the views to the state manager as objects that can wait in a queue or
 * behind a timer. Each event fixes its rate limit and delay when it is built and keeps what its
 * handler will need in const members, so nothing changes between posting and handling. The event
 * manager reads type() and duration() to decide when, or whether, handler() runs.
 */
#pragma once

#include "widgets/grid/mosra_grid/model/mosra_filter_type.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include <QList>
#include <QPointF>
#include <memory>

class MosraGridStateManager;

// normal runs each event, throttleLeading runs the first and drops the rest of its window,
// throttleTrailing runs the last one of its window, and debounce waits until no further event has
// come for the whole duration.
enum class MosraGridEventType { normal, throttleTrailing, throttleLeading, debounce };

// What a view posts instead of changing grid state on pointer input. The
// event chooses its rate limit; its handler runs later against the state.
class MosraGridEvent {
public:
    // The duration is in milliseconds and is not read for normal events, which leave it at 0.
    MosraGridEvent(MosraGridEventType type, int durationMs = 0) : type_(type), duration_(durationMs) {}
    virtual ~MosraGridEvent() = default;
    MosraGridEventType type() const { return type_; }
    int duration() const { return duration_; }
    virtual void handler(MosraGridStateManager &stateManager) = 0;

private:
    MosraGridEventType type_;
    int duration_;
};
using MosraGridEventPtr = std::shared_ptr<MosraGridEvent>;

// The cell is a plain pointer that the event does not keep alive, so it must still exist when the
// queued handler runs. The column is shared and may be null; a shift-tap then leaves the selection
// as it is.
class MosraGridCellGestureEvent : public MosraGridEvent {
public:
    MosraGridCellGestureEvent(MosraGridGestureType gestureType, QPointF globalPosition, MosraCell *cell,
                              MosraColumnPtr column, int rowIdx)
        : MosraGridEvent(MosraGridEventType::normal), gestureType(gestureType), globalPosition(globalPosition),
          cell(cell), column(std::move(column)), rowIdx(rowIdx) {}
    void handler(MosraGridStateManager &stateManager) override;

    const MosraGridGestureType gestureType;
    const QPointF globalPosition;
    MosraCell *const cell;
    const MosraColumnPtr column;
    const int rowIdx;
};

// Pointer moves come in quick succession, so those within 10 ms of an accepted one are dropped.
// stopScroll is static so that scrolling can be halted at once, without posting an event that the
// throttle might drop.
class MosraGridScrollUpdateEvent : public MosraGridEvent {
public:
    MosraGridScrollUpdateEvent(QPointF pointerOffset, MosraGridScrollUpdateDirection scrollDirection)
        : MosraGridEvent(MosraGridEventType::throttleLeading, 10), pointerOffset(pointerOffset),
          scrollDirection(scrollDirection) {}
    void handler(MosraGridStateManager &stateManager) override;
    // Halts body scrolling along the given axes.
    static void stopScroll(MosraGridStateManager &stateManager, MosraGridScrollUpdateDirection scrollDirection);

    const QPointF pointerOffset;
    const MosraGridScrollUpdateDirection scrollDirection;
};

// With the default 300 ms, typing "a", "ab", "abc" without a longer pause filters once, by "abc".
// The column must not be null, as the handler reads its field.
class MosraGridChangeColumnFilterEvent : public MosraGridEvent {
public:
    MosraGridChangeColumnFilterEvent(MosraColumnPtr column, MosraFilterType filterType, QString filterValue,
                                     int debounceMs = 300)
        : MosraGridEvent(MosraGridEventType::debounce, debounceMs), column(std::move(column)), filterType(filterType),
          filterValue(std::move(filterValue)) {}
    void handler(MosraGridStateManager &stateManager) override;

    const MosraColumnPtr column;
    const MosraFilterType filterType;
    const QString filterValue;
};

class MosraGridDragRowsEvent : public MosraGridEvent {
public:
    MosraGridDragRowsEvent(QList<MosraRowPtr> rows, int targetIdx)
        : MosraGridEvent(MosraGridEventType::normal), rows(std::move(rows)), targetIdx(targetIdx) {}
    void handler(MosraGridStateManager &stateManager) override;

    const QList<MosraRowPtr> rows;
    const int targetIdx;
};

// The handler reacts to the direction down alone.
class MosraGridCannotMoveCurrentCellEvent : public MosraGridEvent {
public:
    MosraGridCannotMoveCurrentCellEvent(MosraGridCellPosition cellPosition, MosraMoveDirection direction)
        : MosraGridEvent(MosraGridEventType::normal), cellPosition(cellPosition), direction(direction) {}
    void handler(MosraGridStateManager &stateManager) override;

    const MosraGridCellPosition cellPosition;
    const MosraMoveDirection direction;
};
