#pragma once

#include "widgets/grid/mosra_grid/helper/filtered_list.h"
#include "widgets/grid/mosra_grid/helper/mosra_resize_helper.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_hooks.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class MosraFocusNode;
class MosraGridEventManager;
class MosraGridKeyManager;
class MosraGridScrollController;
struct MosraKeyManagerEvent;
class QWidget;

// A change notifier that also pushes one event into a stream on every
// notification: `changed` reaches listeners at once, `streamNotified` after
// the notifying call has returned.
class MosraChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit MosraChangeNotifier(QObject *parent = nullptr) : QObject(parent) {}

    void notifyListeners();
    // Once, after the current frame (the next turn of the event loop unless
    // the view layer installs its frame hook).
    void notifyListenersOnPostFrame();
    void dispose();
    bool disposed() const { return disposed_; }

    // Runs `work` after the current frame, while this object lives.
    void postFrame(std::function<void()> work);
    void setPostFrameScheduler(std::function<void(std::function<void()>)> scheduler) {
        postFrameScheduler_ = std::move(scheduler);
    }

Q_SIGNALS:
    void changed();
    void streamNotified();

private:
    bool disposed_ = false;
    std::function<void(std::function<void()>)> postFrameScheduler_{};
};

// Whether Shift and Control (or Meta) were held at the last key event.
struct MosraGridKeyPressed {
    bool shift = false;
    bool ctrl = false;
    void reset() { shift = ctrl = false; }
};

struct MosraGridStateManagerArgs {
    QList<MosraColumnPtr> columns{};
    QList<MosraRowPtr> rows{};
    QList<MosraColumnGroupPtr> columnGroups{};
    MosraFocusNode *gridFocusNode = nullptr;
    std::shared_ptr<MosraGridScrollController> scroll{};
    MosraGridMode mode = MosraGridMode::normal;
    std::optional<MosraGridConfiguration> configuration{};
    std::function<QWidget *(MosraGridStateManager &)> createHeader{};
    std::function<void()> refreshGrid{};
    std::function<void(const MosraGridOnChangedEvent &)> onChanged{};
    std::function<void(const MosraGridOnSelectedEvent &)> onSelected{};
    std::function<void(const MosraGridOnRowCheckedEvent &)> onRowChecked{};
    std::function<void(const MosraGridOnRowDoubleTapEvent &)> onRowDoubleTap{};
    std::function<void(const MosraGridOnRowSecondaryTapEvent &)> onRowSecondaryTap{};
    std::function<bool(const MosraKeyManagerEvent &)> onKeyPressed{};
    std::function<void(const MosraGridOnCellSubmittedEvent &)> onCellSubmitted{};
    std::function<void(const MosraGridOnCellTapEvent &)> onCellTap{};
    std::function<void()> onAddRow{};
    std::function<void(const MosraGridOnFocusedCellEvent &)> onFocusedCell{};
};

struct InitializeRowsArgs {
    bool forceApplySortIdx = false;
    int start = 0;
    // makeRows: the rows may be made unread (their cells made when first read)
    bool unread = false;
};

// Makes rows for the grid a slice at a time: called once on each slice's
// thread with the slice [begin, end), it answers that slice's maker, which
// answers row i (a slice's rows in order) and is let go on that thread.
// Several slices run at once: a maker touches only its own state. `unread`:
// the grid reads no cell of them yet, rows made unread (createUnread) may be.
using MosraRowSliceMaker =
    std::function<std::function<MosraRowPtr(qsizetype i)>(qsizetype begin, qsizetype end, bool unread)>;

// The one state object of a grid: columns, rows, current cell, selection,
// editing, focus, layout, scrolling, configuration and the host's callbacks.
// Its concerns are kept in separate files (manager/state/*.cpp); operations
// that take `notify` end, when it is on, in exactly one notification.
class MosraGridStateManager : public MosraChangeNotifier {
    Q_OBJECT
public:
    explicit MosraGridStateManager(MosraGridStateManagerArgs args, QObject *parent = nullptr);
    ~MosraGridStateManager() override;

