/*
 * Passes grid events through their rate limits and holds the handlers that apply them to the
 * grid's state. addEvent queues an announcement for the listeners and then, once init() has been
 * called, queues the event, drops it or parks it in a pending slot until a timer fires. The queue
 * and the timers both end in run(), which checks that neither side has been disposed before it
 * calls the handler. There is one window or timer for each kind of limit, shared by all events of
 * that kind.
 */
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"

#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include <QEasingCurve>
#include <cmath>

MosraGridEventManager::MosraGridEventManager(MosraGridStateManager *stateManager, QObject *parent)
    : QObject(parent), stateManager_(stateManager) {
    // Single-shot, so that isActive() means a window is still open and a timer does not fire again
    // until another event starts it.
    for (QTimer *t : {&leadingWindow_, &trailingWindow_, &debounceTimer_})
        t->setSingleShot(true);
    connect(&trailingWindow_, &QTimer::timeout, this, [this] {
        // Moving the event out empties the slot before the handler runs, so an event the handler
        // posts can be parked there without being lost.
        if (auto e = std::move(trailingPending_))
            run(e);
    });
    connect(&debounceTimer_, &QTimer::timeout, this, [this] {
        if (auto e = std::move(debouncePending_))
            run(e);
    });
}

void MosraGridEventManager::init() { initialized_ = true; }

void MosraGridEventManager::addEvent(MosraGridEventPtr event) {
    if (!event || disposed_)
        return;
    // Queued ahead of the event's own dispatch, so listeners hear of a normal event before its
    // handler runs. The lambda copies the pointer because the switch below moves it away.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (!disposed_)
                Q_EMIT posted(event);
        },
        Qt::QueuedConnection);
    // Events posted before init() reach the listeners but are not kept for later handling.
    if (!initialized_)
        return;
    switch (event->type()) {
    case MosraGridEventType::normal:
        dispatch(std::move(event));
        break;
    case MosraGridEventType::throttleLeading:
        // No slot is connected to this timer; only its being active matters. With a 10 ms
        // duration, an event at 0 ms runs, those at 4 and 8 ms are dropped, and one at 12 ms opens
        // a new window.
        if (leadingWindow_.isActive())
            return;
        leadingWindow_.start(event->duration());
        dispatch(std::move(event));
        break;
    case MosraGridEventType::throttleTrailing:
        // Later events replace the pending one without restarting the timer, so a steady stream
        // still gets handled once per window. Under debounce it would keep waiting.
        if (!trailingWindow_.isActive())
            trailingWindow_.start(event->duration());
        trailingPending_ = std::move(event);
        break;
    case MosraGridEventType::debounce:
        debouncePending_ = std::move(event);
        // The duration is read through the slot because event has just been moved from. start()
        // restarts a running timer: with 300 ms, events at 0 and 200 ms give one run, of the
        // second, at about 500 ms.
        debounceTimer_.start(debouncePending_->duration());
        break;
    }
}

// The manager is the context object, so the callback ends with it; disconnecting the returned
// connection ends it sooner.
QMetaObject::Connection MosraGridEventManager::listener(std::function<void(const MosraGridEventPtr &)> onData) {
    return connect(this, &MosraGridEventManager::posted, this, std::move(onData));
}

void MosraGridEventManager::dispose() {
    // Calls already queued cannot be taken back; they still arrive and return on seeing this flag.
    disposed_ = true;
    leadingWindow_.stop();
    trailingWindow_.stop();
    debounceTimer_.stop();
    trailingPending_.reset();
    debouncePending_.reset();
}

void MosraGridEventManager::dispatch(MosraGridEventPtr event) {
    QMetaObject::invokeMethod(this, [this, event = std::move(event)] { run(event); }, Qt::QueuedConnection);
}

// Checked at the time of running, since the state manager may have been disposed or deleted after
// the event was posted. The QPointer is null in the latter case.
void MosraGridEventManager::run(const MosraGridEventPtr &event) {
    if (disposed_ || !stateManager_ || stateManager_->disposed())
        return;
    event->handler(*stateManager_);
}

// ---- handlers

void MosraGridCellGestureEvent::handler(MosraGridStateManager &sm) {
    switch (gestureType) {
    case MosraGridGestureType::onTapUp: {
        // The host hears of the tap in every mode, before the current cell or the selection
        // changes.
        if (sm.onCellTap)
            sm.onCellTap({cell, rowIdx, globalPosition});
        if (sm.isSelectingInteraction()) {
            // The shift state is the one recorded by the key manager with its last handled key,
            // not read from the tap itself.
            if (sm.keyPressed().shift) {
                if (auto columnIdx = column ? sm.columnIndex(*column) : std::nullopt)
                    sm.setCurrentSelectingPosition(MosraGridCellPosition{columnIdx, rowIdx});
            } else {
                sm.toggleSelectingRow(rowIdx);
            }
            return;
        }
        if (sm.isSelectMode()) {
            // In select mode the first tap only makes the cell current and a second one reports
            // it. The other modes that count as selecting report on the first tap.
            if (!sm.isCurrentCell(cell)) {
                sm.setCurrentCell(cell, rowIdx);
                if (sm.mode() == MosraGridMode::select)
                    return;
            }
            sm.handleOnSelected();
            return;
        }
        if (!sm.isCurrentCell(cell)) {
            sm.setCurrentCell(cell, rowIdx);
            // In normal mode one tap both moves to the cell and opens its editor; in other modes
            // that get here, the editor opens on a second tap.
            if (sm.mode() == MosraGridMode::normal) {
                sm.setKeepFocus(true);
                sm.setEditing(true);
            }
        } else if (!sm.isEditing()) {
            sm.setKeepFocus(true);
            sm.setEditing(true);
        }
        return;
    }
    case MosraGridGestureType::onLongPressTap:
        if (sm.onLongPressTap)
            sm.onLongPressTap({sm.getRowByIdx(rowIdx), cell, globalPosition});
        return;
    case MosraGridGestureType::onDoubleTap:
        if (sm.onRowDoubleTap)
            sm.onRowDoubleTap({sm.getRowByIdx(rowIdx), cell});
        return;
    case MosraGridGestureType::onSecondaryTap:
        if (sm.onRowSecondaryTap)
            sm.onRowSecondaryTap({sm.getRowByIdx(rowIdx), cell, globalPosition});
        return;
    }
}

