/*
 * Draws the column-built widgets of the grid as pixmaps and routes pointer events to the one that
 * is live. Painting goes through paintView, which renders the live widget afresh when the cell or
 * title is the one it stands for, and otherwise takes a picture from pictures_, building a
 * temporary widget when there is none. hover must come first for input: it creates, moves or drops
 * live_, and press, move and release do nothing without it. Positions arrive in grid coordinates
 * and are shifted by live_->rect into the view's own. Event handlers can destroy the view or the
 * grid itself, which is why state is rechecked after sending.
 */
#include "widgets/grid/mosra_grid/ui/mosra_painted_views.h"

#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {
// The cache is emptied whole on reaching this count, before the next insert, so it never holds
// more than 512 pictures.
constexpr int kMaxPictures = 512;

struct LaterDelete {
    void operator()(QWidget *w) const {
        if (w)
            w->deleteLater(); // it may be in the middle of handling its own event
    }
};

// Halves round away from zero: 17.5 becomes 18 and -0.5 becomes -1.
QPoint snapped(const QPointF &p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }
} // namespace

// `inside` runs from the view itself to its deepest child, and being empty is what marks the
// pointer as outside. The guarded pointers turn null if a child is deleted by its own handler.
struct MosraPaintedViews::Live {
    MosraViewSpot spot;
    std::unique_ptr<QWidget, LaterDelete> view;
    QRectF rect;                     // where the view stands, grid coordinates
    QList<QPointer<QWidget>> inside; // the chain that was told the pointer entered
    QPointer<QWidget> grabber;       // the receiver of the press, until the release
};

// The painter is kept as a member because painterOf hands out its address. It captures `this`, and
// both references must outlive this object.
MosraPaintedViews::MosraPaintedViews(QWidget &host, MosraGridStateManager &sm) : host_(host), sm_(sm) {
    rendererPainter_ = [this](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        paintView(p, box, &ctx, nullptr);
    };
}

// Defined here because Live is incomplete in the header and unique_ptr needs the full type to
// delete it.
MosraPaintedViews::~MosraPaintedViews() = default;

const MosraCellPainter *MosraPaintedViews::painterOf(const MosraColumn &column) const {
    if (column.cellPainter)
        return &column.cellPainter;
    return column.renderer ? &rendererPainter_ : nullptr;
}

void MosraPaintedViews::paintTitle(QPainter &p, const QRectF &box, const MosraColumnPtr &column) {
    paintView(p, box, nullptr, column);
}

void MosraPaintedViews::clear() {
    pictures_.clear();
    // A view holding a press is kept, since the matching release still has to reach it.
    if (live_ && !live_->grabber)
        dropLive(); // rebuilt in the new look on the next move
}

// Built parentless so that it is no child of the grid; it takes the grid's
// font, palette and direction unless it set its own.
QWidget *MosraPaintedViews::build(const MosraColumnRendererContext *cell, const MosraColumn &title) {
    // Neither function is tested before the call: a cell needs a column with a renderer, a title
    // one with a titleWidget. Both may return null.
    QWidget *view = cell ? cell->column->renderer(*cell) : title.titleWidget(title);
    if (!view)
        return nullptr;
    view->setAttribute(Qt::WA_DontShowOnScreen);
    if (!view->testAttribute(Qt::WA_SetFont))
        view->setFont(host_.font());
    if (!view->testAttribute(Qt::WA_SetPalette))
        view->setPalette(host_.palette());
    if (!view->testAttribute(Qt::WA_SetLayoutDirection))
        view->setLayoutDirection(host_.layoutDirection());
    return view;
}

