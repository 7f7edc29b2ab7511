/*
 * Puts two grids next to each other in one widget, joins their keyboard focus and selection, and
 * can show the pair in a modal pop-up. Each grid hands over its state manager as it loads; once
 * both are known, a blocked move towards the other grid shifts the focus there, and a choice in
 * one grid is reported with the current cells of both. Resizing, a change of text direction and
 * dragging the divider go through relayout(), which takes its geometry from performLayout(). The
 * split they share lives in display_, which the divider's callback changes.
 */
#include "widgets/grid/mosra_grid/ui/mosra_dual_grid.h"

#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

// ======================================================== dual grid

MosraDualGrid::MosraDualGrid(MosraDualGridArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), display_(args_.display) {
    // relayout() dereferences display_ unchecked, so a null one from the caller is replaced here.
    if (!display_)
        display_ = std::make_shared<MosraDualGridDisplayRatio>();
    gridA_ = buildGrid(true, args_.propsA);
    if (args_.divider.visible)
        divider_ = new MosraDualGridDividerWidget(
            args_.divider,
            [this](const QPointF &global) {
                // The offset counts from this widget's left edge in either text direction and is
                // stored as dragged, even when it lies outside the widget; performLayout() limits
                // the widths.
                display_->dragOffset = mapFromGlobal(global).x();
                relayout();
            },
            this);
    gridB_ = buildGrid(false, args_.propsB);
}

MosraGrid *MosraDualGrid::buildGrid(bool isGridA, MosraDualGridProps props) {
    MosraGridArgs ga{.columns = std::move(props.columns), .rows = std::move(props.rows)};
    ga.onLoaded = [this, isGridA, onLoaded = std::move(props.onLoaded)](const MosraGridOnLoadedEvent &e) {
        // The manager is recorded before the caller's handler runs, so managerA() or managerB()
        // already answers inside it.
        onGridLoaded(isGridA, e);
        if (onLoaded)
            onLoaded(e);
    };
    ga.onSelected = [this](const MosraGridOnSelectedEvent &e) { onGridSelected(e); };
    ga.configuration = std::move(props.configuration);
    ga.mode = args_.mode;
    auto *grid = new MosraGrid(std::move(ga), this);
    grid->setObjectName(isGridA ? QStringLiteral("dualGridA") : QStringLiteral("dualGridB"));
    return grid;
}

// The keyboard passes right from grid A and left from grid B, whatever the
// text direction.
void MosraDualGrid::onGridLoaded(bool isGridA, const MosraGridOnLoadedEvent &event) {
    MosraGridStateManager *sm = event.stateManager;
    (isGridA ? managerA_ : managerB_) = sm;
    // The posted call and the listener can run after this widget is gone, so they hold a guarded
    // pointer and test it.
    QPointer<MosraDualGrid> self(this);
    // Both grids claim the keyboard as they start; it begins in grid A.
    if (!isGridA)
        sm->postFrame([self] {
            if (self && self->managerA_ && self->managerB_) {
                self->managerA_->setKeepFocus(true);
                self->managerB_->setKeepFocus(false);
            }
        });
    if (!sm->eventManager())
        return;
    sm->eventManager()->listener([self, isGridA](const MosraGridEventPtr &e) {
        const auto *cannot = dynamic_cast<const MosraGridCannotMoveCurrentCellEvent *>(e.get());
        if (!self || !cannot || !self->managerA_ || !self->managerB_)
            return;
        // Focus is handed over only for a move towards the other grid; a blocked move up, down or
        // to the outer side changes nothing.
        if (isGridA && cannot->direction == MosraMoveDirection::right) {
            self->managerA_->setKeepFocus(false);
            self->managerB_->setKeepFocus(true);
        } else if (!isGridA && cannot->direction == MosraMoveDirection::left) {
            self->managerA_->setKeepFocus(true);
            self->managerB_->setKeepFocus(false);
        }
    });
}

// An event without a row or a cell is passed on as an empty pair. Otherwise both sides are read
// from their managers, not from the event, so the grid that was not touched reports its current
// row and cell too. A side with no manager stays nullopt.
void MosraDualGrid::onGridSelected(const MosraGridOnSelectedEvent &event) {
    if (!args_.onSelected)
        return;
    if (!event.row || !event.cell) {
        args_.onSelected({});
        return;
    }
    const auto sideOf = [](MosraGridStateManager *sm) -> std::optional<MosraGridOnSelectedEvent> {
        if (!sm)
            return std::nullopt;
        return MosraGridOnSelectedEvent{sm->currentRow(), sm->currentCell()};
    };
    args_.onSelected({sideOf(managerA_), sideOf(managerB_)});
}

