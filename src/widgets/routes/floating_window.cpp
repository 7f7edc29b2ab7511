/*
 * Shows a screen as a framed window inside the application window, on top of a modal route. open
 * wraps the screen in a frame and gives the route a placement callback; the route calls place for
 * the rectangle, which is read from the frame's WindowProvider. When the provider reports a
 * change, the frame asks its route to lay out again, which leads back to place.
 */
#include "widgets/routes/floating_window.h"

#include "util/provider/window_provider.h"
#include "util/state_page/info_page_state.h"
#include "widgets/layout/flex_layout.h"

#include <QMouseEvent>
#include <QPainterPath>

FloatingWindow::FloatingWindow(QWidget *screen, const FloatingWindowArgs &args, QWidget *parent)
    : QWidget(parent), args_(args), screen_(screen) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    l->addWidget(screen, 1);
    l->setCrossAlignment(CrossAxisAlignment::start);
    // A direct child, where MouseMovedTitle::providerOf finds it.
    provider_ = new WindowProvider(args.height, args.maxWindow, QSizeF(), args.width, this);
    // The route is looked up at each change, since the frame is built before a route exists for
    // it.
    connect(provider_, &WindowProvider::changed, this, [this] {
        if (auto *r = ModalRoute::of(this))
            r->relayout();
    });
}

QCoro::Task<std::any> FloatingWindow::open(QWidget *screen, FloatingWindowArgs args) {
    auto *frame = new FloatingWindow(screen, args);
    ModalRouteArgs ra{.barrierDismissible = args.barrierDismissible};
    // Esc leaves every floating window, asking first where the screen guards its
    // leaving; a record screen cancels as its own Esc does.
    ra.escDismisses = true;
    if (auto *record = qobject_cast<InfoPageState *>(screen))
        ra.onEscape = [record = QPointer<InfoPageState>(record)] {
            if (record)
                record->cancelInfo();
        };
    ra.placement = [frame](const QRect &area, QWidget *) { return frame->place(area); };
    ModalRoute *route = ModalRoute::open(frame, std::move(ra));
    co_return co_await route->result();
}

QRect FloatingWindow::place(const QRect &area) {
    // Only a change of size resets the geometry; for an unchanged size, a position or size set in
    // the provider since then is kept.
    if (area.size() != area_) {
        area_ = area.size();
        // A temporary provider works out the defaults for the new area. Its values are copied over
        // rather than the object swapped, so pointers and connections to provider_ stay valid.
        const WindowProvider fresh(args_.height, args_.maxWindow, QSizeF(area_), args_.width);
        provider_->constraints = fresh.constraints;
        provider_->windWidth = fresh.windWidth;
        provider_->windHeight = fresh.windHeight;
        provider_->left = fresh.left;
        provider_->top = fresh.top;
    }
    const QRect r(int(area.x() + provider_->left), int(area.y() + provider_->top), int(provider_->windWidth),
                  int(provider_->windHeight));
    const double radius = args_.maxWindow ? 0 : 10;
    if (radius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, r.width(), r.height()), radius, radius);
        // The mask clips the screen inside as well, and clicks on the cut corners miss the frame.
        // It is in the frame's own coordinates, hence the origin at 0.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    return r;
}

// An ignored press would travel on to the parent widget; accepting it ends it at the frame.
void FloatingWindow::mousePressEvent(QMouseEvent *e) { e->accept(); }