    // Prepares rows for these columns: links cells, normalises int, double
    // and date values, numbers sortIdx. Answers the same rows.
    static const QList<MosraRowPtr> &initializeRows(const QList<MosraColumnPtr> &columns,
                                                    const QList<MosraRowPtr> &rows, InitializeRowsArgs args = {});
    // Makes count rows and prepares each as initializeRows does right after it
    // is made, while its cells are still in the cache; a row made unread
    // keeps what is to be done to its cells for when they are made.
    static QList<MosraRowPtr> makeRows(const QList<MosraColumnPtr> &columns, qsizetype count,
                                       InitializeRowsArgs args, const MosraRowSliceMaker &slice);

    // ================= CellState
    MosraCell *currentCell() const { return currentCell_; }
    const std::optional<MosraGridCellPosition> &currentCellPosition() const { return currentCellPosition_; }
    MosraCell *firstCell() const;
    void setCurrentCell(MosraCell *cell, std::optional<int> rowIdx, bool notify = true);
    void clearCurrentCell();
    void setCurrentCellPosition(std::optional<MosraGridCellPosition> position);
    void updateCurrentCellPosition();
    std::optional<MosraGridCellPosition> cellPositionByCellKey(std::optional<quint64> key) const;
    std::optional<int> columnIdxByCellKeyAndRowIdx(quint64 key, int rowIdx) const;
    bool isInvalidCellPosition(const std::optional<MosraGridCellPosition> &position) const;
    bool isCurrentCell(const MosraCell *cell) const;
    bool canChangeCellValue(const MosraColumn &column, const QVariant &newValue, const QVariant &oldValue,
                            const MosraRow *row) const;
    bool canNotChangeCellValue(const MosraColumn &column, const QVariant &newValue, const QVariant &oldValue,
                               const MosraRow *row) const {
        return !canChangeCellValue(column, newValue, oldValue, row);
    }
    QVariant filteredCellValue(const MosraColumn &column, const QVariant &newValue, const QVariant &oldValue) const;
    bool canMoveCell(const std::optional<MosraGridCellPosition> &position, MosraMoveDirection direction) const;
    bool canNotMoveCell(const std::optional<MosraGridCellPosition> &position, MosraMoveDirection direction) const {
        return !canMoveCell(position, direction);
    }

    // ================= ColumnGroupState
    const std::optional<FilteredList<MosraColumnGroupPtr>> &refColumnGroups() const { return refColumnGroups_; }
    void setRefColumnGroups(FilteredList<MosraColumnGroupPtr> groups);
    QList<MosraColumnGroupPtr> columnGroups() const;
    bool hasColumnGroups() const;
    bool showColumnGroups() const { return showColumnGroups_ && hasColumnGroups(); }
    int columnGroupDepth(const QList<MosraColumnGroupPtr> &groups) const;
    QList<MosraColumnGroupPair> separateLinkedGroup(const QList<MosraColumnGroupPtr> &groups,
                                                    const QList<MosraColumnPtr> &columns) const;

    // ================= ColumnSizingState
    MosraGridColumnSizeConfig columnSizeConfig() const { return configuration_.columnSize; }
    MosraResizeMode columnsResizeMode() const { return configuration_.columnSize.resizeMode; }
    MosraAutoSizeMode columnsAutoSizeMode() const { return MosraAutoSizeMode::none; }
    bool enableColumnsAutoSize() const { return false; }
    bool activatedColumnsAutoSize() const { return activatedColumnsAutoSize_ && enableColumnsAutoSize(); }
    void deactivateColumnsAutoSize() { activatedColumnsAutoSize_ = false; }
    std::unique_ptr<MosraResize<MosraColumnPtr>> getColumnsResizeHelper(const MosraColumn &column,
                                                                        const QList<MosraColumnPtr> &columns,
                                                                        double offset) const;