// Grid A is the left part in left-to-right layout and the right part otherwise. With a width of
// 400, a ratio of 0.3 and a divider, base is 120, the left part 115 and the right part 275; right
// to left, grid B takes 0 to 115, the bar 115 to 125 and grid A 125 to 400.
MosraDualGridLayout MosraDualGrid::performLayout(QSizeF size, const MosraDualGridDisplayRatio &display,
                                                 bool showDivider, bool leftToRight) {
    const double W = size.width(), H = size.height();
    const double half = showDivider ? 5 : 0;
    const double gap = 2 * half;
    // Once the divider has been dragged its offset replaces the ratio, so the left part then keeps
    // its width when the widget is resized.
    const double base = showDivider && display.dragOffset ? *display.dragOffset : W * display.ratio;
    const double leftWidth = base - half;
    const double rightWidth = W - leftWidth - gap;
    // A drag to -20 in a width of 400 gives -25 and 415, which become 0 and 390. The inner max
    // keeps the upper bound from going below the lower one, which std::clamp does not allow, when
    // the widget is narrower than the divider.
    const auto clamp = [&](double w) { return std::clamp(w, 0.0, std::max(0.0, W - gap)); };
    const double widthA = clamp(leftToRight ? leftWidth : rightWidth);
    const double widthB = clamp(leftToRight ? rightWidth : leftWidth);
    MosraDualGridLayout l;
    l.gridA = QRectF(leftToRight ? 0 : widthB + gap, 0, widthA, H);
    if (showDivider)
        l.divider = QRectF(leftToRight ? widthA : widthB, 0, 10, H);
    l.gridB = QRectF(leftToRight ? widthA + gap : 0, 0, widthB, H);
    return l;
}

void MosraDualGrid::relayout() {
    const MosraDualGridLayout l =
        performLayout(size(), *display_, divider_ != nullptr, layoutDirection() == Qt::LeftToRight);
    gridA_->setGeometry(l.gridA.toRect());
    gridB_->setGeometry(l.gridB.toRect());
    if (divider_)
        divider_->setGeometry(l.divider.toRect());
}

// A change of direction swaps the grids without changing the size, so no resize event would bring
// the new layout.
void MosraDualGrid::changeEvent(QEvent *e) {
    if (e->type() == QEvent::LayoutDirectionChange)
        relayout();
    QWidget::changeEvent(e);
}

// ======================================================== divider

MosraDualGridDividerWidget::MosraDualGridDividerWidget(MosraDualGridDivider colors,
                                                       std::function<void(const QPointF &)> onDrag, QWidget *parent)
    : QWidget(parent), colors_(colors), onDrag_(std::move(onDrag)) {
    setObjectName(QStringLiteral("dualGridDivider"));
    setCursor(Qt::SizeHorCursor);
}

void MosraDualGridDividerWidget::setDragging(bool flag) {
    if (dragging_ == flag)
        return;
    dragging_ = flag;
    update();
}

void MosraDualGridDividerWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), dragging_ ? colors_.dragColor : colors_.barColor);
    // the handle stands 4 left of the bar, so its dots sit on the bar
    MosraGlyph::paint(p, QRectF(-4, height() / 2.0 - 18, 18, 18), MosraGlyph::dragHandle, colors_.handleColor, 18);
}

void MosraDualGridDividerWidget::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        setDragging(true);
}

void MosraDualGridDividerWidget::mouseMoveEvent(QMouseEvent *e) {
    // A move event reports no single button, so the held ones are asked for.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    // The bar moves under the pointer while it is dragged, so the position is given in global
    // coordinates, which do not shift with it.
    if (onDrag_)
        onDrag_(e->globalPosition());
    setDragging(true);
}

void MosraDualGridDividerWidget::mouseReleaseEvent(QMouseEvent *) { setDragging(false); }

// ======================================================== pop-up

ModalRoute *MosraDualGridPopup::open(MosraDualGridPopupArgs a) {
    // The left grid's left corners and the right grid's right ones round the
    // dialog; the grids themselves draw square corners inside it.
    const auto radiusOf = [](const MosraDualGridProps &p) {
        return p.configuration ? p.configuration->style.gridBorderRadius : 0.0;
    };
    const double left = radiusOf(a.propsA), right = radiusOf(a.propsB);
    const Radii radii{left, right, right, left};
    // Works on copies, so the caller's configuration keeps its radius; a side without a
    // configuration passes through unchanged.
    const auto squared = [](const MosraDualGridProps &p) {
        if (!p.configuration)
            return p;
        MosraGridStyleConfig style = p.configuration->style;
        style.gridBorderRadius = 0;
        MosraGridConfiguration c = *p.configuration;
        c.style = style;
        return p.copyWith(c);
    };
    // The selection callback needs the widget that is still being constructed with it, so it gets
    // a shared holder that is filled just afterwards. The QPointer inside turns null if the widget
    // is destroyed first.
    auto dualHolder = std::make_shared<QPointer<QWidget>>();
    auto *dual = new MosraDualGrid({.propsA = squared(a.propsA),
                                    .propsB = squared(a.propsB),
                                    .mode = MosraGridMode::select,
                                    .onSelected =
                                        [dualHolder](const MosraDualOnSelectedEvent &e) {
                                            if (*dualHolder)
                                                ModalRoute::closeOwn(*dualHolder, e);
                                        },
                                    .display = std::make_shared<MosraDualGridDisplayRatio>(),
                                    .divider = a.divider});
    *dualHolder = dual;
    // Grid A alone decides the frame's background; without a configuration the style's default is
    // taken.
    const QColor color = a.propsA.configuration ? a.propsA.configuration->style.gridBackgroundColor
                                                : MosraGridStyleConfig().gridBackgroundColor;
    return mosraOpenPopupFrame({.context = a.context,
                                .content = dual,
                                .radii = radii,
                                .color = color,
                                .width = a.width + 2,
                                .height = a.height,
                                .onClosed = mosraPopupResult(std::move(a.onSelected), std::move(a.onClosed))});
}

// Gives null for a null route, a route without a page, or a page that holds no dual grid.
MosraDualGrid *MosraDualGridPopup::dualGridOf(const ModalRoute *route) {
    return route && route->page() ? route->page()->findChild<MosraDualGrid *>() : nullptr;
}
