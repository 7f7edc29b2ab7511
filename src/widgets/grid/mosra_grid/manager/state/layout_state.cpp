// Measured sizes, frozen display, derived heights and offsets, paging and
// the start positions of the visible columns.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

#include <cmath>

// Without a header builder the height is 0, even if a header height was set.
double MosraGridStateManager::headerHeight() const {
    if (!createHeader_)
        return 0;
    return headerHeight_.value_or(31);
}

double MosraGridStateManager::columnGroupHeight() const {
    // Each level of groups takes one column height: two levels at 40 give 80.
    return showColumnGroups() ? columnGroupDepth(columnGroups()) * columnHeight() : 0;
}

// The extra 1 is added when left frozen columns are shown and have a width, so 120 becomes 121.
// scrollOffsetByFrozenColumn counts the same 1 for each side.
double MosraGridStateManager::bodyLeftOffset() const {
    const double w = leftFrozenColumnsWidth();
    return showFrozenColumn_ && w > 0 ? w + 1 : 0;
}

double MosraGridStateManager::bodyRightOffset() const {
    const double w = rightFrozenColumnsWidth();
    return showFrozenColumn_ && w > 0 ? w + 1 : 0;
}

double MosraGridStateManager::scrollOffsetByFrozenColumn() const {
    if (!showFrozenColumn_)
        return 0;
    return (leftFrozenColumnsWidth() > 0 ? 1 : 0) + (rightFrozenColumnsWidth() > 0 ? 1 : 0);
}

// Asks for the position anew at each call and remembers it. When it cannot be had, the last known
// one is returned, which is empty after setLayout until a new one is found.
std::optional<QPointF> MosraGridStateManager::gridGlobalOffset() {
    if (gridKey_ && gridKey_->globalTopLeft)
        if (auto p = gridKey_->globalTopLeft())
            gridGlobalOffset_ = p;
    return gridGlobalOffset_;
}

// Global y at which the rows begin, summed from the parts above them. An unknown grid position
// counts as 0.
double MosraGridStateManager::bodyTopOffset() {
    return gridGlobalOffset().value_or(QPointF()).y() + headerHeight() + 1 + columnGroupHeight() + columnHeight() +
           columnFilterHeight();
}

// For a grid at x 100 this gives 111.
double MosraGridStateManager::bodyLeftScrollOffset() { return gridGlobalOffset().value_or(QPointF()).x() + 11; }

// For a grid at x 100 and 800 wide this gives 890. Before the first setLayout the width counts as
// 0.
double MosraGridStateManager::bodyRightScrollOffset() {
    return gridGlobalOffset().value_or(QPointF()).x() + maxWidth_.value_or(0) - 10;
}

double MosraGridStateManager::bodyUpScrollOffset() { return bodyTopOffset() + 10; }

// With y 50, height 600 and a footer of 40 this gives 600.
double MosraGridStateManager::bodyDownScrollOffset() {
    return gridGlobalOffset().value_or(QPointF()).y() + maxHeight_.value_or(0) - footerHeight() - 10;
}

bool MosraGridStateManager::hasLeftFrozenColumns() const {
    for (const MosraColumnPtr &c : refColumns_)
        if (c->frozen == MosraColumnFrozen::start)
            return true;
    return false;
}

bool MosraGridStateManager::hasRightFrozenColumns() const {
    for (const MosraColumnPtr &c : refColumns_)
        if (c->frozen == MosraColumnFrozen::end)
            return true;
    return false;
}

bool MosraGridStateManager::enoughFrozenColumnsWidth(double width) const {
    // The width must be greater, not equal: frozen columns of 100 and 150 need more than 452.
    return width > leftFrozenColumnsWidth() + rightFrozenColumnsWidth() + 200 + 2;
}

bool MosraGridStateManager::shouldShowFrozenColumns(double width) const {
    return (hasLeftFrozenColumns() || hasRightFrozenColumns()) && enoughFrozenColumnsWidth(width);
}