    // ================= ColumnState
    FilteredList<MosraColumnPtr> &refColumns() { return refColumns_; }
    const FilteredList<MosraColumnPtr> &refColumns() const { return refColumns_; }
    QList<MosraColumnPtr> columns() const { return refColumns_.toList(); }
    QList<int> columnIndexes() const;
    QList<int> columnIndexesForShowFrozen() const;
    QList<int> columnIndexesByShowFrozen() const;
    std::optional<int> columnIndex(const MosraColumn &column) const;
    // The visible column at a column position; nullptr when out of range.
    MosraColumnPtr columnAtPosition(int columnIdx) const;
    MosraColumnPtr currentColumn() const;
    std::optional<QString> currentColumnField() const;
    bool hasSortedColumn() const;
    QList<MosraColumnPtr> leftFrozenColumns() const;
    QList<MosraColumnPtr> rightFrozenColumns() const;
    // The columns of the body: the unfrozen ones, or every visible column
    // while frozen parts are not shown.
    QList<MosraColumnPtr> bodyColumns() const;
    double leftFrozenColumnsWidth() const;
    double rightFrozenColumnsWidth() const;
    // Where a column stands now: its frozen side while frozen parts are
    // shown, none otherwise (the column keeps its frozen attribute).
    MosraColumnFrozen shownFrozen(const MosraColumn &column) const {
        return showFrozenColumn_ ? column.frozen : MosraColumnFrozen::none;
    }

    bool limitToggleFrozenColumn(const MosraColumn &column, MosraColumnFrozen frozen) const;
    bool limitHideColumn(const MosraColumn &column, bool hide, double accumulateWidth = 0) const;
    bool limitMoveColumn(const MosraColumn &column, const MosraColumn &target) const;
    bool limitResizeColumn(const MosraColumn &column, double offset) const;

    void hideColumn(const MosraColumnPtr &column, bool hide, bool notify = true);
    void toggleFrozenColumn(const MosraColumnPtr &column, MosraColumnFrozen frozen);
    void moveColumn(const MosraColumnPtr &column, const MosraColumnPtr &target);
    void toggleSortColumn(const MosraColumnPtr &column);
    void sortAscending(const MosraColumnPtr &column, bool notify = false);
    void sortDescending(const MosraColumnPtr &column, bool notify = false);
    void sortBySortIdx(bool notify = false);
    void resizeColumn(const MosraColumnPtr &column, double offset);

    // ================= DraggingRowState
    bool isDraggingRow() const { return isDraggingRow_; }
    const QList<MosraRowPtr> &dragRows() const { return dragRows_; }
    std::optional<int> dragTargetRowIdx() const { return dragTargetRowIdx_; }
    void setIsDraggingRow(bool flag, bool notify = true);
    void setDragRows(const QList<MosraRowPtr> &rows, bool notify = true);
    void setDragTargetRowIdx(std::optional<int> rowIdx, bool notify = true);
    bool isRowIdxDragTarget(int rowIdx) const;
    bool isRowIdxTopDragTarget(int rowIdx) const;
    bool isRowIdxBottomDragTarget(int rowIdx) const;

    // ================= EditingState
    bool isEditing() const { return isEditing_; }
    MosraTextEditingController *textEditingController() const { return textEditingController_; }
    void setTextEditingController(MosraTextEditingController *c) { textEditingController_ = c; }
    void setEditing(bool flag, bool notify = true);
    void toggleEditing();
    // Stores an edited or picked value, cast to the column type. Answers
    // whether it was stored; text that is no number for an int or double
    // column is refused with a toast.
    bool changeCellValue(MosraCell *cell, const QVariant &value, std::optional<QPointF> offset = std::nullopt);
    // nullopt: the text is not a value of the column's type.
    std::optional<QVariant> castValueByColumnType(const QVariant &value, const MosraColumn &column) const;
    void pasteCellValue(const QList<QStringList> &textList);

