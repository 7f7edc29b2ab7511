// Scrolling the body so that a cell reached by the keyboard is visible, and
// keeping the horizontal offset inside its range.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

void MosraGridStateManager::scrollByDirection(MosraMoveDirection direction, double offset) {
    if (!scroll_)
        return;
    (isVertical(direction) ? scroll_->vertical : scroll_->horizontal)->jumpTo(offset);
}

// Brings the row next to rowIdx into view, one step in the given direction, so it can be called
// before the current cell moves. Horizontal directions are ignored.
void MosraGridStateManager::moveScrollByRow(MosraMoveDirection direction, std::optional<int> rowIdx) {
    if (!scroll_ || !rowIdx || isHorizontal(direction))
        return;
    const double h = rowTotalHeight();
    const double o = scroll_->verticalOffset();
    const double v = columnRowContainerHeight() - columnGroupHeight() - columnHeight() - columnFilterHeight();
    const double t = (*rowIdx + stepOf(direction)) * h;
    // A row that is wholly visible causes no scrolling.
    if (t >= o && t + h <= o + v)
        return;
    // A row below the view is aligned with the bottom edge, others with the top. With height 50,
    // view 200, offset 100 and a row top of 300, the row ends at 350, past 300, so the offset
    // becomes 150.
    scroll_->vertical->jumpTo(t + h > o + v ? t + h - v : t);
}

void MosraGridStateManager::moveScrollByColumn(MosraMoveDirection direction, std::optional<int> columnIdx) {
    if (!scroll_ || !columnIdx || isVertical(direction))
        return;
    // A step past the first or last column finds no column and ends here.
    const MosraColumnPtr column = columnAtPosition(*columnIdx + stepOf(direction));
    if (!column || !canHorizontalCellScrollByDirection(*column))
        return;
    const double s = column->startPosition, w = column->width;
    const double o = scroll_->horizontalOffset();
    double W = maxWidth_.value_or(0);
    // Frozen columns cover part of the width, so only the rest counts as view.
    if (showFrozenColumn_)
        W -= leftFrozenColumnsWidth() + rightFrozenColumnsWidth();
    const double f = scrollOffsetByFrozenColumn();
    double target;
    if (direction == MosraMoveDirection::right) {
        if (s > o) {
            // Aligns the column's right edge with the view's. For start 500, width 100, view 400
            // and f = 0 the target is 200: from offset 150 it scrolls, while from 250 the edge is
            // already visible and nothing happens.
            target = s + w - W + f;
            if (target < o)
                return;
        } else {
            target = s;
        }
    } else {
        // Going left, a column cut off on the right is aligned by its right edge, one that starts
        // inside the view stays, and any other is aligned by its start.
        if (s + w > o + W)
            target = s + w - W + f;
        else if (s > o)
            return;
        else
            target = s;
    }
    scroll_->horizontal->jumpTo(target);
}

bool MosraGridStateManager::canHorizontalCellScrollByDirection(const MosraColumn &column) const {
    return !(showFrozenColumn_ && column.frozen != MosraColumnFrozen::none);
}

void MosraGridStateManager::updateScrollViewport() {
    if (!maxWidth_ || !scroll_ || !scroll_->bodyRowsHorizontal)
        return;
    const LinkedScrollPosition *p = scroll_->bodyRowsHorizontal->position();
    // Until the body has been laid out there is no viewport size to replace.
    if (!p || !p->viewportDimension())
        return;
    scroll_->horizontal->applyViewportDimension(*maxWidth_ - bodyLeftOffset() - bodyRightOffset());
    updateCorrectScrollOffset();
}

void MosraGridStateManager::updateCorrectScrollOffset() {
    postFrame([this] {
        // Checked again inside the callback, because the scroll objects may have changed by the
        // time the frame is done.
        if (!scroll_ || !scroll_->bodyRowsHorizontal || !scroll_->bodyRowsHorizontal->position())
            return;
        if (isHorizontalOverScrolled())
            scroll_->horizontal->animateTo(correctHorizontalOffset());
    });
}

bool MosraGridStateManager::isHorizontalOverScrolled() const {
    if (!scroll_ || !scroll_->bodyRowsHorizontal || !scroll_->bodyRowsHorizontal->position())
        return false;
    const double px = scroll_->bodyRowsHorizontal->position()->pixels();
    return px > scroll_->maxScrollHorizontal() || px < 0;
}

double MosraGridStateManager::correctHorizontalOffset() const {
    if (!scroll_)
        return 0;
    // Goes to the nearer end of the range: with a maximum of 300, 340 gives 300 and -20 gives 0.
    if (isHorizontalOverScrolled())
        return scroll_->bodyRowsHorizontal->position()->pixels() >= 0 ? scroll_->maxScrollHorizontal() : 0;
    return scroll_->horizontalOffset();
}

bool MosraGridStateManager::needMovingScroll(const QPointF &offset, MosraMoveDirection direction) {
    // Without a selecting mode there is no selection to extend, so dragging does not scroll.
    if (selectingMode_ == MosraGridSelectingMode::none)
        return false;
    switch (direction) {
    case MosraMoveDirection::left: return offset.x() < bodyLeftScrollOffset();
    case MosraMoveDirection::right: return offset.x() > bodyRightScrollOffset();
    case MosraMoveDirection::up: return offset.y() < bodyUpScrollOffset();
    case MosraMoveDirection::down: return offset.y() > bodyDownScrollOffset();
    }
    return false;
}

QPointF MosraGridStateManager::toDirectionalOffset(const QPointF &offset) {
    if (isLTR())
        return offset;
    // Mirrors x within the grid for right-to-left layouts: with width 800 and the grid at x = 100,
    // x = 250 becomes 800 + 100 - 250 = 650. The y value stays.
    return {maxWidth_.value_or(0) + gridGlobalOffset().value_or(QPointF()).x() - offset.x(), offset.y()};
}

QPointF MosraGridStateManager::directionalScrollEdgeOffset() {
    if (isLTR())
        return {};
    return {gridGlobalOffset().value_or(QPointF()).x(), 0};
}
