/*
 * Gives a window its own minimize, maximize and close buttons and borders that resize it by mouse.
 * When shown, the buttons attach to the top-level window they sit in, follow its state to swap the
 * maximize sign, and have eight unpainted grips laid along its edges and corners. A grip hands the
 * drag to the system if it can, and otherwise works out the geometry itself. Both parts listen
 * through event filters, so the window need not call them when it changes.
 */
#include "util/state_page/window_controls.h"

#include "util/theme.h"
#include "widgets/button/pressable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// One caption button, its sign drawn in thin lines like the system's own.
class CaptionButton : public Pressable {
public:
    // The order is tied to the tips array in refreshTip, which is indexed by kind.
    enum Kind { minimize, maximize, restore, close };

    CaptionButton(Kind kind, const QColor &color, std::function<void()> action, const char *name)
        : kind_(kind), color_(color), action_(std::move(action)) {
        setObjectName(QString::fromLatin1(name));
        setFixedWidth(WindowControls::kButtonWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        refreshTip();
    }
    void setKind(Kind kind) {
        kind_ = kind;
        refreshTip();
        update();
    }
    QSize sizeHint() const override { return {WindowControls::kButtonWidth, 45}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = isHovered();
        if (hot)
            p.fillRect(rect(), kind_ == close ? ThemeColor::error() : ThemeColor::buttonOverlay());
        p.setPen(QPen(kind_ == close && hot ? QColor(Qt::white) : color_, 1.2));
        p.setBrush(Qt::NoBrush);
        const QPointF c = QRectF(rect()).center();
        const double h = 5;
        switch (kind_) {
        case minimize: p.drawLine(c + QPointF(-h, 0), c + QPointF(h, 0)); break;
        case maximize: p.drawRect(QRectF(c - QPointF(h, h), QSizeF(2 * h, 2 * h))); break;
        // Two overlapping squares. With h = 5 the front one runs from (-5, -3) to (3, 5) around
        // the centre; the back one is an open line from (-3, -3) over (-3, -5), (5, -5) and (5, 3)
        // to (3, 3), so its covered part is not drawn.
        case restore:
            p.drawRect(QRectF(c + QPointF(-h, -h + 2), QSizeF(2 * h - 2, 2 * h - 2)));
            p.drawPolyline(QPolygonF({c + QPointF(-h + 2, -h + 2), c + QPointF(-h + 2, -h), c + QPointF(h, -h),
                                      c + QPointF(h, h - 2), c + QPointF(h - 2, h - 2)}));
            break;
        case close:
            p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
            p.drawLine(c + QPointF(h, -h), c + QPointF(-h, h));
            break;
        }
    }
    bool hasClick() const override { return bool(action_); }
    void click() override { call(action_); }

private:
    void refreshTip() {
        static const char16_t *tips[] = {u"最小化", u"最大化", u"还原", u"关闭"};
        setToolTip(QString::fromUtf16(tips[kind_]));
    }
    Kind kind_;
    QColor color_;
    std::function<void()> action_;
};

// Corners are matched first, as whole sets of edges. What falls through is a single edge: left and
// right get the horizontal cursor, top and bottom the vertical one.
Qt::CursorShape cursorFor(Qt::Edges e) {
    if (e == (Qt::TopEdge | Qt::LeftEdge) || e == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (e == (Qt::TopEdge | Qt::RightEdge) || e == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    return e.testFlag(Qt::LeftEdge) || e.testFlag(Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// One edge or corner. The system resizes where it can; elsewhere the grip does.
class Grip : public QWidget {
public:
    Grip(Qt::Edges edges, QWidget *window) : QWidget(window), edges_(edges) {
        setObjectName(QStringLiteral("windowGrip"));
        setCursor(cursorFor(edges));
    }
    Qt::Edges edges() const { return edges_; }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // When the system takes over the resize, from_ stays empty and the move handler below does
        // nothing.
        QWindow *handle = window()->windowHandle();
        if (handle && handle->startSystemResize(edges_))
            return;
        from_ = e->globalPosition().toPoint();
        start_ = window()->geometry();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!from_)
            return;
        // Measured from the press, in global coordinates: the grip itself moves with the window,
        // and adding up small steps would let the edge drift from the pointer once a limit is hit.
        const QPoint d = e->globalPosition().toPoint() - *from_;
        // Takes the largest of the three sizes, separately for width and height.
        const QSize least = window()->minimumSizeHint().expandedTo(window()->minimumSize()).expandedTo(QSize(200, 150));
        QRect g = start_;
        // Only the dragged edge moves, and the limit is counted from the opposite one. With left
        // 100, right 899 and a least width of 200, a drag of 900 to the right gives min(1000,
        // 699), so the left edge stops at 699.
        if (edges_.testFlag(Qt::LeftEdge))
            g.setLeft(std::min(g.left() + d.x(), g.right() - least.width()));
        if (edges_.testFlag(Qt::RightEdge))
            g.setRight(std::max(g.right() + d.x(), g.left() + least.width()));
        if (edges_.testFlag(Qt::TopEdge))
            g.setTop(std::min(g.top() + d.y(), g.bottom() - least.height()));
        if (edges_.testFlag(Qt::BottomEdge))
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + least.height()));
        window()->setGeometry(g);
    }
    void mouseReleaseEvent(QMouseEvent *) override { from_.reset(); }

private:
    Qt::Edges edges_;
    std::optional<QPoint> from_;
    QRect start_;
};

} // namespace