    // ================= FilteringRowState
    const QList<MosraRowPtr> &filterRows() const { return filterRows_; }
    bool hasFilter() const { return refRows_.hasFilter(); }
    void setFilterRows(const QList<MosraRowPtr> &rows);
    void setFilter(std::function<bool(const MosraRowPtr &)> filter, bool notify = true,
                   FilteredList<MosraRowPtr>::Ahead ahead = {});
    void setFilterWithFilterRows(const QList<MosraRowPtr> &rows);
    QList<MosraRowPtr> filterRowsByField(const QString &field) const;
    bool isFilteredColumn(const MosraColumn &column) const;
    void removeColumnsInFilterRows(const QList<MosraColumnPtr> &columns);
    // Opens the composite filter pop-up (installed by the view layer).
    void showFilterPopup(const MosraColumnPtr &calledColumn = nullptr);
    void setShowFilterPopup(std::function<void(MosraGridStateManager &, const MosraColumnPtr &)> opener) {
        showFilterPopup_ = std::move(opener);
    }

    // ================= FocusState
    MosraFocusNode *gridFocusNode() const { return gridFocusNode_; }
    bool keepFocus() const { return keepFocus_; }
    bool hasFocus() const;
    void setKeepFocus(bool flag, bool notify = true);
    void nextFocusOfColumnFilter(const MosraColumn &column, bool reversed = false);

    // ================= GridState
    const MosraGridConfiguration &configuration() const { return configuration_; }
    MosraGridMode mode() const { return mode_; }
    bool isSelectMode() const { return mode_ == MosraGridMode::select || mode_ == MosraGridMode::selectWithOneTap; }
    const std::shared_ptr<MosraGridKey> &gridKey() const { return gridKey_; }
    MosraGridKeyManager *keyManager() const { return keyManager_; }
    MosraGridEventManager *eventManager() const { return eventManager_; }
    const std::function<void()> &refreshGrid() const { return refreshGrid_; }
    const std::function<QWidget *(MosraGridStateManager &)> &createHeader() const { return createHeader_; }
    const MosraGridStyleConfig &style() const { return configuration_.style; }
    const MosraGridLocaleText &localeText() const { return configuration_.localeText; }

    void setConfiguration(std::optional<MosraGridConfiguration> configuration);
    void applyConfiguration(const MosraGridConfiguration &configuration);
    void setGridMode(MosraGridMode mode) { mode_ = mode; }
    void setGridKey(std::shared_ptr<MosraGridKey> key) { gridKey_ = std::move(key); }
    void setKeyManager(MosraGridKeyManager *m) { keyManager_ = m; }
    void setEventManager(MosraGridEventManager *m) { eventManager_ = m; }
    void setRefreshGrid(std::function<void()> f) { refreshGrid_ = std::move(f); }
    void setCreateHeader(std::function<QWidget *(MosraGridStateManager &)> f) { createHeader_ = std::move(f); }
    void handleOnSelected();
    void resetCurrentState(bool notify = true);

    std::function<void(const MosraGridOnChangedEvent &)> onChanged{};
    std::function<void(const MosraGridOnSelectedEvent &)> onSelected{};
    std::function<void(const MosraGridOnRowCheckedEvent &)> onRowChecked{};
    std::function<void(const MosraGridOnRowDoubleTapEvent &)> onRowDoubleTap{};
    std::function<void(const MosraGridOnRowSecondaryTapEvent &)> onRowSecondaryTap{};
    std::function<void(const MosraGridOnRowSecondaryTapEvent &)> onLongPressTap{};
    std::function<bool(const MosraKeyManagerEvent &)> onKeyPressed{};
    std::function<void(const MosraGridOnCellSubmittedEvent &)> onCellSubmitted{};
    std::function<void(const MosraGridOnCellTapEvent &)> onCellTap{};
    std::function<void()> onAddRow{};
    std::function<void(const MosraGridOnFocusedCellEvent &)> onFocusedCell{};

