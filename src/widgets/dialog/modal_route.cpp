/*
 * Stacks modal routes over one window and lets coroutines wait for what each route closes with.
 * open() registers the route, places its page, starts the fade and takes the keyboard. close() and
 * dismiss() both end in finish(), which takes effect once: it stores the result, returns the
 * keyboard, signals the waiters and deletes the route later. The result lives in a shared
 * RouteState, so it can outlast the route. The stack of routes and the list of pending waiters are
 * globals used without locks.
 */
#include "widgets/dialog/modal_route.h"

#include "widgets/layout/flex_layout.h"
#include "widgets/paint/fade.h"
#include "widgets/routes/floating_window.h"
#include "util/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
QPointer<QWidget> g_window;
DialogHost::FloatingOpener g_floatingOpener;
// Oldest first. The pointers are weak, and stack() and top() prune before they read, so closed or
// deleted routes are not handed out.
QList<QPointer<ModalRoute>> g_stack;

void pruneStack() { g_stack.removeIf([](const QPointer<ModalRoute> &r) { return r.isNull() || r->isClosed(); }); }

bool within(const QWidget *w, const QWidget *ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Keeps the keyboard inside the topmost route of its window.
void watchFocus() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
        ModalRoute *top = ModalRoute::top();
        // Focus moving to another top-level window is left alone; only focus landing beneath the
        // top route in the same window is pulled back.
        if (!top || !now || now->window() != top->window() || within(now, top))
            return;
        top->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

// ---- ModalRoute ----

ModalRoute::ModalRoute(QWidget *page, ModalRouteArgs args, QWidget *window)
    : QWidget(window), args_(std::move(args)), page_(page), state_(std::make_shared<RouteState>()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (!args_.barrierLabel.isEmpty())
        setAccessibleName(args_.barrierLabel);
    // Remembered before open() moves the focus, so that finish() can give it back.
    focusBefore_ = QApplication::focusWidget();
    page->setParent(this);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    page->installEventFilter(this);
}

ModalRoute *ModalRoute::open(QWidget *page, ModalRouteArgs args) {
    watchFocus();
    QWidget *window = DialogHost::window();
    auto *route = new ModalRoute(page, std::move(args), window);
    // The route joins the stack before any focus moves, because the focus watcher compares the
    // newly focused widget with top().
    g_stack.append(route);
    route->relayout();
    route->startFade();
    route->show();
    route->raise();
    page->show();
    // A page that took the focus for one of its own fields while being shown keeps it.
    if (!within(QApplication::focusWidget(), route))
        route->setFocus(Qt::OtherFocusReason);
    return route;
}

ModalRoute::~ModalRoute() {
    // Reached unclosed when something else deletes the route, such as its window going away.
    // Waiters are still told, and they get an empty result.
    if (!closed_) {
        closed_ = true;
        state_->done = true;
        Q_EMIT state_->finished();
    }
    // This route's weak pointer is not null yet at this point; it is closed_, set above, that
    // makes pruneStack() drop it.
    pruneStack();
}

ModalRoute *ModalRoute::of(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (auto *r = qobject_cast<ModalRoute *>(const_cast<QWidget *>(w)))
            return r;
    return nullptr;
}

void ModalRoute::closeOwn(const QWidget *w, std::any result) {
    if (ModalRoute *r = of(w))
        r->close(std::move(result));
}

QList<ModalRoute *> ModalRoute::stack() {
    pruneStack();
    QList<ModalRoute *> out;
    for (const auto &r : g_stack)
        out.append(r);
    return out;
}

ModalRoute *ModalRoute::top() {
    pruneStack();
    return g_stack.isEmpty() ? nullptr : g_stack.last().data();
}

void ModalRoute::startFade() {
    // Without a fade opacity_ keeps its initial 1, so the barrier is painted at full strength at
    // once.
    if (args_.fadeInMs <= 0 || !page_)
        return;
    opacity_ = 0;
    Fade *shown = Fade::on(page_);
    shown->setOpacity(0);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(args_.fadeInMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    // The page's cover paints the barrier beneath it as it now stands.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this, shown = QPointer<Fade>(shown)](const QVariant &v) {
        opacity_ = v.toDouble();
        update();
        if (shown)
            shown->setOpacity(opacity_);
    });
    connect(fade_, &QVariantAnimation::finished, this, [this, shown = QPointer<Fade>(shown)] {
        opacity_ = 1;
        if (shown)
            shown->setOpacity(1);
        fade_->deleteLater();
        fade_ = nullptr;
        update();
    });
    fade_->start();
}

void ModalRoute::close(std::any result) { finish(std::move(result)); }

