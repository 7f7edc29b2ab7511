/*
 * Runs a data grid inside one QWidget: pointer, key and input-method events become calls on the
 * state manager `sm_`, while `parts_` works out the rectangles and paints rows, titles and footer
 * from that state. A change notice from the manager queues a single runFrame, whose syncState
 * repaints the parts that differ from what was last seen and brings scroll extents, cell editor
 * and child widgets into line. Post-frame work runs after that in the same frame, so it finds the
 * editor already made. Mouse handling hangs on `press_`: the press picks its kind, and moves and
 * the release act on it. Scroll extents are applied once performLayout has set `laidOut_`.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include "widgets/button/pressable.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_key_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"
#include "widgets/grid/mosra_grid/ui/mosra_cell_editor.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_filter_popup.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_parts.h"
#include "widgets/grid/mosra_grid/ui/mosra_popup_cell.h"
#include "widgets/grid/mosra_grid/widgets/mosra_scrollbar.h"
#include "util/image_utils.h"
#include "widgets/media/load_image.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/media/net_image_cache.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

namespace {
constexpr double kWheelStep = 60; // pixels per wheel notch

// Kinds typed straight into a line edit over the cell. Other kinds can get a popup cell in
// syncEditor, and an input method does not start editing on them.
bool isTextKind(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::text || k == MosraColumnTypeKind::integer || k == MosraColumnTypeKind::decimal;
}
} // namespace

// ---------------------------------------------------------------- focus nodes

class MosraGrid::GridFocusNode : public MosraFocusNode {
public:
    explicit GridFocusNode(MosraGrid *g) : g_(g) {}
    // The open cell editor is a widget with Qt focus of its own, so the grid still counts as
    // focused while the editor has the keyboard.
    bool hasFocus() const override {
        return g_->hasFocus() || (g_->editor_ && g_->editor_->hasFocus());
    }
    void requestFocus() override {
        // A grid hidden in a shown window (a closed dialog, another tab) leaves
        // the keyboard alone: the dialog above would take it straight back.
        if (g_->window()->isVisible() && !g_->isVisible())
            return;
        // An open editor takes the keyboard in place of the grid, so a focus request during
        // editing does not send the typing elsewhere.
        if (g_->editor_)
            g_->editor_->setFocus();
        else
            g_->setFocus();
    }

private:
    MosraGrid *g_;
};

// Stands for the filter field of one column, although a single editor widget is shared by the
// columns: the node has focus while that editor is visible, focused and bound to its column. The
// grid owns the nodes in `filterNodes_`, and columns hold plain pointers to them.
class MosraGrid::FilterFocusNode : public MosraFocusNode {
public:
    FilterFocusNode(MosraGrid *g, MosraColumnPtr c) : g_(g), column_(std::move(c)) {}
    bool hasFocus() const override {
        return g_->filterEditor_ && g_->filterEditor_->isVisible() && g_->filterEditor_->hasFocus() &&
               g_->filterEditor_->column() == column_;
    }
    // a column with several filter rows, or under an all-columns one, has no field to type in
    bool canRequestFocus() const override {
        return g_->sm_->showColumnFilter() && g_->parts_->filterEnabled(*column_);
    }
    void requestFocus() override { g_->focusFilterField(column_); }

private:
    MosraGrid *g_;
    MosraColumnPtr column_;
};

// The state of a mouse press until its release. It is filled when the button goes down, so later
// steps act on the row and column first hit, even if the pointer has since moved over others.
struct MosraGrid::Press {
    enum Kind { cell, rowCheck, title, titleResize, checkAll, filterMark, addRow, closeFilter, scrollbar, belowRows };
    Kind kind = cell;
    // `pos` stays at the press point and measures how far a drag has gone; `last` follows the
    // pointer during a column resize, which works in steps; `global` is the screen point used for
    // the long-press menu when the cell has no rectangle any more.
    QPointF pos, last, global;
    MosraPartSide side = MosraPartSide::body;
    int rowIdx = 0;
    MosraColumnPtr column;
    MosraRowPtr row;
    MosraCell *cellPtr = nullptr;
    bool moved = false;
    // Set when the long-press timer fires, so the release that follows is not posted as a tap.
    bool longPressed = false;
    // Body scroll offsets at the press. A drag sets the offset from these and the total distance,
    // so small moves add up without drift.
    double startV = 0, startH = 0;
};

// ---------------------------------------------------------------- start-up

MosraGrid::MosraGrid(MosraGridArgs a, QWidget *parent) : QWidget(parent), onLoaded_(std::move(a.onLoaded)) {
    setFocusPolicy(Qt::StrongFocus);
    // Without this Qt sends no composition events to the grid itself, and typing under an input
    // method could not open an editor.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events must arrive with no button held too: hovered views, the image preview and the
    // resize cursor depend on them.
    setMouseTracking(true);
    clock_.start();
    // Made ahead of the state manager, which receives a raw pointer to it through its arguments.
    focusNode_ = std::make_unique<GridFocusNode>(this);
    scroll_ = std::make_shared<MosraGridScrollController>();
    emptyView_ = a.emptyView;
    sumLabel_ = a.sumLabel;
    if (emptyView_)
        emptyView_->setParent(this);

    // Kept before `a.rows` is moved from below; the select-mode start needs the first row in a
    // later frame, and this copy keeps the rows alive until then.
    const QList<MosraRowPtr> rows = a.rows;
    MosraGridStateManagerArgs sa;
    sa.columns = std::move(a.columns);
    sa.rows = std::move(a.rows);
    sa.columnGroups = std::move(a.columnGroups);
    sa.gridFocusNode = focusNode_.get();
    sa.scroll = scroll_;
    sa.mode = a.mode;
    sa.configuration = std::move(a.configuration);
    sa.createHeader = std::move(a.createHeader);
    // Forgets the values last seen, so the next frame has nothing to match against and treats the
    // grid as changed. `parts_` is set further down, so this must not run while the state manager
    // is being constructed.
    sa.refreshGrid = [this] {
        parts_->gridWatch.values.reset();
        parts_->views.clear();
        scheduleFrame();
    };
    sa.onChanged = std::move(a.onChanged);
    sa.onSelected = std::move(a.onSelected);
    sa.onRowChecked = std::move(a.onRowChecked);
    sa.onRowDoubleTap = std::move(a.onRowDoubleTap);
    // Copied rather than moved, because the same callback is moved into `onLongPressTap` once the
    // manager exists.
    sa.onRowSecondaryTap = a.onRowSecondaryTap;
    sa.onKeyPressed = std::move(a.onKeyPressed);
    sa.onCellSubmitted = std::move(a.onCellSubmitted);
    sa.onCellTap = std::move(a.onCellTap);
    sa.onAddRow = std::move(a.onAddRow);
    sa.onFocusedCell = std::move(a.onFocusedCell);
    sm_ = std::make_unique<MosraGridStateManager>(std::move(sa));
    // a long press acts as a right click
    sm_->onLongPressTap = std::move(a.onRowSecondaryTap);
    // Work handed over here waits in `postFrame_` for runFrame, which runs it after the state has
    // been synced.
    sm_->setPostFrameScheduler([this](std::function<void()> work) {
        postFrame_.append(std::move(work));
        scheduleFrame();
    });
    // Asks for the grid's screen position at the moment of the call, so the answer stays right
    // after the window has moved.
    sm_->setGridKey(std::make_shared<MosraGridKey>(MosraGridKey{[this]() -> std::optional<QPointF> {
        return QPointF(mapToGlobal(QPoint(0, 0)));
    }}));
    parts_ = std::make_unique<MosraGridParts>(*this, *sm_);

    keyManager_ = new MosraGridKeyManager(sm_.get(), this);
    keyManager_->init();
    sm_->setKeyManager(keyManager_);
    eventManager_ = new MosraGridEventManager(sm_.get(), this);
    eventManager_->init();
    sm_->setEventManager(eventManager_);

    // Put off to a frame, when the constructor has finished and `sm_` is fully wired with its
    // managers and callbacks.
    if (onLoaded_)
        sm_->postFrame([this] { onLoaded_({sm_.get()}); });
    if (sm_->isSelectMode())
        sm_->postFrame([this, rows] {
            // The `onLoaded_` callback was queued first and may have chosen a cell already; that
            // choice is kept. A grid without rows, or whose first row has no cells, starts with no
            // current cell.
            if (!sm_->currentCell() && !rows.isEmpty() && rows.first()->cellCount() > 0)
                sm_->setCurrentCell(&rows.first()->cellAt(0), 0);
            focusNode_->requestFocus();
        });
    if (sm_->createHeader()) {
        header_ = sm_->createHeader()(*sm_);
        if (header_)
            header_->setParent(this);
    }
    // Queued behind `onLoaded_` and the select-mode start, so whatever they change is synced in
    // the same frame.
    sm_->postFrame([this] { syncState(); });

    // Three vertical and three horizontal controllers, one for each strip that scrolls, share
    // their offsets through the linked groups. They have no position until performLayout attaches
    // one, so code before that must allow for a null position().
    bodyRowsV_ = scroll_->vertical->addAndGet();
    bodyRowsH_ = scroll_->horizontal->addAndGet();
    scroll_->setBodyRowsVertical(bodyRowsV_);
    scroll_->setBodyRowsHorizontal(bodyRowsH_);
    leftRowsV_ = scroll_->vertical->addAndGet();
    rightRowsV_ = scroll_->vertical->addAndGet();
    bodyColumnsH_ = scroll_->horizontal->addAndGet();
    footerH_ = scroll_->horizontal->addAndGet();

    const MosraGridScrollbarConfig &sb = sm_->configuration().scrollbar;
    scrollbar_ = new MosraScrollbar({sb.scrollbarThickness, sb.scrollbarThicknessWhileDragging, sb.scrollbarRadius, 4},
                                    this);
    connect(scrollbar_, &MosraScrollbar::repaintNeeded, this, [this](const QRectF &r) { update(r.toAlignedRect()); });

    // Change notices lead to a queued frame, not a repaint, so many of them in a row cost one
    // sync.
    connect(sm_.get(), &MosraChangeNotifier::streamNotified, this, &MosraGrid::scheduleFrame);
    // A column being resized must follow the pointer, so layout is redone at once instead of in
    // the next frame. The header keeps the height it has, and the widget's own size is unchanged,
    // so the full performLayout is not needed.
    connect(sm_.get(), &MosraGridStateManager::resizingChanged, this, [this] {
        if (laidOut_) {
            parts_->performLayout(width(), height(), parts_->layout[MosraStackName::header].height());
            applyScrollExtents();
            placeChildren();
            update();
        }
    });
    // Moving up from a cell that has nothing above it goes on into the filter field of that cell's
    // column. Failed moves in other directions, or with the filter row hidden, are left alone.
    eventListener_ = eventManager_->listener([this](const MosraGridEventPtr &e) {
        auto *cannot = dynamic_cast<MosraGridCannotMoveCurrentCellEvent *>(e.get());
        if (!cannot || cannot->direction != MosraMoveDirection::up || !sm_->showColumnFilter())
            return;
        const MosraColumnPtr column = cannot->cellPosition.columnIdx
                                          ? sm_->columnAtPosition(*cannot->cellPosition.columnIdx)
                                          : nullptr;
        if (!column || !parts_->filterEnabled(*column))
            return;
        // The current cell and the keep-focus flag are dropped before the field takes the
        // keyboard. The focusChanged handler would not do it: a move from the grid to the field
        // stays inside the grid.
        sm_->clearCurrentCell();
        sm_->setKeepFocus(false, false);
        focusFilterField(column);
    });
    // The signal covers the whole application, so the handler first compares both ends. Moves
    // within the grid, or entirely outside it, return early; a null widget, as when the
    // application loses focus, counts as outside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inScope = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        if (inScope(old) == inScope(now))
            return;
        // Entering from outside straight into the filter field leaves the flag off, so the cells
        // do not claim the keyboard while a filter is typed.
        const bool toFilter = now && filterEditor_ && now == filterEditor_;
        sm_->setKeepFocus(inScope(now) && !toFilter);
    });
    connect(&NetImageCache::instance(), &NetImageCache::finished, this, [this](const QString &url) {
        // remove() tells whether this grid was waiting for the picture, so downloads for other
        // widgets cause no repaint here.
        if (waitingImages_.remove(url))
            update();
    });
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The timer can outlive what it was started for: the press may be gone or have turned into
        // a drag.
        if (!press_ || press_->kind != Press::cell || press_->moved || !press_->column)
            return;
        // Set even when nothing listens for long presses, so releasing after a long hold is not a
        // tap either way.
        press_->longPressed = true;
        if (!sm_->onLongPressTap)
            return;
        const auto r = cellRect(*sm_->columnIndex(*press_->column), press_->rowIdx);
        // The menu opens at the cell's lower left corner. If the row index no longer exists,
        // cellRect gives nothing and the press point is used.
        const QPointF corner = r ? QPointF(mapToGlobal(r->bottomLeft().toPoint())) : press_->global;
        postCellGesture(MosraGridGestureType::onLongPressTap, press_->rowIdx, press_->column, corner);
    });
    // Needed here already, so columns have a focus node before the first frame.
    syncFilterFocusNodes();
    sm_->setShowFilterPopup([this](MosraGridStateManager &, const MosraColumnPtr &c) { MosraGridFilterPopup::open(this, c); });
}

MosraGrid::~MosraGrid() {
    // Cut before the editor goes: deleting a widget that has the focus makes the application
    // report a focus change, and that handler uses `sm_` and `filterEditor_`.
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Deleted by hand while the state manager still lives, since the editor was built with a
    // reference to it; left to QWidget's destructor, it would go after the members.
    delete editor_;
    editor_ = nullptr;
    // Columns are shared and may outlive the grid, while the nodes they point to are destroyed
    // with it.
    for (const MosraColumnPtr &c : sm_->refColumns().originalRef())
        c->filterFocusNode = nullptr;
    // the disposers, in registration order
    sm_->dispose();
    keyManager_->dispose();
    eventManager_->dispose();
}

// Laid-out texts and column views were made under the old settings, so both are dropped, and
// resetting the watched values makes the next frame lay out and repaint the grid anew.
void MosraGrid::setConfiguration(const MosraGridConfiguration &configuration) {
    sm_->applyConfiguration(configuration);
    parts_->clearTextCache();
    parts_->views.clear();
    const MosraGridScrollbarConfig &sb = configuration.scrollbar;
    scrollbar_->setArgs({sb.scrollbarThickness, sb.scrollbarThicknessWhileDragging, sb.scrollbarRadius, 4});
    parts_->gridWatch.values.reset();
    scheduleFrame();
}

// Passing the view already in place does nothing; without that check it would be scheduled for
// deletion and then kept. The previous view lives until the event loop runs again, so a handler of
// that view may call this. Null removes the view.
void MosraGrid::setEmptyView(QWidget *view) {
    if (emptyView_ == view)
        return;
    if (emptyView_)
        emptyView_->deleteLater();
    emptyView_ = view;
    if (view)
        view->setParent(this);
    placeChildren();
}

// The label's rectangle comes from the last layout and is not recomputed, so a change of text
// costs just a repaint of that spot.
void MosraGrid::setSumLabel(const std::optional<QString> &label) {
    sumLabel_ = label;
    update(parts_->layout[MosraStackName::sumTotalText].toAlignedRect());
}

void MosraGrid::setWholeResult(QHash<QString, double> sums, qint64 count) {
    whole_.emplace(std::move(sums), count);
    scheduleFrame();
}

void MosraGrid::clearWholeResult() {
    if (!whole_)
        return;
    whole_.reset();
    scheduleFrame();
}

// The default stands in for an absent label. An empty string is a label too and stays empty.
QString MosraGrid::sumLabelText() const { return sumLabel_.value_or(QStringLiteral("合计：")); }

// ---------------------------------------------------------------- frames

void MosraGrid::scheduleFrame() {
    // Requests made while a frame is pending join it. The queued call is bound to this object, so
    // Qt drops it if the grid is destroyed first.
    if (frameScheduled_)
        return;
    frameScheduled_ = true;
    QMetaObject::invokeMethod(this, &MosraGrid::runFrame, Qt::QueuedConnection);
}

void MosraGrid::runFrame() {
    // Cleared before the work, not after, so a change made during the frame can ask for the next
    // one.
    frameScheduled_ = false;
    // A grid without a size cannot be laid out yet; the first frame or resize with a real size
    // does it.
    if (!laidOut_ && width() > 0 && height() > 0)
        performLayout();
    syncState();
    // Taken out of the member first: a work item may queue more work, which would otherwise change
    // the list during the loop. Such additions wait for the next frame.
    const auto work = std::move(postFrame_);
    postFrame_.clear();
    for (const auto &w : work)
        w();
}

// Handles pending events in place, so queued frames are run before returning; a frame can queue
// another, hence the several rounds. Other events, user input included, are delivered too, so the
// caller can be re-entered.
void MosraGrid::flushChanges() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the frames directly, without delivering other events as flushChanges does. The queued call
// that had been posted still arrives later and runs one more frame.
void MosraGrid::runPendingFrames() {
    // a frame's work may ask for another; a few are all a change makes
    for (int i = 0; i < 5 && frameScheduled_; ++i)
        runFrame();
}

// Brings everything shown into line with the state manager. It compares before it repaints, so
// calling it with nothing changed asks for no part to be redrawn.
void MosraGrid::syncState() {
    if (sm_->disposed())
        return;
    parts_->updateState();
    const bool laid = sm_->maxWidth().has_value();
    // A change to the grid as a whole moves rectangles, so layout comes first and the repaints
    // then use the new ones.
    if (parts_->gridChanged(laid)) {
        performLayout();
        for (int i = 0; i < 14; ++i)
            repaintPart(MosraStackName(i));
    }
    // One round for each side (left, body, right). Titles and rows are watched apart, so a change
    // to cell values need not redraw the titles.
    for (int s = 0; s < 3; ++s) {
        if (parts_->titleWatch[s].takeChanged(laid))
            repaintPart(MosraGridParts::titlePart(MosraPartSide(s)));
        if (parts_->rowsWatch[s].takeChanged(laid))
            repaintPart(MosraGridParts::rowsPart(MosraPartSide(s)));
    }
    if (parts_->footerWatch.takeChanged(laid)) {
        repaintPart(MosraStackName::footer);
        repaintPart(MosraStackName::sumTotalText);
    }
    // The order matters. Columns get their focus nodes first, extents settle the scroll offsets
    // that cell rectangles depend on, syncEditor removes an editor whose cell is no longer edited,
    // and placeChildren then positions what is left.
    syncFilterFocusNodes();
    applyScrollExtents();
    syncEditor();
    placeChildren();
}

void MosraGrid::refreshTotals(const MosraColumn *column, const QVariant &oldValue, const QVariant &newValue) {
    // one cell changed: its column's total moves by the difference at once;
    // the next change event counts the rows again
    const auto &cols = sm_->refColumns();
    // Totals are stored by column position and may be fewer than the columns for a moment; columns
    // past their end are left to the recount.
    for (qsizetype i = 0; i < cols.length() && i < parts_->totals.size(); ++i)
        if (cols[i].get() == column && column->showTotal)
            parts_->moveTotal(i, oldValue, newValue);
    // The watch gets the moved totals and gives up its change right here, so the footer is redrawn
    // without waiting for a frame.
    parts_->footerWatch.update(parts_->footerWatch.totals, parts_->totals);
    if (parts_->footerWatch.takeChanged(sm_->maxWidth().has_value()))
        repaintPart(MosraStackName::footer);
}

void MosraGrid::repaintPart(MosraStackName name) {
    ++repaints_[size_t(name)];
    const QRectF r = parts_->layout[name];
    if (!r.isEmpty())
        update(r.toAlignedRect().adjusted(-1, -1, 1, 1));
}

int MosraGrid::changeRepaints(MosraStackName name) const { return repaints_[size_t(name)]; }

// ---------------------------------------------------------------- layout

void MosraGrid::performLayout() {
    const double W = width(), H = height();
    double headerH = 0;
    if (header_) {
        // The header gets the height it asks for, up to 40 % of the grid: in a grid 500 high, a
        // header asking for 260 gets 200.
        headerH = std::min<double>(header_->sizeHint().height(), H * 40 / 100);
        sm_->setHeaderHeight(headerH);
    }
    // The new width can change whether frozen columns are shown. Listeners are told after the
    // frame, not in the middle of this layout.
    if (sm_->showFrozenColumn() != sm_->shouldShowFrozenColumns(W))
        sm_->notifyListenersOnPostFrame();
    sm_->setTextDirection(layoutDirection());
    sm_->setLayout(QSizeF(W, H));
    parts_->performLayout(W, H, headerH);
    for (LinkedScrollController *c : {bodyRowsV_, bodyRowsH_, leftRowsV_, rightRowsV_, bodyColumnsH_, footerH_}) {
        // A position from an earlier layout is kept with its offset, and its signal must not be
        // connected a second time.
        if (c->position())
            continue;
        LinkedScrollPosition *p = c->attach();
        const bool vertical = c == bodyRowsV_ || c == leftRowsV_ || c == rightRowsV_;
        const bool body = c == bodyRowsV_ || c == bodyRowsH_;
        // The other strips are linked to the body's, so the body pair alone reports scrolling;
        // reacting to the rest would repeat the same repaints.
        connect(p, &LinkedScrollPosition::changed, this, [this, vertical, body] {
            if (body)
                onScrolled(vertical ? Qt::Vertical : Qt::Horizontal);
        });
    }
    // Has to be set before applyScrollExtents, which returns at once on a grid not laid out.
    laidOut_ = true;
    applyScrollExtents();
    placeChildren();
}

// Tells the linked positions how far they may scroll and the scrollbar where it lies. Must run
// again after a change in rows, column widths or size.
void MosraGrid::applyScrollExtents() {
    if (!laidOut_)
        return;
    const MosraGridLayout &l = parts_->layout;
    const double rth = sm_->rowTotalHeight();
    const int n = int(sm_->refRows().length());
    const double rowsH = l[MosraStackName::bodyRows].height();
    // The largest offset is the content beyond the viewport, and 0 when the content fits.
    const auto apply = [](LinkedScrollController *c, double viewport, double content) {
        if (LinkedScrollPosition *p = c->position()) {
            p->applyViewportDimension(viewport);
            p->applyContentDimensions(0, std::max(0.0, content - viewport));
        }
    };
    // One row more than the data has, for the strip under the last row where the add-row and
    // close-filter buttons are. With 10 rows of 40 the content is 440, so a viewport of 300
    // scrolls up to 140.
    apply(bodyRowsV_, rowsH, (n + 1) * rth);
    apply(leftRowsV_, rowsH, (n + 1) * rth);
    apply(rightRowsV_, rowsH, n * rth);
    double bodyW = 0, allW = 0;
    for (const MosraColumnPtr &c : parts_->columnsOf(MosraPartSide::body))
        bodyW += c->width;
    for (const MosraColumnPtr &c : sm_->refColumns())
        allW += c->width;
    apply(bodyRowsH_, l[MosraStackName::bodyRows].width(), bodyW);
    apply(bodyColumnsH_, l[MosraStackName::bodyColumns].width(), bodyW);
    // The footer spans frozen columns as well, so it is measured with the full width and the sum
    // of the columns. Body columns of 1000 in 600 scroll by 400; with 200 of frozen columns beside
    // them, the footer's 1200 in 800 scroll by 400 too.
    apply(footerH_, width(), allW);
    scrollbar_->setArea(l[MosraStackName::bodyRows]);
    scrollbar_->setRightToLeft(sm_->isRTL());
}

// Puts the real child widgets where the painted cells and parts are. Since painting does not move
// them, this must follow each layout, scroll and change of the current cell.
void MosraGrid::placeChildren() {
    const MosraGridLayout &l = parts_->layout;
    if (header_) {
        header_->setGeometry(l[MosraStackName::header].toAlignedRect());
        header_->setVisible(!l[MosraStackName::header].isEmpty());
    }
    if (emptyView_) {
        // The empty view waits while a load is running and the last page is not reached, because
        // rows may still come. Select mode does not use it.
        const bool show = laidOut_ && sm_->refRows().isEmpty() && !(sm_->showLoading() && !sm_->lastPage()) &&
                          sm_->mode() != MosraGridMode::select;
        if (show) {
            const QRectF last = parts_->lastRowRect();
            // As wide as the view prefers, within the row: a hint of 300 stays 300 in a row of 800
            // and becomes 200 in a row of 200. A hint of 0 or less still gives one pixel.
            const int w = std::min(int(last.width()), std::max(emptyView_->sizeHint().width(), 1));
            emptyView_->setGeometry(QRect(int(last.left()), int(last.top()), w, int(last.height())));
        }
        emptyView_->setVisible(show);
    }
    if (editor_) {
        const auto idx = sm_->currentCellPosition();
        const auto r = idx && idx->columnIdx ? cellRect(*idx->columnIdx, idx->rowIdx) : std::nullopt;
        // the rows may have been replaced while the editor waits to go: no current column then
        const MosraColumnPtr column = sm_->currentColumn();
        const auto side = column ? parts_->sideOfColumn(*column) : std::nullopt;
        const QRectF part = side ? l[MosraGridParts::rowsPart(*side)] : QRectF();
        if (r && side) {
            const QMarginsF pad = column->cellPadding.value_or(sm_->style().defaultCellPadding);
            // The editor keeps inside the cell's lines and starts one pixel before the padding. A
            // cell of 100 by 30 with a left padding of 10 loses 9 on the left, 11 on the right and
            // one at top and bottom, which leaves 80 by 28.
            const QRectF inner = r->adjusted(std::max(pad.left() - 1, 0.0), 1, -std::max(pad.left() - 1, 0.0) - 2, -1);
            // Cut to the part the column belongs to, or a half-scrolled editor would lie over the
            // titles or the frozen columns.
            const QRectF shown = inner.intersected(part);
            editor_->setGeometry(shown.toAlignedRect());
            editor_->setVisible(!shown.isEmpty());
        } else {
            editor_->hide(); // kept while scrolled away, so it keeps its state
        }
    }
    if (filterEditor_ && filterEditor_->isVisible() && filterEditor_->column()) {
        // The column may have been hidden or the filter row switched off while its field was open;
        // the field then has no place and closes.
        const auto side = parts_->sideOfColumn(*filterEditor_->column());
        if (side && sm_->showColumnFilter())
            filterEditor_->setGeometry(
                parts_->filterFieldRect(*side, *filterEditor_->column()).intersected(l[MosraGridParts::titlePart(*side)]).toAlignedRect());
        else
            closeFilterEditor(true);
    }
}

// Makes the one cell editor match the state: none when nothing is edited, else one for the current
// cell. Editing is started and ended through the state manager, and this follows in the next
// frame.
void MosraGrid::syncEditor() {
    MosraCell *cell = sm_->currentCell();
    const MosraColumnPtr column = sm_->currentColumn();
    const bool textEditor = column && isTextKind(*column) && !column->readOnly;
    const bool want = sm_->isEditing() && cell && column && column->enableEditingMode &&
                      (textEditor || MosraPopupCell::showsFor(*column));
    // qobject_cast gives null for a null or different widget, so `editing` stays null when there
    // is no editor, and at most one of the two casts succeeds.
    const auto *textCell = qobject_cast<MosraCellEditor *>(editor_);
    const auto *popupCell = qobject_cast<MosraPopupCell *>(editor_);
    MosraCell *editing = textCell ? textCell->cell() : popupCell ? popupCell->cell() : nullptr;
    // Also replaced when editing goes on in another cell, since an editor belongs to the cell it
    // was created with.
    if (editor_ && (!want || editing != cell)) {
        if (editor_->hasFocus())
            setFocus(); // before it goes, so focus stays in the grid
        QWidget *old = editor_;
        // The member is cleared before the delete, so code run by the editor's destruction sees no
        // editor rather than a dying one.
        editor_ = nullptr;
        delete old;
        repaintPart(MosraStackName::bodyRows);
    }
    if (want && !editor_) {
        auto *text = textEditor ? new MosraCellEditor(this, *sm_, cell, column, sm_->currentRow()) : nullptr;
        editor_ = text ? static_cast<QWidget *>(text) : MosraPopupCell::create(this, *sm_, cell, column, sm_->currentRow());
        // A popup cell may not be available for the column; the grid then goes on without an
        // editor.
        if (!editor_)
            return;
        placeChildren();
        // When the grid is not to keep the keyboard, the editor appears without taking it from
        // whoever has it. A text editor selects its content, so typing replaces the old value.
        if (sm_->keepFocus()) {
            editor_->setFocus();
            if (text)
                text->selectAll();
        }
        // An editor clipped to nothing stays hidden; placeChildren shows it once its cell scrolls
        // into view.
        if (!editor_->geometry().isEmpty())
            editor_->show();
    }
}

// Rebuilds the node list for the present columns. Nodes are found by column key and moved over, so
// a column that stays keeps the same node address; nodes left in the old map are destroyed by the
// final assignment.
void MosraGrid::syncFilterFocusNodes() {
    std::map<quint64, std::unique_ptr<FilterFocusNode>> kept;
    for (const MosraColumnPtr &c : sm_->refColumns().originalRef()) {
        auto it = filterNodes_.find(c->key);
        if (it != filterNodes_.end())
            kept[c->key] = std::move(it->second);
        else
            kept[c->key] = std::make_unique<FilterFocusNode>(this, c);
        c->filterFocusNode = kept[c->key].get();
    }
    filterNodes_ = std::move(kept);
}

// Opens the shared filter editor on a column. A column that cannot be filtered, or a hidden filter
// row, makes this do nothing, so callers need no check of their own.
void MosraGrid::focusFilterField(const MosraColumnPtr &column) {
    if (!column || !sm_->showColumnFilter() || !parts_->filterEnabled(*column))
        return;
    // Created at the first use and then reused; closing the field merely hides it.
    if (!filterEditor_)
        filterEditor_ = new MosraColumnFilterEditor(this, *sm_);
    filterEditor_->bind(column, parts_->filterValue(*column));
    // Shown before placeChildren, which skips a filter editor that is not visible and would leave
    // it at its old place.
    filterEditor_->show();
    placeChildren();
    filterEditor_->setFocus();
}

void MosraGrid::closeFilterEditor(bool refocusGrid) {
    if (!filterEditor_ || !filterEditor_->isVisible())
        return;
    // Noted before the focus moves. The grid takes the keyboard before the field is hidden,
    // because hiding a focused widget makes Qt look for another one, possibly outside the grid.
    const bool had = filterEditor_->hasFocus();
    if (had)
        setFocus();
    filterEditor_->hide();
    if (had && !refocusGrid)
        return;
    update();
}

// Repaints just the strips that move along the axis: the three row parts for vertical scrolling;
// body rows, body titles and footer for horizontal.
void MosraGrid::onScrolled(Qt::Orientation axis) {
    const MosraGridLayout &l = parts_->layout;
    if (axis == Qt::Vertical) {
        for (auto n : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows, MosraStackName::rightFrozenRows})
            update(l[n].toAlignedRect());
        if (LinkedScrollPosition *p = bodyRowsV_->position())
            scrollbar_->onScroll(MosraScrollbar::Axis::vertical,
                                 {p->minScrollExtent(), p->maxScrollExtent(), p->pixels(), p->viewportDimension().value_or(0)});
    } else {
        for (auto n : {MosraStackName::bodyRows, MosraStackName::bodyColumns, MosraStackName::footer})
            update(l[n].toAlignedRect());
        if (LinkedScrollPosition *p = bodyRowsH_->position())
            scrollbar_->onScroll(MosraScrollbar::Axis::horizontal,
                                 {p->minScrollExtent(), p->maxScrollExtent(), p->pixels(), p->viewportDimension().value_or(0)});
    }
    // An open editor or filter field has to travel with the cells painted beneath it.
    placeChildren();
}

// Laid out here rather than in a queued frame, so the paint that follows a resize already has the
// new rectangles.
void MosraGrid::resizeEvent(QResizeEvent *) {
    performLayout();
    update();
}

void MosraGrid::showEvent(QShowEvent *) { scheduleFrame(); }

// A hidden grid (another tab) keeps its laid-out texts but not their pictures.
void MosraGrid::hideEvent(QHideEvent *) { parts_->dropTextPictures(); }

// ---------------------------------------------------------------- geometry queries

QRectF MosraGrid::partRect(MosraStackName name) const { return parts_->layout[name]; }

// Nothing for a column position or row index that does not exist. The rectangle is not cut to the
// visible part, so a cell scrolled away still has one, and placing a widget on it needs an
// intersection.
std::optional<QRectF> MosraGrid::cellRect(int columnIdx, int rowIdx) const {
    const MosraColumnPtr c = sm_->columnAtPosition(columnIdx);
    if (!c || rowIdx < 0 || rowIdx >= sm_->refRows().length())
        return std::nullopt;
    const auto side = parts_->sideOfColumn(*c);
    return QRectF(parts_->columnX(*side, *c), parts_->rowY(rowIdx), c->width, sm_->rowHeight());
}

std::optional<QRectF> MosraGrid::titleRect(const MosraColumn &column) const {
    if (!sm_->columnIndex(column))
        return std::nullopt;
    return parts_->titleCellRect(*parts_->sideOfColumn(column), column);
}

std::optional<QRectF> MosraGrid::filterFieldRect(const MosraColumn &column) const {
    if (!sm_->columnIndex(column) || !sm_->showColumnFilter())
        return std::nullopt;
    return parts_->filterFieldRect(*parts_->sideOfColumn(column), column);
}

std::optional<QRectF> MosraGrid::closeFilterButtonRect() const {
    const QRectF r = parts_->closeFilterButtonRect();
    return r.isEmpty() ? std::nullopt : std::optional(r);
}

std::optional<QRectF> MosraGrid::addRowButtonRect() const {
    const QRectF r = parts_->addRowButtonRect();
    return r.isEmpty() ? std::nullopt : std::optional(r);
}

std::optional<QRectF> MosraGrid::checkAllBoxRect(const MosraColumn &column) const {
    // A column without row check boxes, or one not among the present columns, has no such box. The
    // index check also guards the dereference of the column's side below.
    if (!column.enableRowChecked || !sm_->columnIndex(column))
        return std::nullopt;
    return parts_->checkAllRect(*parts_->sideOfColumn(column), column);
}

std::optional<QRectF> MosraGrid::sortMarkRect(const MosraColumn &column) const {
    if (!column.isShowRightIcon() || !sm_->columnIndex(column))
        return std::nullopt;
    return parts_->markRect(*parts_->sideOfColumn(column), column);
}

std::optional<QRectF> MosraGrid::filterMarkRect(const MosraColumn &column) const {
    if (!sm_->isFilteredColumn(column) || column.titleWidget || !sm_->columnIndex(column))
        return std::nullopt;
    return parts_->filterMarkRect(*parts_->sideOfColumn(column), column);
}

QWidget *MosraGrid::cellEditor() const { return editor_; }
QLineEdit *MosraGrid::cellLineEdit() const { return qobject_cast<MosraCellEditor *>(editor_); }
// The filter editor outlives its use as a hidden widget, so visibility tells whether a field is
// open.
QLineEdit *MosraGrid::filterEditor() const {
    return filterEditor_ && filterEditor_->isVisible() ? filterEditor_ : nullptr;
}

QString MosraGrid::footerText(const MosraColumn &column) const {
    const auto pos = sm_->columnIndex(column);
    // Columns are compared by address: a copy with the same field is not found and gives an empty
    // text.
    for (qsizetype i = 0; i < sm_->refColumns().length(); ++i)
        if (sm_->refColumns()[i].get() == &column)
            return parts_->footerText(int(i));
    Q_UNUSED(pos);
    return {};
}

double MosraGrid::footerTotal(const MosraColumn &column) const {
    // The bound on the totals covers columns added since they were last computed; those give 0.
    for (qsizetype i = 0; i < sm_->refColumns().length() && i < parts_->totals.size(); ++i)
        if (sm_->refColumns()[i].get() == &column)
            return parts_->totals[i];
    return 0;
}

QString MosraGrid::lastRowText() const { return parts_->lastRowText(); }

QString MosraGrid::imageCellUrl(const QVariant &value) {
    // an absent value is the empty path: the placeholder picture
    return ImageUtils::imageUrl(value.isNull() ? QString() : value.toString(),
                                QStringLiteral("?imageMogr2/crop/50x50/gravity/center"));
}

// ---------------------------------------------------------------- painting

void MosraGrid::paintPart(QPainter &p, MosraStackName name) {
    const QRectF r = parts_->layout[name];
    p.save();
    // Moves the part's top left corner to the painter's origin, so a part can be drawn alone. For
    // a part at (120, 40), the grid point (130, 45) lands at (10, 5).
    p.translate(-r.topLeft());
    switch (name) {
    case MosraStackName::bodyRows: parts_->paintRows(p, MosraPartSide::body, r); break;
    case MosraStackName::leftFrozenRows: parts_->paintRows(p, MosraPartSide::left, r); break;
    case MosraStackName::rightFrozenRows: parts_->paintRows(p, MosraPartSide::right, r); break;
    case MosraStackName::bodyColumns: parts_->paintTitles(p, MosraPartSide::body, r); break;
    case MosraStackName::leftFrozenColumns: parts_->paintTitles(p, MosraPartSide::left, r); break;
    case MosraStackName::rightFrozenColumns: parts_->paintTitles(p, MosraPartSide::right, r); break;
    case MosraStackName::footer: parts_->paintFooter(p, r); break;
    case MosraStackName::sumTotalText: parts_->paintSumLabel(p); break;
    default: break;
    }
    p.restore();
}

// Paints from the bottom up, and the order of calls is the stacking: dividers lie over the cells,
// the scrollbar over those, and the feedback of a dragged column over the scrollbar.
void MosraGrid::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    const MosraGridStyleConfig &st = sm_->style();
    const QRectF clip = e->rect();
    const QRectF all = rect();
    QPainterPath box;
    box.addRoundedRect(all, st.gridBorderRadius, st.gridBorderRadius);
    if (st.gridBorderRadius > 0)
        p.setClipPath(box);
    p.fillRect(clip, st.gridBackgroundColor);
    parts_->paintRows(p, MosraPartSide::body, clip);
    parts_->paintTitles(p, MosraPartSide::body, clip);
    parts_->paintTitles(p, MosraPartSide::left, clip);
    parts_->paintRows(p, MosraPartSide::left, clip);
    parts_->paintTitles(p, MosraPartSide::right, clip);
    parts_->paintRows(p, MosraPartSide::right, clip);
    parts_->paintFooter(p, clip);
    parts_->paintSumLabel(p);
    parts_->paintDividers(p);
    // A background of lightness below 128, half of the range, counts as dark.
    scrollbar_->paint(p, st.gridBackgroundColor.lightness() < 128);
    parts_->paintDragFeedback(p);
    // The border is drawn without the rounded clip, whose edge would cut into the smoothed corners
    // of the line.
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, st.gridBorderRadius > 0);
    p.setPen(QPen(st.gridBorderColor, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inward, so a line one pixel wide covers whole pixels: in a grid 200 wide it
    // runs from 0.5 to 199.5 and fills the first and last pixel columns.
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), st.gridBorderRadius, st.gridBorderRadius);
}

// ---------------------------------------------------------------- keys

static MosraKeyManagerEvent keyEvent(MosraFocusNode *node, QKeyEvent *e) {
    return {node, {e->key(), e->modifiers(), e->text(), e->type() == QEvent::KeyRelease, e->nativeVirtualKey()}};
}

bool MosraGrid::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        // the columns' own views keep their tooltips
        auto *help = static_cast<QHelpEvent *>(e);
        // The view under the pointer is made the hovered one first, since the tooltip asked for
        // next is taken from it.
        parts_->views.hover(parts_->viewSpotAt(help->pos()), help->pos());
        const QString tip = parts_->views.toolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // Ignored, so Qt can offer the request to the parent widget.
            e->ignore();
        } else {
            // With the view's rectangle given, Qt hides the tip as soon as the pointer leaves that
            // view.
            QToolTip::showText(help->globalPos(), tip, this, parts_->views.liveRect().toAlignedRect());
        }
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // the grid's keys are its own; the function keys it does not use (F5
        // reloads the screen) and other shortcuts of the window go on
        auto *ke = static_cast<QKeyEvent *>(e);
        // Shift is left out on purpose of the test, so keys held with Shift still count as plain
        // keys.
        const auto mods = ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
        const int k = ke->key();
        const bool ownKey = (k < Qt::Key_F1 || k > Qt::Key_F35) || k == Qt::Key_F2 || k == Qt::Key_F3;
        // Accepting makes Qt deliver an ordinary key press instead of firing a shortcut. Delete
        // passes the first test and Ctrl+C the second; Ctrl+S and F5 pass neither and stay with
        // the window.
        if ((!mods && ownKey) || k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_A) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void MosraGrid::keyPressEvent(QKeyEvent *e) {
    // A key the manager does not handle is ignored, so Qt passes it on to the parent widget.
    if (keyManager_->handleKeyEvent(keyEvent(focusNode_.get(), e)) == MosraKeyEventResult::handled)
        e->accept();
    else
        e->ignore();
}

void MosraGrid::keyReleaseEvent(QKeyEvent *e) {
    if (keyManager_->handleKeyEvent(keyEvent(focusNode_.get(), e)) == MosraKeyEventResult::handled)
        e->accept();
    else
        e->ignore();
}

// Typing under an input method: the first composition event starts editing
// like a typed character; the event is handed on to the editor, which keeps
// the composition as preedit and commits what the input method commits.
void MosraGrid::inputMethodEvent(QInputMethodEvent *e) {
    // An event without text, such as the one that ends a composition, must not open an editor.
    if (e->commitString().isEmpty() && e->preeditString().isEmpty())
        return;
    const MosraColumnPtr column = sm_->currentColumn();
    // The cell must be one that typing can edit; on others the composition is dropped, not kept
    // for later.
    if (!sm_->currentCell() || !column || !sm_->hasFocus() || sm_->isSelectMode() || !isTextKind(*column) ||
        column->readOnly || !column->enableEditingMode)
        return;
    sm_->setEditing(true);
    // Qt's event is valid just during this call, and the editor does not exist yet. The copy is
    // held by a shared pointer because std::function needs a copyable capture.
    std::shared_ptr<QInputMethodEvent> copy(e->clone());
    // Post-frame work runs after syncState, which creates the editor, so the editor is there to
    // receive the text. If none was made, the composition is dropped.
    sm_->postFrame([this, copy] {
        if (editor_)
            QCoreApplication::sendEvent(editor_, copy.get());
    });
    e->accept();
}

QVariant MosraGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Input methods stay enabled on the grid itself, so a composition can begin before an editor
    // exists.
    if (query == Qt::ImEnabled)
        return true;
    // Gives the input method the current cell as its place, so a candidate window opens beside
    // that cell. Without a current cell Qt's default answer is used.
    if (query == Qt::ImCursorRectangle) {
        const auto pos = sm_->currentCellPosition();
        if (pos && pos->columnIdx)
            if (auto r = cellRect(*pos->columnIdx, pos->rowIdx))
                return r->toAlignedRect();
    }
    return QWidget::inputMethodQuery(query);
}

// ---------------------------------------------------------------- pointer

void MosraGrid::postCellGesture(MosraGridGestureType type, int rowIdx, const MosraColumnPtr &column, QPointF global) {
    // The release or the timer comes later than the press, and rows may have been removed in
    // between; a stale index posts nothing.
    if (rowIdx < 0 || rowIdx >= sm_->refRows().length() || !column)
        return;
    MosraCell *cell = sm_->refRows()[rowIdx]->cell(column->field);
    eventManager_->addEvent(std::make_shared<MosraGridCellGestureEvent>(type, global, cell, column, rowIdx));
}

void MosraGrid::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = e->position();
    // a column's own view under the pointer gets the press too; the grid's handling still runs
    parts_->views.hover(parts_->viewSpotAt(pos), pos);
    if (e->button() == Qt::LeftButton) {
        // A view's press action can lead to the grid being destroyed, for instance by closing its
        // dialog. The guard turns null then, and no member may be touched after it.
        const QPointer<MosraGrid> self(this);
        parts_->views.press(*e);
        if (!self)
            return;
    }
    // A new press, with whichever button, ends an unfinished one along with its waiting long
    // press.
    press_.reset();
    longPress_.stop();
    // Asked before titles and rows, because the scrollbar lies over the body rows and a press on
    // it must not reach the cell beneath.
    if (e->button() == Qt::LeftButton && scrollbar_->press(pos)) {
        press_ = std::make_unique<Press>(Press{.kind = Press::scrollbar, .pos = pos, .last = pos});
        return;
    }
    if (parts_->hitTitle(pos)) {
        handleTitlePress(e, MosraStackName::bodyColumns);
        return;
    }
    if (parts_->hitRows(pos))
        handleRowsPress(e, MosraStackName::bodyRows);
}

// Called when hitRows has found something at the position, so `hit` is not empty here. A right
// press acts at once; a left press mostly just records its kind, and the release carries it out.
void MosraGrid::handleRowsPress(QMouseEvent *e, MosraStackName) {
    const QPointF pos = e->position();
    const auto hit = parts_->hitRows(pos);
    const int n = int(sm_->refRows().length());
    // The modifiers are read from the mouse event, so a Shift or Ctrl pressed while another widget
    // had the keyboard still counts.
    sm_->keyPressed().shift = e->modifiers() & Qt::ShiftModifier;
    sm_->keyPressed().ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (e->button() == Qt::RightButton) {
        if (hit->rowIdx < n && hit->column) {
            if (sm_->onRowSecondaryTap)
                postCellGesture(MosraGridGestureType::onSecondaryTap, hit->rowIdx, hit->column, e->globalPosition());
            return;
        }
        // below the last row: the form grid opens its menu there
        const QPointF inWindow = mapTo(window(), pos.toPoint());
        if (inWindow.y() > n * (sm_->rowHeight() + 2) && sm_->onRowSecondaryTap)
            sm_->onRowSecondaryTap({sm_->currentRow(), sm_->currentCell(), inWindow});
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    auto p = std::make_unique<Press>();
    p->pos = p->last = pos;
    p->global = e->globalPosition();
    p->side = hit->side;
    p->rowIdx = hit->rowIdx;
    p->column = hit->column;
    p->startV = bodyRowsV_->offset();
    p->startH = bodyRowsH_->offset();
    // Row indexes from `n` on lie under the data, where the two buttons are. A press there that
    // hits neither button is still recorded, because dragging it scrolls the body.
    if (hit->rowIdx >= n) {
        if (parts_->closeFilterButtonRect().contains(pos))
            p->kind = Press::closeFilter;
        else if (parts_->addRowButtonRect().contains(pos))
            p->kind = Press::addRow;
        else
            p->kind = Press::belowRows;
        press_ = std::move(p);
        return;
    }
    if (!hit->column)
        return;
    p->row = sm_->refRows()[hit->rowIdx];
    p->cellPtr = p->row->cell(hit->column->field);
    if (hit->column->enableRowChecked) {
        const QRectF cell = *cellRect(*sm_->columnIndex(*hit->column), hit->rowIdx);
        const QMarginsF pad = hit->column->cellPadding.value_or(sm_->style().defaultCellPadding);
        // The check box area reaches from the cell's left edge over the padding and the box, plus
        // 6 pixels to spare: with a padding of 10 that is 10 + 15.48 + 6 = 31.48 pixels. Such a
        // press counts neither as a tap nor towards a double click.
        if (pos.x() < cell.left() + pad.left() + 18 * 0.86 + 6) {
            p->kind = Press::rowCheck;
            press_ = std::move(p);
            return;
        }
    }
    // a double click is told at the second press, within 300 ms on the same cell
    const qint64 now = clock_.elapsed();
    const quint64 tag = p->cellPtr ? p->cellPtr->key() : 0;
    // The first press has no earlier time to compare with. The time is renewed by a double click
    // too, so presses at 0, 200 and 400 ms on one cell post a double tap at 200 and another at
    // 400.
    const bool doubleTap = sm_->onRowDoubleTap && lastPressMs_ && now - *lastPressMs_ < 300 && tag == lastPressTag_;
    if (doubleTap)
        postCellGesture(MosraGridGestureType::onDoubleTap, hit->rowIdx, hit->column, e->globalPosition());
    lastPressMs_ = now;
    lastPressTag_ = tag;
    p->kind = Press::cell;
    press_ = std::move(p);
    // The second press of a double click is no long press: its dialog may
    // take the release, and the menu would open over it.
    if (!doubleTap)
        longPress_.start();
}

// Called when hitTitle has found something. The title cell holds several targets, so the filter
// field is settled first and the rest become a press kind that moves and the release act on.
void MosraGrid::handleTitlePress(QMouseEvent *e, MosraStackName) {
    const QPointF pos = e->position();
    const auto hit = parts_->hitTitle(pos);
    if (e->button() != Qt::LeftButton || hit->inGroupTitle)
        return;
    auto p = std::make_unique<Press>();
    p->pos = p->last = pos;
    p->global = e->globalPosition();
    p->side = hit->side;
    p->column = hit->column;
    if (hit->inFilter) {
        const QRectF field = parts_->filterFieldRect(hit->side, *hit->column);
        // The clear button takes the last 20 pixels of a field that holds text. An empty filter
        // text is posted, and as no press is recorded, the release does nothing more.
        if (parts_->filterEnabled(*hit->column) && !parts_->filterValue(*hit->column).isEmpty() &&
            pos.x() >= field.right() - 20 && field.contains(pos)) {
            // the clear button of a field that is not being typed in
            eventManager_->addEvent(std::make_shared<MosraGridChangeColumnFilterEvent>(
                hit->column, hit->column->defaultFilter.value_or(MosraFilterType::Contains), QString(),
                sm_->configuration().columnFilter.debounceMilliseconds));
            return;
        }
        if (parts_->filterEnabled(*hit->column)) {
            // Cleared by hand, because the focusChanged handler ignores a move from the grid to
            // its own field.
            sm_->setKeepFocus(false);
            focusFilterField(hit->column);
        }
        return;
    }
    // The mark doubles as the resize handle. Where resizing is off for the column or the grid, a
    // press on it falls through to the later kinds and can sort like the rest of the title.
    if (hit->inMark && hit->column->enableDropToResize && sm_->columnsResizeMode() != MosraResizeMode::none)
        p->kind = Press::titleResize;
    else if (hit->inCheckAll)
        p->kind = Press::checkAll;
    else if (hit->inFilterMark)
        p->kind = Press::filterMark;
    else
        p->kind = Press::title;
    press_ = std::move(p);
}

void MosraGrid::mouseMoveEvent(QMouseEvent *e) {
    const QPointF pos = e->position();
    // With no press held, a move is hovering: it serves views, image preview and cursor, and
    // changes nothing in the grid's state.
    if (!press_) {
        parts_->views.hover(parts_->viewSpotAt(pos), pos);
        parts_->views.move(*e);
        updateImagePreview(pos);
        const auto hit = parts_->hitTitle(pos);
        // The same conditions as in handleTitlePress, so the cursor promises a resize just where a
        // press would start one.
        const bool resize = hit && hit->inMark && hit->column->enableDropToResize &&
                            sm_->columnsResizeMode() != MosraResizeMode::none;
        setCursor(resize ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    {
        const QPointer<MosraGrid> self(this);
        parts_->views.move(*e);
        // The view's handler may have destroyed the grid or ended the press, and the reference
        // taken next needs both.
        if (!self || !press_)
            return;
    }
    Press &p = *press_;
    // Below the platform's drag distance a move counts as a shaky click, so the release is still a
    // tap.
    const bool far = (pos - p.pos).manhattanLength() >= QApplication::startDragDistance();
    switch (p.kind) {
    case Press::scrollbar:
        if (auto px = scrollbar_->move(pos)) {
            LinkedScrollController *c = scrollbar_->axis() == MosraScrollbar::Axis::vertical ? bodyRowsV_ : bodyRowsH_;
            if (c->position())
                c->position()->setPixels(*px);
        }
        break;
    case Press::cell:
    case Press::belowRows:
        // Once past the distance the drag goes on, even when the pointer comes back near the press
        // point.
        if (far || p.moved) {
            // dragging with the mouse scrolls the body as a finger does
            p.moved = true;
            longPress_.stop();
            // The content follows the pointer, so the offset runs against it: from an offset of
            // 200, dragging up by 30 gives 230.
            if (LinkedScrollPosition *v = bodyRowsV_->position())
                v->setPixels(p.startV - (pos.y() - p.pos.y()));
            // Frozen columns do not scroll sideways, so a drag begun on them moves the rows up and
            // down only.
            if (p.side == MosraPartSide::body)
                if (LinkedScrollPosition *h = bodyRowsH_->position())
                    h->setPixels(p.startH - (pos.x() - p.pos.x()));
        }
        break;
    case Press::titleResize: {
        // Resizing works by the step since the last move, not the distance from the press. In
        // right-to-left layout a move to the left widens the column, hence the sign.
        const double dx = (pos.x() - p.last.x()) * (sm_->isRTL() ? -1 : 1);
        p.last = pos;
        if (dx == 0)
            break;
        p.moved = true;
        const double before = p.column->width;
        bool signalled = false;
        // Listens during this one call to learn whether resizeColumn announced the change itself,
        // so the layout is not redone twice. It must be disconnected before `signalled` goes out
        // of scope.
        const auto c = connect(sm_.get(), &MosraGridStateManager::resizingChanged, this, [&] { signalled = true; });
        sm_->resizeColumn(p.column, dx);
        disconnect(c);
        // a width held at its minimum is still a new width to lay out
        if (!signalled && p.column->width != before)
            sm_->notifyResizingListeners();
        break;
    }
    case Press::title:
        // A column drag starts past the drag distance; once `columnDrag` exists, shorter distances
        // continue it.
        if (!p.column->enableColumnDrag || (!far && !parts_->columnDrag))
            break;
        p.moved = true;
        {
            // Built anew at each move, so the target disappears when the pointer leaves a title
            // that would accept the column.
            MosraGridParts::ColumnDrag d{p.column, pos, nullptr};
            if (const auto hit = parts_->hitTitle(pos))
                if (hit->column && hit->column->key != p.column->key && !sm_->limitMoveColumn(*p.column, *hit->column))
                    d.target = hit->column;
            parts_->columnDrag = d;
        }
        // Reports the pointer to the event manager so the body can scroll during the drag;
        // finishColumnDrag stops it.
        eventManager_->addEvent(std::make_shared<MosraGridScrollUpdateEvent>(
            e->globalPosition(), MosraGridScrollUpdateDirection::horizontal));
        update();
        break;
    default: break;
    }
}

void MosraGrid::finishColumnDrag(const QPointF &) {
    // The drag state is copied and cleared before the column moves, so repaints caused by the move
    // show no drag feedback. Dropping where there is no target leaves the columns as they are.
    const auto d = parts_->columnDrag;
    parts_->columnDrag.reset();
    MosraGridScrollUpdateEvent::stopScroll(*sm_, MosraGridScrollUpdateDirection::horizontal);
    if (d && d->target && d->target->key != d->column->key)
        sm_->moveColumn(d->column, d->target);
    update();
}

void MosraGrid::mouseReleaseEvent(QMouseEvent *e) {
    longPress_.stop();
    if (e->button() == Qt::LeftButton) {
        const QPointer<MosraGrid> self(this);
        parts_->views.release(*e); // the view's action runs before the grid's own
        if (!self)
            return;
    }
    if (!press_)
        return;
    // Taken out of the member before acting: a callback may open a dialog with its own event loop,
    // and presses arriving meanwhile must find `press_` free.
    const std::unique_ptr<Press> p = std::move(press_);
    switch (p->kind) {
    case Press::scrollbar: scrollbar_->release(); break;
    case Press::cell:
        // A tap needs a press that neither became a drag nor lasted long enough for the long-press
        // menu.
        if (!p->moved && !p->longPressed && e->button() == Qt::LeftButton)
            postCellGesture(MosraGridGestureType::onTapUp, p->rowIdx, p->column, e->globalPosition());
        break;
    case Press::rowCheck:
        if (p->row)
            sm_->setRowChecked(p->row, !p->row->checked);
        break;
    case Press::closeFilter:
        // The pointer must still be over the button at the release, so a press can be called off
        // by moving away. The open field closes first, then the filter row goes, then the filters
        // themselves.
        if (parts_->closeFilterButtonRect().contains(e->position())) {
            closeFilterEditor(true);
            sm_->setShowColumnFilter(false);
            sm_->removeColumnsInFilterRows(sm_->columns());
        }
        break;
    case Press::addRow:
        if (sm_->onAddRow && parts_->addRowButtonRect().contains(e->position()))
            sm_->onAddRow();
        break;
    case Press::titleResize:
        // Narrower columns can leave the scroll offset beyond the new end; it is put right once,
        // at the end of the resize.
        if (p->moved)
            sm_->updateCorrectScrollOffset();
        break;
    case Press::checkAll: {
        const std::optional<bool> now = sm_->tristateCheckedRow();
        const bool value = !(now.has_value() && *now); // unchecked → checked, checked → unchecked, mixed → checked
        sm_->toggleAllRowChecked(value);
        if (sm_->onRowChecked)
            sm_->onRowChecked(MosraGridOnRowCheckedEvent::all(value));
        break;
    }
    case Press::filterMark: sm_->showFilterPopup(p->column); break;
    case Press::title:
        // A press that became a drag ends the drag; one that stayed in place sorts, if the column
        // allows it.
        if (parts_->columnDrag)
            finishColumnDrag(e->position());
        else if (!p->moved && p->column->enableSorting)
            sm_->toggleSortColumn(p->column);
        break;
    default: break;
    }
}

// Double clicks are told from presses (see handleRowsPress), never from Qt's own event.
void MosraGrid::mouseDoubleClickEvent(QMouseEvent *e) { mousePressEvent(e); }

void MosraGrid::wheelEvent(QWheelEvent *e) {
    const QPointF pos = e->position();
    const auto hit = parts_->hitRows(pos);
    if (!hit && !parts_->hitTitle(pos))
        return;
    const QPoint delta = e->angleDelta();
    // Shift turns an ordinary wheel sideways; a device that reports a sideways delta needs no key.
    const bool horizontal = delta.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
    if (hit && !horizontal) {
        // The wheel also moves the current cell, so a grid without one starts at its first cell.
        if (!sm_->currentCell() && sm_->firstCell())
            sm_->setCurrentCell(sm_->firstCell(), 0);
        if (delta.y() != 0 && sm_->currentCell()) {
            const auto dir = delta.y() < 0 ? MosraMoveDirection::down : MosraMoveDirection::up;
            // Two rows for each wheel event over the rows, whatever the size of its delta. Over
            // the titles the body scrolls and the current cell stays.
            sm_->moveCurrentCell(dir);
            sm_->moveCurrentCell(dir);
        }
    }
    // Qt reports 120 for one notch, negative towards the user. A delta of -120 gives one step and
    // adds 60 pixels to the offset; -240 adds 120. With Shift held, the vertical delta is used if
    // there is no sideways one.
    const double steps = -(horizontal ? (delta.x() ? delta.x() : delta.y()) : delta.y()) / 120.0;
    LinkedScrollController *c = horizontal ? bodyRowsH_ : bodyRowsV_;
    if (LinkedScrollPosition *p = c->position())
        p->setPixels(p->pixels() + steps * kWheelStep);
    e->accept();
}

void MosraGrid::leaveEvent(QEvent *) {
    unsetCursor();
    // A point outside the grid's parts stands for no pointer at all, so hover and preview take
    // their usual way out.
    parts_->views.hover(std::nullopt, QPointF(-1, -1));
    updateImagePreview(QPointF(-1, -1));
}

// Hovering a picture of an image column shows it larger beside the cell; the
// preview goes when the pointer leaves the cell without entering it, or leaves it.
void MosraGrid::updateImagePreview(const QPointF &pos) {
    // A column with its own renderer is left out, as its cells need not show the plain picture. A
    // null or empty value gives an empty path, which is handled like no cell.
    const auto hit = parts_->hitRows(pos);
    MosraCell *cell = nullptr;
    if (hit && hit->column && hit->rowIdx < sm_->refRows().length() &&
        hit->column->type->kind() == MosraColumnTypeKind::image && !hit->column->renderer)
        cell = sm_->refRows()[hit->rowIdx]->cell(hit->column->field);
    const QString path = cell && !cell->value().isNull() ? cell->value().toString() : QString();
    OverlayEntrySheet &overlay = SysOverlay::overlay();
    if (!path.isEmpty()) {
        // Moves within the same cell leave the shown picture alone; without this it would be
        // loaded again at each move.
        if (previewCell_ == cell && overlay.isShown())
            return;
        previewCell_ = cell;
        const QRectF r = *cellRect(*sm_->columnIndex(*hit->column), hit->rowIdx);
        auto *picture = new LoadImage({.path = path, .width = 240, .fit = BoxFit::contain,
                                       .style = QString::fromLatin1(ImageUtils::kPreview240)});
        overlay.show(picture, this, mapToGlobal(r.bottomRight().toPoint()), {.height = 640, .width = 640});
        // The card is another widget, so its leave event reaches the grid just through this
        // filter.
        if (QWidget *card = overlay.card())
            card->installEventFilter(this);
        return;
    }
    // The overlay is shared with other code. Without a preview of its own the grid must not close
    // what someone else is showing.
    if (!previewCell_)
        return;
    previewCell_ = nullptr;
    // The card stays open while the pointer is on it, and eventFilter closes it when the pointer
    // leaves.
    if (QWidget *card = overlay.card(); card && !card->rect().contains(card->mapFromGlobal(QCursor::pos())))
        overlay.close();
}

bool MosraGrid::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Leave && watched == SysOverlay::overlay().card()) {
        previewCell_ = nullptr;
        SysOverlay::overlay().close();
    }
    return QWidget::eventFilter(watched, event);
}