    // ================= KeyboardState
    void moveCurrentCell(MosraMoveDirection direction, bool force = false, bool notify = true);
    std::optional<MosraGridCellPosition> cellPositionToMove(const MosraGridCellPosition &position,
                                                            MosraMoveDirection direction) const;
    void moveCurrentCellToNext();
    void moveCurrentCellToEdgeOfColumns(MosraMoveDirection direction);
    void moveSelectingCellToEdgeOfColumns(MosraMoveDirection direction);
    void moveCurrentCellToEdgeOfRows(MosraMoveDirection direction);
    void moveSelectingCellToEdgeOfRows(MosraMoveDirection direction);
    void moveCurrentCellByRowIdx(int rowIdx, MosraMoveDirection direction);
    void moveSelectingCellByRowIdx(int rowIdx, MosraMoveDirection direction);
    void moveSelectingCell(MosraMoveDirection direction);
    // A visible column that is not read-only, not standing frozen and editable.
    bool isEditableTargetColumn(const MosraColumn &column) const;

    // ================= LayoutState
    std::optional<double> maxWidth() const { return maxWidth_; }
    std::optional<double> maxHeight() const { return maxHeight_; }
    double headerHeight() const;
    void setHeaderHeight(std::optional<double> height) { headerHeight_ = height; }
    double footerHeight() const { return configuration_.showSum ? 31 : 0; }
    double columnHeight() const { return style().columnHeight; }
    double columnGroupHeight() const;
    double columnFilterHeight() const { return showColumnFilter_ ? style().columnFilterHeight : 0; }
    double rowHeight() const { return style().rowHeight; }
    double rowTotalHeight() const { return rowHeight() + 1; }
    double rowsTopOffset() const { return headerHeight() + columnGroupHeight() + columnHeight() + columnFilterHeight(); }
    double rowContainerHeight() const { return maxHeight_.value_or(0) - rowsTopOffset() - footerHeight(); }
    double columnRowContainerHeight() const { return maxHeight_.value_or(0) - headerHeight() - footerHeight(); }
    double bodyLeftOffset() const;
    double bodyRightOffset() const;
    double rightFrozenLeftOffset() const { return maxWidth_.value_or(0) - rightFrozenColumnsWidth() - 2; }
    double scrollOffsetByFrozenColumn() const;
    std::optional<QPointF> gridGlobalOffset();
    double bodyTopOffset();
    double bodyLeftScrollOffset();
    double bodyRightScrollOffset();
    double bodyUpScrollOffset();
    double bodyDownScrollOffset();
    bool hasLeftFrozenColumns() const;
    bool hasRightFrozenColumns() const;
    bool enoughFrozenColumnsWidth(double width) const;
    bool shouldShowFrozenColumns(double width) const;
    bool showFrozenColumn() const { return showFrozenColumn_; }
    bool showColumnFilter() const { return showColumnFilter_; }
    bool showLoading() const { return showLoading_; }
    bool lastPage() const { return lastPage_; }
    bool showHeader() const { return bool(createHeader_); }
    Qt::LayoutDirection textDirection() const { return textDirection_; }
    bool isLTR() const { return textDirection_ == Qt::LeftToRight; }
    bool isRTL() const { return !isLTR(); }

    void setLayout(const QSizeF &constraints);
    void resetShowFrozenColumn();
    void notifyResizingListeners();
    void setShowColumnFilter(bool flag, bool notify = true);
    void setShowLoading(bool flag);
    void setLastPage(bool flag);
    void setTextDirection(Qt::LayoutDirection direction) { textDirection_ = direction; }

    // ================= PaginationRowState
    static constexpr int pageSize = 40;
    int page() const { return page_; }
    bool isPaginated() const { return refRows_.range().has_value(); }
    int totalPage() const;
    void setPage(int page, bool notify = true);
    void resetPage();

