/*
 * Opens a grid in a modal pop-up frame and supplies the column, style and configuration that a
 * plain picking grid needs. A selection inside the grid closes its route with the selection event
 * as the result, and the caller's callbacks run from the route's finished signal, not from the
 * grid. The frame opener also takes other content than a grid: it looks for grids inside it and
 * gives each one an Esc filter. The style helpers work on copies, so the parent grid's
 * configuration stays as it was.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"

#include "widgets/decorated_box.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_key_manager_event.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Esc on the grid itself closes the pop-up; with a cell editor open it ends
// editing first, as in any grid.
class EscCloses : public QObject {
public:
    // The grid is the filter's parent, so the filter is deleted with it and grid_ can't outlive
    // its target while events arrive.
    EscCloses(MosraGrid *grid, QWidget *frame) : QObject(grid), grid_(grid), frame_(frame) {}

protected:
    // Sees only keys delivered to the grid itself; a key sent to a child widget doesn't match
    // `watched`.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == grid_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !grid_->cellEditor()) {
            if (ModalRoute *route = ModalRoute::of(frame_))
                route->dismiss();
            // Consumed even when no route is found, so the grid's own Esc handling doesn't run
            // here.
            return true;
        }
        return false;
    }

private:
    MosraGrid *grid_;
    QWidget *frame_;
};

} // namespace

// Needs a non-null content, which is searched for grids after the route is open. The callbacks in
// `a` are moved out, so `a` is spent afterwards.
ModalRoute *mosraOpenPopupFrame(MosraPopupFrameArgs a) {
    // Presses on the frame are not presses on the barrier.
    auto *frame = new DecoratedBox(a.content, {.decoration = {.color = a.color, .radius = a.radii}});
    if (a.context)
        frame->setLayoutDirection(a.context->layoutDirection());
    const double width = a.width;
    const std::optional<double> height = a.height;
    ModalRouteArgs routeArgs;
    // Runs with copies of the size and insets, as `a` and `routeArgs` are gone or moved from by
    // then. The size is rounded up, capped to the available area and centred: width 301.2 in 800
    // available gives 302 at an offset of 249. Without a height the frame takes all the available
    // height.
    routeArgs.placement = [width, height, insets = routeArgs.insets](const QRect &area, QWidget *) {
        const QRect avail = insets.shrink(QRectF(area)).toRect();
        const int w = std::min(int(std::ceil(width)), avail.width());
        const int h = height ? std::min(int(std::ceil(*height)), avail.height()) : avail.height();
        return QRect(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2, w, h);
    };
    ModalRoute *route = ModalRoute::open(frame, std::move(routeArgs));
    // findChildren leaves out the object it is called on, so content that is itself a grid is
    // added separately.
    QList<MosraGrid *> grids = a.content->findChildren<MosraGrid *>();
    if (auto *g = qobject_cast<MosraGrid *>(a.content))
        grids.prepend(g);
    for (MosraGrid *g : grids)
        g->installEventFilter(new EscCloses(g, frame));
    if (a.onClosed) {
        // The state is both sender and context, so the connection ends with it and the raw pointer
        // captured below is valid whenever the handler runs.
        RouteState *state = route->state().get();
        QObject::connect(state, &RouteState::finished, state,
                         [state, onClosed = std::move(a.onClosed)] { onClosed(state->value); });
    }
    return route;
}

// A read-only, centred text column that can't be dragged, sorted or resized by dropping. The
// minimum width never exceeds the width asked for: 120 gives a minimum of 80, 50 gives 50.
MosraColumnPtr mosraPickerColumn(const QString &title, const QString &field, double width,
                                 MosraCellPainter painter) {
    return MosraColumn::make({.title = title,
                              .field = field,
                              .type = MosraColumnType::text(),
                              .readOnly = true,
                              .width = width,
                              .minWidth = std::min(width, 80.0),
                              .textAlign = MosraColumnTextAlign::center,
                              .titleTextAlign = MosraColumnTextAlign::center,
                              .enableColumnDrag = false,
                              .enableSorting = false,
                              .enableDropToResize = false,
                              .cellPainter = std::move(painter)});
}

// The largest circle centred in the box after a margin of 5 on each side. A 40 by 30 box at the
// origin leaves 30 by 20, so the circle is 20 across at (10, 5). A box under 10 in either
// direction gives an empty rectangle, not a negative size.
QRectF mosraEntryCircle(const QRectF &box) {
    const QRectF inner = box.adjusted(5, 5, -5, -5);
    const double d = std::max(0.0, std::min(inner.width(), inner.height()));
    return QRectF(inner.center().x() - d / 2, inner.center().y() - d / 2, d, d);
}

// The title colour is set after the options are applied, so a columnTitleColor among the options
// has no effect.
MosraGridStyleConfig mosraPopupStyle(const MosraGridStyleConfig &parent, const MosraGridStyleConfigCopy &options) {
    MosraGridStyleConfig style = parent.copyWith(0, options);
    // a plain copy's title band is white, in the dark look too
    style.columnTitleColor = style.gridBackgroundColor;
    return style;
}

// Borders and the active cell take the background colour, so they don't stand out from it; the row
// height is kept from the parent.
MosraGridConfiguration mosraPickerConfiguration(const MosraGridConfiguration &parent) {
    const MosraGridStyleConfig &st = parent.style;
    const QColor bg = st.gridBackgroundColor;
    const MosraGridStyleConfig style = mosraPopupStyle(st, {.activatedBorderColor = bg,
                                                       .activatedColor = bg,
                                                       .borderColor = bg,
                                                       .defaultCellPadding = QMarginsF(3, 0, 3, 0),
                                                       .enableCellBorderHorizontal = false,
                                                       .enableCellBorderVertical = false,
                                                       .enableColumnBorderHorizontal = false,
                                                       .enableColumnBorderVertical = false,
                                                       .gridBorderColor = bg,
                                                       .inactivatedBorderColor = bg,
                                                       .rowHeight = st.rowHeight,
                                                       .defaultColumnTitlePadding = QMarginsF(6, 0, 6, 0),
                                                       .enableRowColorAnimation = false,
                                                       .oddRowColor = MosraOptional<QColor>{},
                                                       .evenRowColor = MosraOptional<QColor>{}});
    MosraGridConfiguration c = parent.copyWith(style, MosraGridColumnSizeConfig{.resizeMode = MosraResizeMode::none});
    c.showRowCount = false;
    return c;
}

ModalRoute *MosraGridPopup::open(MosraGridPopupArgs a) {
    // The selection callback must exist before the grid it closes. The shared holder is filled
    // once the grid is built, and its QPointer turns null when the grid is deleted, so a late
    // selection does nothing.
    auto gridHolder = std::make_shared<QPointer<QWidget>>();
    auto closeWith = [gridHolder](const MosraGridOnSelectedEvent &e) {
        if (*gridHolder)
            ModalRoute::closeOwn(*gridHolder, e);
    };
    MosraGridArgs ga{.columns = std::move(a.columns), .rows = std::move(a.rows)};
    ga.onLoaded = std::move(a.onLoaded);
    ga.onChanged = std::move(a.onChanged);
    // The caller's onSelected is not given to the grid; it goes into the close handler below.
    ga.onSelected = closeWith;
    ga.onRowChecked = std::move(a.onRowChecked);
    ga.createHeader = std::move(a.createHeader);
    // Copied, not moved, because the corner radius is read from it further down.
    ga.configuration = a.configuration;
    ga.mode = a.mode;
    ga.onKeyPressed = std::move(a.onKeyPressed);
    // A double tap then closes with the same kind of event as a selection, built from its row and
    // cell.
    if (a.enterSelects)
        ga.onRowDoubleTap = [closeWith](const MosraGridOnRowDoubleTapEvent &e) { closeWith({e.row, e.cell}); };
    auto *grid = new MosraGrid(std::move(ga));
    *gridHolder = grid;

    // Without a configuration the dialog keeps its own shape.
    const Radii radii = a.configuration ? Radii::all(a.configuration->style.gridBorderRadius) : Radii::all(4);
    return mosraOpenPopupFrame({.context = a.context,
                                .content = grid,
                                .radii = radii,
                                .color = grid->stateManager()->style().gridBackgroundColor,
                                .width = a.width + 2,
                                .height = a.height,
                                .onClosed = mosraPopupResult(std::move(a.onSelected), std::move(a.onClosed))});
}

// Null for a null route, a route without a page or a page with no grid below it; with several
// grids, one of them is returned.
MosraGrid *MosraGridPopup::gridOf(const ModalRoute *route) {
    return route && route->page() ? route->page()->findChild<MosraGrid *>() : nullptr;
}