void ModalRoute::dismiss() {
    // asking_ stops a second Esc or press from putting the question again while the first answer
    // is awaited. close() does not look at it and still works meanwhile.
    if (closed_ || asking_)
        return;
    if (willDismiss_) {
        asking_ = true;
        // The route and the question are parameters rather than captures: a coroutine's frame
        // keeps its own copies of parameters, while captures would vanish with the lambda object
        // at the end of this block. The weak pointer tells afterwards whether the route survived
        // the wait.
        auto ask = [](QPointer<ModalRoute> self, std::function<QCoro::Task<bool>()> fn) -> QCoro::Task<> {
            const bool leave = co_await fn();
            if (!self)
                co_return;
            self->asking_ = false;
            if (leave)
                self->dismissNow();
        };
        (void)ask(this, willDismiss_);
        return;
    }
    dismissNow();
}

void ModalRoute::dismissNow() {
    // Checked again, since the route may have been closed while the answer was awaited.
    if (closed_)
        return;
    // The loop runs over a copy, so a hook may add further hooks without disturbing it. If a hook
    // closes the route itself, finish() below does nothing.
    const auto hooks = beforeDismiss_;
    for (const auto &fn : hooks)
        if (fn)
            fn();
    finish({});
}

void ModalRoute::finish(std::any result) {
    if (closed_)
        return;
    // Set before anything else runs, so a nested close returns early and pruneStack() takes this
    // route off before top() is asked for the one below.
    closed_ = true;
    state_->value = std::move(result);
    state_->done = true;
    // A route closing under a newer one (a menu fading out after its entry
    // opened a dialog) leaves the keyboard where it is.
    QWidget *focus = QApplication::focusWidget();
    // Read before hide(), which itself moves the focus away from a hidden widget.
    const bool keyboardHere = !focus || within(focus, this);
    pruneStack();
    hide();
    if (keyboardHere) {
        if (focusBefore_)
            focusBefore_->setFocus(Qt::OtherFocusReason);
        else if (ModalRoute *below = top())
            below->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT state_->finished();
    // Deletion waits for the event loop because this often runs inside an event handler of the
    // route or its page.
    deleteLater();
}

// A coroutine waiting on a route; resumed once, by its later turn or by the
// application's end, whichever comes first.
struct RouteWaiter {
    std::coroutine_handle<> handle;
    bool resumed = false;
};

namespace modal_route {
// Every waiter not yet resumed (main thread only).
std::vector<std::shared_ptr<RouteWaiter>> &pendingWaiters() {
    static std::vector<std::shared_ptr<RouteWaiter>> list;
    return list;
}

bool g_postRoutineSet = false;

// Marked and removed before resuming, since the coroutine may run to its end or start waiting on
// another route and so change the list. Taking the pointer by value keeps the waiter alive after
// its entry is erased.
void resumeWaiter(std::shared_ptr<RouteWaiter> w) {
    if (w->resumed)
        return;
    w->resumed = true;
    std::erase(pendingWaiters(), w);
    w->handle.resume();
}

// Queued resumptions are dropped with the application's posted events.
void resumeAllWaiters() {
    g_postRoutineSet = false;
    // Takes the front entry until none is left instead of iterating, because a resumed coroutine
    // can add or remove waiters.
    while (!pendingWaiters().empty())
        resumeWaiter(pendingWaiters().front());
}
} // namespace modal_route

RouteState::RouteState() {
    connect(this, &RouteState::finished, this, [this] {
        // The exchange empties the list first, so a repeated signal queues nobody twice. The calls
        // are queued, so no coroutine runs inside finish() or the destructor.
        for (auto &w : std::exchange(waiters_, {}))
            QMetaObject::invokeMethod(this, [w] { modal_route::resumeWaiter(w); }, Qt::QueuedConnection);
    });
}

RouteState::~RouteState() = default;

void RouteState::await(std::coroutine_handle<> waiter) {
    auto w = std::make_shared<RouteWaiter>(RouteWaiter{waiter});
    // Each waiter stands in two lists: this one serves the finished signal, the global one the
    // application's end. The resumed flag makes whichever comes second harmless.
    waiters_.push_back(w);
    modal_route::pendingWaiters().push_back(std::move(w));
    if (!modal_route::g_postRoutineSet && QCoreApplication::instance()) {
        modal_route::g_postRoutineSet = true;
        qAddPostRoutine(modal_route::resumeAllWaiters);
    }
}

namespace {
struct RouteFinished {
    RouteState *state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->await(h); }
    void await_resume() const noexcept {}
};
} // namespace

// Static and given the state by value, so the coroutine's frame keeps the state alive after the
// route is deleted. The value is copied out, so several waiters can each receive it.
QCoro::Task<std::any> ModalRoute::result(std::shared_ptr<RouteState> state) {
    if (!state->done)
        co_await RouteFinished{state.get()};
    co_return state->value;
}