    // ================= RowState
    FilteredList<MosraRowPtr> &refRows() { return refRows_; }
    const FilteredList<MosraRowPtr> &refRows() const { return refRows_; }
    void setRefRows(FilteredList<MosraRowPtr> rows);
    QList<MosraRowPtr> rows() const { return refRows_.toList(); }
    MosraRowPtr currentRow() const;
    std::optional<int> currentRowIdx() const;
    MosraRowPtr getRowByIdx(std::optional<int> rowIdx) const;
    QList<MosraRowPtr> checkedRows() const;
    std::optional<bool> tristateCheckedRow() const;
    void setRowChecked(const MosraRowPtr &row, bool flag);
    void toggleAllRowChecked(bool flag);
    std::optional<int> getRowIdxByOffset(double y);
    void appendRows(const QList<MosraRowPtr> &rows);
    void prependRows(const QList<MosraRowPtr> &rows);
    // The same for count rows made and prepared in one pass.
    void appendRows(qsizetype count, const MosraRowSliceMaker &slice);
    void prependRows(qsizetype count, const MosraRowSliceMaker &slice);
    // Nothing reads every cell of rows as they come in (no filter, order or
    // total): those two make them unread when their maker can.
    bool rowsMayComeUnread() const;
    void insertRows(int index, const QList<MosraRowPtr> &rows, bool notify = true);
    void removeRows(const QList<MosraRowPtr> &rows);
    void removeCurrentRow();
    void removeAllRows();
    void clearRows();
    void moveRowsByIndex(const QList<MosraRowPtr> &rows, int index);

    // ================= ScrollState
    MosraGridScrollController *scroll() const { return scroll_.get(); }
    void setScroll(std::shared_ptr<MosraGridScrollController> scroll) { scroll_ = std::move(scroll); }
    void scrollByDirection(MosraMoveDirection direction, double offset);
    void moveScrollByRow(MosraMoveDirection direction, std::optional<int> rowIdx);
    void moveScrollByColumn(MosraMoveDirection direction, std::optional<int> columnIdx);
    bool canHorizontalCellScrollByDirection(const MosraColumn &column) const;
    void updateScrollViewport();
    void updateCorrectScrollOffset();
    bool isHorizontalOverScrolled() const;
    double correctHorizontalOffset() const;
    bool needMovingScroll(const QPointF &offset, MosraMoveDirection direction);
    QPointF toDirectionalOffset(const QPointF &offset);
    QPointF directionalScrollEdgeOffset();

    // ================= SelectingState
    MosraGridSelectingMode selectingMode() const { return selectingMode_; }
    const std::optional<MosraGridCellPosition> &currentSelectingPosition() const { return currentSelectingPosition_; }
    const QList<MosraRowPtr> &currentSelectingRows() const { return currentSelectingRows_; }
    MosraGridKeyPressed &keyPressed() { return keyPressed_; }
    void setSelectingMode(MosraGridSelectingMode mode, bool notify = true);
    void clearCurrentSelecting();
    void setCurrentSelectingPosition(std::optional<MosraGridCellPosition> position, bool notify = true);
    void setCurrentSelectingPositionByCellKey(std::optional<quint64> key);
    void setCurrentSelectingRowsByRange(std::optional<int> from, std::optional<int> to, bool notify = true);
    void setAllCurrentSelecting();
    void toggleSelectingRow(std::optional<int> rowIdx);
    bool isSelectingInteraction() const;
    bool isSelectedCell(const MosraColumn &column, int rowIdx) const;
    bool isSelectedRow(quint64 rowKey) const;
    QString currentSelectingText() const;
    void handleAfterSelectingRow(MosraCell *cell, const QVariant &value);

    // ================= VisibilityLayoutState
    void updateVisibilityLayout(bool notify = false);