namespace {

// Scrolls the body towards one side at half the grid's width per second,
// unless it is already moving.
void scrollBodyTowards(MosraGridStateManager &sm, MosraMoveDirection direction) {
    MosraGridScrollController *scroll = sm.scroll();
    if (!scroll)
        return;
    LinkedScrollController *c = isHorizontal(direction) ? scroll->bodyRowsHorizontal.data()
                                                        : scroll->bodyRowsVertical.data();
    LinkedScrollPosition *p = c ? c->position() : nullptr;
    // Updates keep coming while the pointer is held near an edge; without this each would start
    // the animation afresh.
    if (!p || p->isAnimating())
        return;
    const double target = stepOf(direction) < 0 ? 0 : p->maxScrollExtent();
    const double halfWidth = sm.maxWidth().value_or(0) / 2;
    const double distance = std::abs(target - p->pixels());
    // The time grows with the distance, which keeps the speed constant: in a grid 800 wide, 1000
    // pixels to go take 1000 / 400 * 1000 = 2500 ms. The width serves for vertical scrolling too.
    // Without a width the division is skipped and 1 ms is used.
    const int ms = halfWidth > 0 ? std::max(1, int(distance / halfWidth * 1000)) : 1;
    c->animateTo(target, ms, QEasingCurve(QEasingCurve::Linear));
}

} // namespace

void MosraGridScrollUpdateEvent::handler(MosraGridStateManager &sm) {
    const QPointF offset = sm.toDirectionalOffset(pointerOffset) + sm.directionalScrollEdgeOffset();
    bool scrolledHorizontally = false;
    if (isHorizontal(scrollDirection)) {
        if (sm.needMovingScroll(offset, MosraMoveDirection::left)) {
            scrollBodyTowards(sm, MosraMoveDirection::left);
            scrolledHorizontally = true;
        } else if (sm.needMovingScroll(offset, MosraMoveDirection::right)) {
            scrollBodyTowards(sm, MosraMoveDirection::right);
            scrolledHorizontally = true;
        }
    }
    if (isVertical(scrollDirection)) {
        if (sm.needMovingScroll(offset, MosraMoveDirection::up)) {
            scrollBodyTowards(sm, MosraMoveDirection::up);
            return;
        }
        if (sm.needMovingScroll(offset, MosraMoveDirection::down)) {
            scrollBodyTowards(sm, MosraMoveDirection::down);
            return;
        }
    }
    // Reached when no vertical scrolling is called for. If no horizontal scrolling was either, the
    // pointer has left the edges and the running animation must end.
    if (!scrolledHorizontally)
        stopScroll(sm, scrollDirection);
}

void MosraGridScrollUpdateEvent::stopScroll(MosraGridStateManager &sm, MosraGridScrollUpdateDirection direction) {
    MosraGridScrollController *scroll = sm.scroll();
    if (!scroll)
        return;
    // A jump to the present offset ends the animation and leaves the rows where they are.
    if (isHorizontal(direction) && scroll->bodyRowsHorizontal)
        scroll->bodyRowsHorizontal->jumpTo(scroll->bodyRowsHorizontal->offset());
    if (isVertical(direction) && scroll->bodyRowsVertical)
        scroll->bodyRowsVertical->jumpTo(scroll->bodyRowsVertical->offset());
}

void MosraGridChangeColumnFilterEvent::handler(MosraGridStateManager &sm) {
    // The event's filter type counts only when the column has no filter row yet. Otherwise the
    // first existing row keeps its type and takes the new value.
    const QList<MosraRowPtr> existing = sm.filterRowsByField(column->field);
    if (existing.isEmpty()) {
        QList<MosraRowPtr> rows = sm.filterRows();
        rows.append(FilterHelper::createFilterRow(
            {.columnField = column->field, .filterType = filterType, .filterValue = filterValue}));
        sm.setFilterWithFilterRows(rows);
        return;
    }
    if (MosraCell *value = existing.first()->cell(FilterHelper::filterFieldValue))
        value->setValue(filterValue);
    sm.setFilterWithFilterRows(sm.filterRows());
}

void MosraGridDragRowsEvent::handler(MosraGridStateManager &sm) { sm.moveRowsByIndex(rows, targetIdx); }

void MosraGridCannotMoveCurrentCellEvent::handler(MosraGridStateManager &sm) {
    if (direction != MosraMoveDirection::down || !sm.scroll())
        return;
    MosraGridScrollController *scroll = sm.scroll();
    // Goes to the end of the rows when the current cell can move down no further, or to 0 when
    // there is no vertical body controller.
    scroll->vertical->jumpTo(scroll->bodyRowsVertical ? scroll->maxScrollVertical() : 0);
}