void ModalRoute::relayout() {
    if (!page_)
        return;
    const QRect area = rect();
    // A custom placement decides the whole geometry; insets and size hints are not consulted.
    if (args_.placement) {
        page_->setGeometry(args_.placement(area, page_));
        return;
    }
    const QRect avail = args_.insets.shrink(QRectF(area)).toRect();
    const QSize hint = page_->sizeHint();
    const QSize minHint = page_->minimumSizeHint();
    // A page's own fixed or greatest width wins over what its contents would like.
    int w = std::min({std::max(hint.width(), minHint.width()), page_->maximumWidth(), avail.width()});
    // The page's minimum width wins over its hint but not over the space: with 720 available, a
    // hint of 300 and a minimum of 400 give 400, while a minimum of 900 gives 720.
    w = std::max(w, std::min(page_->minimumWidth(), avail.width()));
    // Asked with the final width, since wrapped text needs more height when it is narrower.
    int h = page_->hasHeightForWidth() ? page_->heightForWidth(w) : hint.height();
    h = std::min(std::max(h, minHint.height()), avail.height());
    page_->setGeometry(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2, w, h);
}

void ModalRoute::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QColor c = args_.barrierColor;
    // Scales the colour's own alpha, so a half-transparent barrier at opacity 0.5 is painted at a
    // quarter.
    c.setAlphaF(float(c.alphaF() * opacity_));
    p.fillRect(rect(), c);
}

void ModalRoute::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (args_.barrierDismissible)
        dismiss();
}

void ModalRoute::keyPressEvent(QKeyEvent *e) {
    // The callback applies only where a barrier press does not dismiss; on a dismissible route Esc
    // takes the ordinary path below.
    if (e->key() == Qt::Key_Escape && args_.escDismisses && args_.onEscape && !args_.barrierDismissible) {
        const auto escape = args_.onEscape; // it may close this route
        escape();
        return;
    }
    if (e->key() == Qt::Key_Escape || (e->key() == Qt::Key_Back && args_.popsOnBack)) {
        // Esc is swallowed even when nothing allows it to dismiss. A back key without popsOnBack
        // does not get here and is accepted below.
        if (args_.barrierDismissible || args_.popsOnBack || (e->key() == Qt::Key_Escape && args_.escDismisses))
            dismiss();
        return;
    }
    // Keys never travel to the screens below.
    e->accept();
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event) {
    // Two triggers place the page again: the window changing size, which the route follows, and
    // the page's layout asking for a new size. The latter is ignored under a custom placement.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    } else if (watched == page_ && event->type() == QEvent::LayoutRequest && !args_.placement) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

bool ModalRoute::focusNextPrevChild(bool next) {
    // Tab moves among the route's own fields only.
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to this
    // route.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    // Returning true without a candidate keeps Tab from leaving the route.
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype n = chain.size();
    // Wraps at both ends: with three fields, going back from index 0 gives (0 + 2) % 3 = 2. When
    // the focus is on none of them, Tab starts at the first and Backtab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---- DialogCard ----

DialogCard::DialogCard(const QList<QWidget *> &children, double radius, Insets padding, QWidget *parent)
    : QWidget(parent), radius_(radius) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(padding.margins());
    for (auto *c : children)
        l->addWidget(c);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(l->hasHeightForWidth());
    setSizePolicy(p);
}

QSize DialogCard::minimumSizeHint() const {
    // Dialogs are at least 280 wide, as the toolkit's are.
    return QWidget::minimumSizeHint().expandedTo(QSize(280, 0));
}

void DialogCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    BoxDecoration d;
    d.color = color.value_or(ThemeColor::dialogBackground());
    d.radius = Radii::all(radius_);
    d.paint(p, QRectF(rect()));
}

// An ignored press would travel up to the route, which would take it for a press on the barrier
// and might dismiss.
void DialogCard::mousePressEvent(QMouseEvent *e) { e->accept(); }

// ---- DialogHost ----

void DialogHost::setWindow(QWidget *window) { g_window = window; }

QWidget *DialogHost::window() {
    if (g_window)
        return g_window;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowFlags() & (Qt::Popup | Qt::ToolTip)))
            return w;
    return nullptr;
}

void DialogHost::setFloatingOpener(FloatingOpener opener) { g_floatingOpener = std::move(opener); }
DialogHost::FloatingOpener DialogHost::floatingOpener() { return g_floatingOpener; }

QCoro::Task<std::any> DialogHost::openFloating(QWidget *page, FloatingWindowArgs args) {
    // An opener that has been set replaces the built-in floating window entirely.
    if (g_floatingOpener)
        co_return co_await g_floatingOpener(page, args);
    co_return co_await FloatingWindow::open(page, std::move(args));
}