    // The clipboard Ctrl+C and Ctrl+V use (the system one unless replaced).
    MosraClipboard &clipboard() const { return clipboard_ ? *clipboard_ : MosraClipboard::system(); }
    void setClipboard(MosraClipboard *clipboard) { clipboard_ = clipboard; }

Q_SIGNALS:
    // The resizing notifier: column widths or the grid width changed.
    void resizingChanged();

private:
    // Visible position of a row among the visible rows, by identity.
    std::optional<int> visibleIndexOfRow(const MosraRow *row) const;
    // Position in the unfiltered list of a visible index (pages after the first).
    int pagedIndex(int index) const;
    // The row's cell of a column position.
    MosraCell *cellAt(int columnIdx, int rowIdx) const;
    void sortRowsBy(const MosraColumnPtr &column, bool descending);
    void insertRowsAt(int index, QList<MosraRowPtr> rows);
    // n rows at an end; prepared(args) answers them prepared with args.
    void appendPreparedRows(int n, const std::function<QList<MosraRowPtr>(InitializeRowsArgs)> &prepared);
    void prependPreparedRows(int n, const std::function<QList<MosraRowPtr>(InitializeRowsArgs)> &prepared);
    void fillPaste(int firstColumn, int lastColumn, const QList<int> &rowIdxes, const QList<QStringList> &textList);
    bool updateResizeColumns(const MosraColumn &column, double offset);
    void scrollAnimateBody(MosraMoveDirection direction);

    // CellState
    MosraCell *currentCell_ = nullptr;
    MosraRowPtr currentCellRow_{}; // keeps the current cell alive
    std::optional<MosraGridCellPosition> currentCellPosition_{};
    // ColumnGroupState
    std::optional<FilteredList<MosraColumnGroupPtr>> refColumnGroups_{};
    bool showColumnGroups_ = false;
    // ColumnSizingState
    bool activatedColumnsAutoSize_ = false;
    // ColumnState
    FilteredList<MosraColumnPtr> refColumns_{};
    // DraggingRowState
    bool isDraggingRow_ = false;
    QList<MosraRowPtr> dragRows_{};
    std::optional<int> dragTargetRowIdx_{};
    // EditingState
    bool isEditing_ = false;
    MosraTextEditingController *textEditingController_ = nullptr;
    // FilteringRowState
    QList<MosraRowPtr> filterRows_{};
    std::function<void(MosraGridStateManager &, const MosraColumnPtr &)> showFilterPopup_{};
    // FocusState
    MosraFocusNode *gridFocusNode_ = nullptr;
    bool keepFocus_ = false;
    // GridState
    MosraGridConfiguration configuration_{};
    MosraGridMode mode_ = MosraGridMode::normal;
    std::shared_ptr<MosraGridKey> gridKey_{};
    MosraGridKeyManager *keyManager_ = nullptr;
    MosraGridEventManager *eventManager_ = nullptr;
    std::function<void()> refreshGrid_{};
    std::function<QWidget *(MosraGridStateManager &)> createHeader_{};
    // LayoutState
    std::optional<double> maxWidth_{};
    std::optional<double> maxHeight_{};
    std::optional<double> headerHeight_{};
    std::optional<QPointF> gridGlobalOffset_{};
    bool showFrozenColumn_ = false;
    bool showColumnFilter_ = false;
    bool showLoading_ = false;
    bool lastPage_ = false;
    Qt::LayoutDirection textDirection_ = Qt::LeftToRight;
    // PaginationRowState
    int page_ = 1;
    FilteredListRange pageRange_{0, pageSize};
    // RowState
    FilteredList<MosraRowPtr> refRows_{};
    // ScrollState
    std::shared_ptr<MosraGridScrollController> scroll_{};
    // SelectingState
    MosraGridSelectingMode selectingMode_ = MosraGridSelectingMode::cell;
    std::optional<MosraGridCellPosition> currentSelectingPosition_{};
    QList<MosraRowPtr> currentSelectingRows_{};
    MosraGridKeyPressed keyPressed_{};

    MosraClipboard *clipboard_ = nullptr;
};