// The view takes the box's width and its own height (at most the box's),
// centred in the box as a row centres its children.
QRectF MosraPaintedViews::viewRect(QWidget *view, const QRectF &box) const {
    const int w = std::max(0, int(box.width()));
    const int boxH = std::max(0, int(box.height()));
    int h = boxH;
    // A view whose vertical policy expands fills the box; others get their hint, capped by the
    // box. A hint of zero or less counts as none and leaves the full height.
    if (!(view->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        const int hint = view->hasHeightForWidth() ? view->heightForWidth(w) : view->sizeHint().height();
        if (hint > 0)
            h = std::min(hint, boxH);
    }
    // For a box at top 10 and 40 high with a view 25 high, the offset is 7.5, so the top becomes
    // 17.5 and snaps to 18.
    const QPoint at = snapped(QPointF(box.left(), box.top() + (boxH - h) / 2.0));
    return QRectF(at, QSizeF(w, h));
}

// Takes either a cell context or a title; the unused one is null, and `cell` decides which column
// is read.
void MosraPaintedViews::paintView(QPainter &p, const QRectF &box, const MosraColumnRendererContext *cell,
                                  const MosraColumnPtr &title) {
    const MosraColumn &column = cell ? *cell->column : *title;
    const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    // the live one draws itself as it is now
    if (live_ && live_->view && live_->spot.column.get() == &column &&
        (title ? live_->spot.kind == MosraViewSpot::Kind::title
               : live_->spot.kind == MosraViewSpot::Kind::cell && live_->spot.row.get() == cell->row)) {
        const QRectF r = viewRect(live_->view.get(), box);
        if (r.size().toSize() != live_->view->size())
            live_->view->resize(r.size().toSize());
        // The pixmap is sized in device pixels, so 100x24 at a ratio of 1.5 gives 150x36. An empty
        // size gives a null pixmap and nothing is drawn.
        QPixmap pm(r.size().toSize() * dpr);
        if (pm.isNull())
            return;
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        // Without DrawWindowBackground the pixmap stays transparent where the view paints nothing,
        // so the cell's own background shows through.
        live_->view->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawPixmap(r.topLeft(), pm);
        return;
    }
    // views of one column showing the same value look alike: one picture serves them all
    const PictureKey key{column.key, bool(title), QSize(int(box.width()), int(box.height())), int(std::lround(dpr * 100)),
                         cell ? column.formattedValueForDisplay(cell->cell) : column.title};
    // The first cell painted for a key determines the picture for the others. Font and palette are
    // not in the key, so a change of look needs clear(). The ratio is held in hundredths: 1.25 is
    // stored as 125.
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        std::unique_ptr<QWidget> view(build(cell, column));
        QPixmap pm;
        if (view) {
            const QRectF r = viewRect(view.get(), box);
            view->resize(r.size().toSize());
            pm = QPixmap(r.size().toSize() * dpr);
            if (!pm.isNull()) {
                pm.setDevicePixelRatio(dpr);
                pm.fill(Qt::transparent);
                view->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
            }
        }
        if (pictures_.size() >= kMaxPictures)
            pictures_.clear();
        // A null picture is stored as well, so a builder that returned no widget is not called
        // again on every repaint. The clear above invalidates `it`, hence the reassignment.
        it = pictures_.insert(key, pm);
    }
    if (it->isNull())
        return;
    // This is the size in logical units: 50 pixels at a ratio of 2 count as 25. It lets a cached
    // picture be centred without its widget.
    const QSizeF size = it->deviceIndependentSize();
    p.drawPixmap(snapped(QPointF(box.left(), box.top() + (int(box.height()) - size.height()) / 2.0)), *it);
}

// ---------------------------------------------------------------- the live view