// The selected cell has to be looked up before showFrozenColumn_ changes, since its stored column
// index means a place in the old order. Afterwards the index is worked out again from the cell's
// key.
void MosraGridStateManager::setLayout(const QSizeF &constraints) {
    const bool show = shouldShowFrozenColumns(constraints.width());
    const bool widthChanged = maxWidth_ != constraints.width();
    const bool showChanged = show != showFrozenColumn_;
    // Column positions follow the frozen display: keep the current cell and
    // the selection on their cells.
    MosraCell *selected =
        showChanged && currentSelectingPosition_ && currentSelectingPosition_->columnIdx
            ? cellAt(*currentSelectingPosition_->columnIdx, currentSelectingPosition_->rowIdx)
            : nullptr;
    maxWidth_ = constraints.width();
    maxHeight_ = constraints.height();
    showFrozenColumn_ = show;
    // A new layout may have moved the grid, so the remembered position is dropped.
    gridGlobalOffset_.reset();
    if (showChanged) {
        updateCurrentCellPosition();
        if (currentSelectingPosition_) {
            // If the selected cell has no visible place any more, the selection is cleared instead
            // of pointing at another cell.
            const auto rowIdx = selected ? visibleIndexOfRow(&selected->row()) : std::nullopt;
            const auto columnIdx = rowIdx ? columnIdxByCellKeyAndRowIdx(selected->key(), *rowIdx) : std::nullopt;
            currentSelectingPosition_ = columnIdx ? std::optional(MosraGridCellPosition{columnIdx, *rowIdx})
                                                  : std::nullopt;
        }
    }
    // Column positions are renewed at once, while the resize listeners hear of it after the frame.
    // A change of height alone does neither.
    if (showChanged || widthChanged) {
        updateVisibilityLayout();
        postFrame([this] { notifyResizingListeners(); });
    }
}

// Uses the last measured width; before the first layout the frozen display is off. Column start
// positions are not renewed here.
void MosraGridStateManager::resetShowFrozenColumn() {
    showFrozenColumn_ = maxWidth_ && shouldShowFrozenColumns(*maxWidth_);
}

void MosraGridStateManager::notifyResizingListeners() {
    // Positions are renewed before the signal, so its receivers read current values.
    updateVisibilityLayout(true);
    Q_EMIT resizingChanged();
}

void MosraGridStateManager::setShowColumnFilter(bool flag, bool notify) {
    if (showColumnFilter_ == flag)
        return;
    showColumnFilter_ = flag;
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::setShowLoading(bool flag) {
    if (showLoading_ == flag)
        return;
    showLoading_ = flag;
    notifyListeners();
}

void MosraGridStateManager::setLastPage(bool flag) {
    if (lastPage_ == flag)
        return;
    lastPage_ = flag;
    notifyListeners();
}

// ---- visible column layout

void MosraGridStateManager::updateVisibilityLayout(bool notify) {
    if (refColumns_.isEmpty())
        return;
    // Each section has its own running sum, so start positions count from the section's left edge.
    // A left frozen column of 100 and body columns of 80 and 120 start at 0, 0 and 80; without
    // frozen display they start at 0, 100 and 180.
    double body = 0, start = 0, end = 0;
    for (const MosraColumnPtr &c : refColumns_) {
        // A frozen column that does not fit stands in the body for now and
        // keeps its frozen side for when the grid is wide enough again.
        double &sum = !showFrozenColumn_                        ? body
                      : c->frozen == MosraColumnFrozen::start ? start
                      : c->frozen == MosraColumnFrozen::end   ? end
                                                              : body;
        c->startPosition = sum;
        sum += c->width;
    }
    updateScrollViewport();
    if (notify && scroll_)
        scroll_->horizontal->notifyListeners();
}

// ---- pagination

int MosraGridStateManager::totalPage() const {
    // Counts the rows of all pages, after the filter if there is one.
    const qsizetype count = hasFilter() ? refRows_.filteredLength() : refRows_.originalLength();
    // Rounds up: 25 rows at 10 a page give 3, and no rows give 0. The page size must not be 0.
    return int((count + pageSize - 1) / pageSize);
}

void MosraGridStateManager::setPage(int page, bool notify) {
    page_ = page;
    const qsizetype count = hasFilter() ? refRows_.filteredLength() : refRows_.originalLength();
    // Page 3 of 25 rows at 10 a page runs from 20 to 25, cut at the row count. Page 0 gives 0 to
    // 0, as max keeps the start from going negative.
    pageRange_.setRange(std::max(0, page * pageSize - pageSize), int(std::min<qsizetype>(count, page * pageSize)));
    refRows_.setFilterRange(pageRange_);
    resetCurrentState(false);
    if (notify)
        notifyListeners();
}

// Brings the page back within the limits after the row count changed: page 5 of 3 becomes 3, and
// page 0 becomes 1 once there are rows. Without rows it is 0.
void MosraGridStateManager::resetPage() {
    const int total = totalPage();
    int page = page_;
    if (page_ > total)
        page = total;
    else if (!(page_ > 0 || total == 0))
        page = 1;
    // Called even if the page number is unchanged, because the range must be cut to the new count.
    setPage(page);
}
