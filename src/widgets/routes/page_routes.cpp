/*
 * Shows screens in two layers, modal routes over the navigator's stack of widgets, and keeps the
 * calling coroutine waiting until its screen goes away. toNamed, to and replace first await
 * Firm::modulePower, and a refusal ends the call with nothing shown. removeUntil asks for no
 * permission and clears routes from the top down. Names are stored as a property on the screen,
 * which is how removeUntil finds a route again.
 */
#include "widgets/routes/page_routes.h"

#include "util/firm.h"
#include "util/toast.h"
#include "widgets/dialog/modal_route.h"

#include <QDebug>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <memory>

namespace {
constexpr const char *kRouteName = "kelvoRouteName";

QString className(const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()); }

// Resumes when `screen` is gone from the navigator.
QCoro::Task<> untilGone(QWidget *screen) {
    // The lambda holds a share of the state, so the state lives until `screen` is destroyed and
    // the connection goes with it.
    auto gone = std::make_shared<RouteState>();
    QObject::connect(screen, &QObject::destroyed, gone.get(), [gone] {
        gone->done = true;
        Q_EMIT gone->finished();
    });
    auto finished = ModalRoute::result(gone);
    co_await finished;
}

void dropScreen(QStackedWidget *nav, QWidget *w) {
    // removeWidget leaves `w` a child of the stack, so it is hidden and deleted here. The later
    // deletion emits destroyed, which ends a wait in untilGone.
    nav->removeWidget(w);
    w->hide();
    w->deleteLater();
}

// Puts `screen` on top of the navigator's screens.
void pushScreen(QStackedWidget *nav, QWidget *screen) {
    screen->setProperty(kRouteName, QStringLiteral("/") + className(screen));
    nav->addWidget(screen);
    nav->setCurrentWidget(screen);
}
} // namespace

PageRoutes &PageRoutes::inst() {
    static auto *routes = new PageRoutes();
    return *routes;
}

QString PageRoutes::routeName(const QWidget *screen) {
    if (!screen)
        return {};
    // For a modal route the name sits on the page inside it, so the lookup goes on there.
    if (auto *route = qobject_cast<const ModalRoute *>(screen))
        return route->page() ? routeName(route->page()) : QString();
    const QVariant name = screen->property(kRouteName);
    return name.isValid() ? name.toString() : QStringLiteral("/") + className(screen);
}

QList<QWidget *> PageRoutes::routes() {
    QList<QWidget *> out;
    if (QStackedWidget *nav = navigator())
        for (int i = 0; i < nav->count(); ++i)
            out.append(nav->widget(i));
    for (ModalRoute *r : ModalRoute::stack())
        if (!r->isClosed())
            out.append(r);
    return out;
}

ModalRoute *PageRoutes::openPage(QWidget *screen, const QString &name, bool barrierDismissible) {
    // The barrier is transparent, so without a filled ground the screen below would show through
    // the page.
    screen->setProperty(kRouteName, name);
    // A page stands on the whole window with the look's own ground.
    screen->setAutoFillBackground(true);
    ModalRouteArgs args{.barrierColor = QColor(Qt::transparent),
                        .barrierDismissible = barrierDismissible,
                        .placement = [](const QRect &area, QWidget *) { return area; },
                        .insets = {},
                        .fadeInMs = 0,
                        .popsOnBack = true};
    return ModalRoute::open(screen, std::move(args));
}

QCoro::Task<> PageRoutes::toNamed(QString name, RouteArgs arguments) {
    auto asking = Firm::modulePower(name, arguments);
    const bool allowed = co_await asking;
    if (!allowed)
        co_return;
    // Permission is asked with the bare name, but the table's keys start with a slash: "Abc" is
    // looked up as "/Abc".
    const auto it = routesList.constFind(QLatin1Char('/') + name);
    if (it == routesList.constEnd()) {
        Toast::show(QString::fromUtf8(kNotFound));
        co_return;
    }
    QWidget *screen = nullptr;
    try {
        // A wrong argument is logged and ends the call normally, so the caller can't tell it from
        // a closed page. Other exceptions pass on to whoever awaits the task.
        screen = (*it)(arguments);
    } catch (const RouteArgumentError &e) {
        qWarning().noquote() << name << e.what();
        co_return;
    }
    if (!screen)
        co_return;
    ModalRoute *route = openPage(screen, QLatin1Char('/') + name, false);
    auto popped = route->result();
    co_await popped;
}