void MosraPaintedViews::dropLive() {
    if (!live_)
        return;
    // Copied before the reset, because the area still has to be repainted from the cached picture
    // afterwards.
    const QRectF old = live_->rect;
    live_.reset();
    host_.update(old.toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF MosraPaintedViews::liveRect() const { return live_ ? live_->rect : QRectF(); }

QWidget *MosraPaintedViews::receiverAt(const QPointF &pos) const {
    QWidget *view = live_->view.get();
    const QPoint local = (pos - live_->rect.topLeft()).toPoint();
    QWidget *child = view->childAt(local);
    return child ? child : view;
}

void MosraPaintedViews::setInside(bool inside, const QPointF &pos) {
    const bool was = !live_->inside.isEmpty();
    // Only a change of state sends events, so repeated hovers within the view do not repeat Enter.
    if (inside == was)
        return;
    if (inside) {
        // as the window system does: every widget from the one under the pointer up to the view
        const QPointF local = pos - live_->rect.topLeft();
        // Prepending puts the view first, so Enter travels from the view down to the deepest
        // child, and the reversed loop below sends Leave from the child up.
        for (QWidget *w = receiverAt(pos); w; w = w == live_->view.get() ? nullptr : w->parentWidget())
            live_->inside.prepend(w);
        for (const QPointer<QWidget> &w : live_->inside) {
            QEnterEvent enter(w->mapFrom(live_->view.get(), local), pos, host_.mapToGlobal(pos));
            QCoreApplication::sendEvent(w, &enter);
        }
    } else {
        // The list is emptied before Leave is sent, so a handler that calls back in already finds
        // the pointer outside.
        const auto chain = std::move(live_->inside);
        live_->inside.clear();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (*it) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(*it, &leave);
            }
    }
    host_.update(live_->rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MosraPaintedViews::hover(const std::optional<MosraViewSpot> &spot, const QPointF &pos) {
    if (live_ && live_->grabber)
        return; // a pressed view keeps the pointer until the release
    // samePlace ignores the box, so a cell that scrolls or is resized keeps its live view and only
    // its rectangle is updated below.
    if (live_ && (!spot || !live_->spot.samePlace(*spot))) {
        // Leave has to go out while the view still exists, so this precedes dropLive.
        setInside(false, pos);
        dropLive();
    }
    if (!spot)
        return;
    if (!live_) {
        const MosraColumnRendererContext ctx{spot->column.get(), spot->rowIdx, spot->row.get(), spot->cell, &sm_};
        QWidget *view = build(spot->kind == MosraViewSpot::Kind::cell ? &ctx : nullptr, *spot->column);
        if (!view)
            return;
        live_ = std::make_unique<Live>();
        live_->spot = *spot;
        live_->view.reset(view);
    }
    live_->spot.box = spot->box;
    live_->rect = viewRect(live_->view.get(), spot->box);
    if (live_->rect.size().toSize() != live_->view->size())
        live_->view->resize(live_->rect.size().toSize());
    // Tested against the view's rectangle, not the box: over the free strip above a short view,
    // the view is live but not entered.
    setInside(live_->rect.contains(pos), pos);
}

bool MosraPaintedViews::send(QWidget *receiver, const QMouseEvent &e, int type) {
    const QPointF local = receiver->mapFrom(live_->view.get(), e.position() - live_->rect.topLeft());
    QMouseEvent forwarded(QEvent::Type(type), local, e.globalPosition(), e.button(), e.buttons(), e.modifiers());
    // The handler may delete the grid, and this guard on the stack notices. After a false result,
    // callers must not touch any member.
    const QPointer<QWidget> host(&host_);
    QCoreApplication::sendEvent(receiver, &forwarded);
    if (!host)
        return false;
    // Tested again because the handler may have led to clear() or hover() dropping the view.
    if (live_)
        host_.update(live_->rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    return true;
}

void MosraPaintedViews::press(const QMouseEvent &e) {
    if (!live_ || live_->inside.isEmpty() || !live_->rect.contains(e.position()))
        return;
    // Set before sending, so that a clear() or hover() during the handler does not drop the
    // pressed view.
    live_->grabber = receiverAt(e.position());
    send(live_->grabber, e, QEvent::MouseButtonPress);
}

void MosraPaintedViews::move(const QMouseEvent &e) {
    if (!live_)
        return;
    // During a press, moves go to the pressed widget even beyond its edges; otherwise they go to
    // the widget under the pointer, once the view has been entered.
    QWidget *to = live_->grabber ? live_->grabber.data() : live_->inside.isEmpty() ? nullptr : receiverAt(e.position());
    if (to)
        send(to, e, QEvent::MouseMove);
}

void MosraPaintedViews::release(const QMouseEvent &e) {
    if (!live_ || !live_->grabber)
        return;
    QPointer<QWidget> to = live_->grabber;
    // Released before sending, so that the action run by the handler can already replace or drop
    // the view.
    live_->grabber.clear();
    if (!send(to, e, QEvent::MouseButtonRelease)) // may run the view's action, which may close the grid
        return;
    // hover was ignored during the press, so a pointer that left meanwhile gets its Leave here.
    if (live_ && !live_->rect.contains(e.position())) {
        setInside(false, e.position());
        dropLive();
    }
}

QString MosraPaintedViews::toolTip() const {
    if (!live_ || live_->inside.isEmpty())
        return {};
    // Searched from the deepest child outwards, so a button's own tip wins over that of the view
    // around it.
    for (auto it = live_->inside.rbegin(); it != live_->inside.rend(); ++it)
        if (*it && !(*it)->toolTip().isEmpty())
            return (*it)->toolTip();
    return {};
}
