#pragma once

#include "widgets/paint/box_decoration.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

class QVariantAnimation;
struct RouteWaiter;

// What a route closes with, kept apart from the route so that whoever awaits
// it is resumed (once) even when the route's window goes away first.
class RouteState : public QObject {
    Q_OBJECT
public:
    RouteState();
    ~RouteState() override;

    std::any value;
    bool done = false;

    // Waiters resume on a later turn after `finished`; any still waiting when the
    // application goes (its event loop will not turn again) resume then, so that
    // their coroutines end and free themselves.
    void await(std::coroutine_handle<> waiter);

Q_SIGNALS:
    void finished();

private:
    std::vector<std::shared_ptr<RouteWaiter>> waiters_;
};

struct ModalRouteArgs {
    QColor barrierColor = KitColor::barrier();
    // A press on the barrier, or Esc, closes the route without a result.
    bool barrierDismissible = true;
    QString barrierLabel;
    // Where the page stands in the route's area; none: centred within `insets`.
    std::function<QRect(const QRect &area, QWidget *page)> placement;
    Insets insets{40, 24, 40, 24};
    // The barrier and the page fade in over this long; 0 shows them at once.
    int fadeInMs = 150;
    // A page of the phone navigator: Esc and the back key pop it, whatever the barrier does.
    bool popsOnBack = false;
    // Esc dismisses it though a press on the barrier does not (a floating window),
    // or runs `onEscape` instead when given (a screen that cancels itself).
    bool escDismisses = false;
    std::function<void()> onEscape;
};

// A modal layer over the application's window: a barrier that takes every
// press and key, and one page above it. Routes stack; the newest is on top.
class ModalRoute : public QWidget {
    Q_OBJECT
public:
    // Opens `page` over the application's window (DialogHost::window()).
    static ModalRoute *open(QWidget *page, ModalRouteArgs args = {});
    // The route that holds `w`, or none.
    static ModalRoute *of(const QWidget *w);
    // Closes the route that holds `w` (a page answers for its own route only).
    static void closeOwn(const QWidget *w, std::any result = {});
    static QList<ModalRoute *> stack();
    static ModalRoute *top();

    ~ModalRoute() override;

    // Closes with a result: the page's own answer ("确定", a choice).
    void close(std::any result = {});
    // A close that is not the page's answer (barrier, Esc, back): the page's
    // before-dismiss hooks run first, then the route closes without a result.
    void dismiss();
    void addBeforeDismiss(std::function<void()> fn) { beforeDismiss_.append(std::move(fn)); }
    // Asked before a dismissal; an answer of false keeps the route open.
    void setWillDismiss(std::function<QCoro::Task<bool>()> fn) { willDismiss_ = std::move(fn); }

    bool isClosed() const { return closed_; }
    QWidget *page() const { return page_; }
    const ModalRouteArgs &args() const { return args_; }
    std::shared_ptr<RouteState> state() const { return state_; }
    // Resumes when the route has closed, with what it closed with.
    static QCoro::Task<std::any> result(std::shared_ptr<RouteState> state);
    QCoro::Task<std::any> result() { return result(state_); }
    // Places the page again (after the area or the page's size changed).
    void relayout();
    // How far the fade-in has come: 0 just opened, 1 fully shown.
    double opacity() const { return opacity_; }
    bool isFading() const { return fade_ != nullptr; }

protected:
    ModalRoute(QWidget *page, ModalRouteArgs args, QWidget *window);
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish(std::any result);
    void startFade();
    void dismissNow();

    ModalRouteArgs args_;
    QPointer<QWidget> page_;
    QPointer<QWidget> focusBefore_;
    std::shared_ptr<RouteState> state_;
    QList<std::function<void()>> beforeDismiss_;
    QVariantAnimation *fade_ = nullptr;
    double opacity_ = 1;
    std::function<QCoro::Task<bool>()> willDismiss_;
    bool asking_ = false;
    bool closed_ = false;
};

// The simple dialog: a rounded card in the dialog colour holding a column.
class DialogCard : public QWidget {
    Q_OBJECT
public:
    explicit DialogCard(const QList<QWidget *> &children, double radius = 10, Insets padding = {},
                        QWidget *parent = nullptr);
    std::optional<QColor> color; // none: the theme's dialog colour

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    double radius_;
};

struct FloatingWindowArgs {
    std::optional<double> width;
    std::optional<double> height;
    bool barrierDismissible = false;
    bool maxWindow = false;
};

// Where dialogs open: the application's top-level window, and the way pages
// open as floating in-app windows (the navigator's `to` once it exists).
class DialogHost {
public:
    DialogHost() = delete;

    static void setWindow(QWidget *window);
    // The window set by the root view; else the active window; else the
    // first visible top-level widget.
    static QWidget *window();

    using FloatingOpener = std::function<QCoro::Task<std::any>(QWidget *page, FloatingWindowArgs args)>;
    static void setFloatingOpener(FloatingOpener opener);
    static FloatingOpener floatingOpener();
    // Shows `page` as a floating in-app window; resumes with what it closed with.
    static QCoro::Task<std::any> openFloating(QWidget *page, FloatingWindowArgs args = {});
};

// The value of a route's result as T, or none.
template <typename T>
std::optional<T> anyAs(const std::any &value) {
    if (const T *v = std::any_cast<T>(&value))
        return *v;
    return std::nullopt;
}