QCoro::Task<std::any> PageRoutes::to(QWidget *screen, ToArgs args) {
    // While permission is awaited the screen belongs to `owned`, so a refusal deletes it. Should
    // something else delete it meanwhile, `guard` turns null and `owned` must let go, or it would
    // be deleted twice. Of `args` only barrierDismissible is read, as the page fills the window.
    std::unique_ptr<QWidget> owned(screen);
    QPointer<QWidget> guard(screen);
    auto asking = Firm::modulePower(className(screen));
    const bool allowed = co_await asking;
    if (!guard) {
        (void)owned.release();
        co_return std::any();
    }
    if (!allowed)
        co_return std::any();
    ModalRoute *route = openPage(owned.release(), className(screen), args.barrierDismissible);
    auto popped = route->result();
    std::any result = co_await popped;
    co_return result;
}

QCoro::Task<> PageRoutes::replace(QWidget *screen, bool) {
    std::unique_ptr<QWidget> owned(screen);
    QPointer<QWidget> guard(screen);
    auto asking = Firm::modulePower(className(screen));
    const bool allowed = co_await asking;
    if (!guard) {
        (void)owned.release();
        co_return;
    }
    if (!allowed)
        co_return;
    if (QPointer<ModalRoute> top = ModalRoute::top()) {
        // The new page opens before the old one closes, so what lies beneath doesn't show in
        // between.
        ModalRoute *route = openPage(owned.release(), className(screen), false);
        top->close();
        auto popped = route->result();
        co_await popped;
        co_return;
    }
    QStackedWidget *nav = navigator();
    if (!nav)
        co_return;
    QWidget *old = nav->currentWidget();
    // Pushed before the old screen is dropped, so the stack is not left empty between the two.
    pushScreen(nav, owned.release());
    if (old)
        dropScreen(nav, old);
    auto gone = untilGone(screen);
    co_await gone;
}

QCoro::Task<> PageRoutes::removeUntil(QWidget *screen) {
    QStackedWidget *nav = navigator();
    if (!nav) {
        delete screen;
        co_return;
    }
    const QString name = QStringLiteral("/") + className(screen);
    // From the top down to the nearest route of the same name (kept), or all.
    const QList<QWidget *> all = routes();
    // With routes /A, /B and /C and a new screen of class B, keep becomes 1: /C goes, while /A and
    // /B stay beneath the new screen. Without a match keep stays -1 and all of them go.
    qsizetype keep = -1;
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (routeName(all[i]) == name) {
            keep = i;
            break;
        }
    // If the kept route is modal, the new screen must be modal too, since in the navigator's stack
    // it would lie underneath.
    const bool onPages = keep >= 0 && qobject_cast<ModalRoute *>(all[keep]);
    for (qsizetype i = all.size() - 1; i > keep; --i) {
        if (auto *route = qobject_cast<ModalRoute *>(all[i]))
            route->close();
        else
            dropScreen(nav, all[i]);
    }
    if (onPages) {
        ModalRoute *route = openPage(screen, name, false);
        auto popped = route->result();
        co_await popped;
        co_return;
    }
    pushScreen(nav, screen);
    auto gone = untilGone(screen);
    co_await gone;
}

void PageRoutes::back(std::any result) {
    if (ModalRoute *top = ModalRoute::top()) {
        top->close(std::move(result));
        return;
    }
    QStackedWidget *nav = navigator();
    // The bottom screen stays, so the window is not left empty. `result` reaches modal routes
    // only; a stack screen drops it.
    if (nav && nav->count() > 1)
        dropScreen(nav, nav->widget(nav->count() - 1));
}