// ---- WindowControls ----

WindowControls::WindowControls(const QColor &color, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("windowControls"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The actions call window() at the click, so they act on the window that holds the buttons at
    // that moment.
    minimize_ = new CaptionButton(CaptionButton::minimize, color, [this] { window()->showMinimized(); },
                                  "windowMinimize");
    maximize_ = new CaptionButton(CaptionButton::maximize, color, [this] {
        QWidget *w = window();
        w->isMaximized() ? w->showNormal() : w->showMaximized();
    }, "windowMaximize");
    close_ = new CaptionButton(CaptionButton::close, color, [this] { window()->close(); }, "windowClose");
    l->addWidget(minimize_);
    l->addWidget(maximize_);
    l->addWidget(close_);
}

void WindowControls::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    QWidget *w = window();
    // Showing again in the same window attaches nothing twice. After a move to another window the
    // filter leaves the old one first, or its state changes would still arrive here.
    if (w != window_) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = w;
        window_->installEventFilter(this);
        WindowEdges::install(w);
    }
    // Read on each show, as the window may have been maximized before the filter was in place.
    static_cast<CaptionButton *>(maximize_)->setKind(w->isMaximized() ? CaptionButton::restore : CaptionButton::maximize);
}

bool WindowControls::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange)
        static_cast<CaptionButton *>(maximize_)->setKind(window_->isMaximized() ? CaptionButton::restore
                                                                               : CaptionButton::maximize);
    return QWidget::eventFilter(watched, event);
}

// ---- WindowEdges ----

void WindowEdges::install(QWidget *window) {
    // One set of grips per window: a WindowEdges among its direct children means the work is done.
    // The new object is a child of the window and is deleted with it.
    if (!window || window->findChild<WindowEdges *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new WindowEdges(window);
}

WindowEdges::WindowEdges(QWidget *window) : QObject(window), window_(window) {
    for (Qt::Edges e : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                        Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                        Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        grips_.append(new Grip(e, window));
    // Installed after the grips are made, so their own ChildAdded events do not come back here.
    // The first placing is done by hand, as a window already on show may send no further Resize or
    // Show.
    window->installEventFilter(this);
    place();
}

void WindowEdges::place() {
    const int w = window_->width(), h = window_->height(), g = kGrip;
    // A maximized or full-screen window has no edges to drag, so the grips are hidden.
    const bool fixed = window_->isMaximized() || window_->isFullScreen();
    for (QWidget *grip : grips_) {
        const Qt::Edges e = static_cast<Grip *>(grip)->edges();
        const bool left = e.testFlag(Qt::LeftEdge), right = e.testFlag(Qt::RightEdge);
        const bool top = e.testFlag(Qt::TopEdge), bottom = e.testFlag(Qt::BottomEdge);
        // Edges leave the corners free. If g were 6 in a window of 800 by 600, the right edge
        // would lie at (794, 6), 6 wide and 588 high, and the bottom right corner at (794, 594), 6
        // by 6.
        const int x = left ? 0 : right ? w - g : g;
        const int y = top ? 0 : bottom ? h - g : g;
        const int gw = left || right ? g : w - 2 * g;
        const int gh = top || bottom ? g : h - 2 * g;
        grip->setGeometry(x, y, gw, gh);
        grip->setVisible(!fixed);
        grip->raise();
    }
}

// Placing changes the grips, not the window's size, so answering Resize with it does not loop.
bool WindowEdges::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange: place(); break;
        // Whatever opens over the window later stays under the grips.
        case QEvent::ChildAdded: QTimer::singleShot(0, this, [this] { place(); }); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}
