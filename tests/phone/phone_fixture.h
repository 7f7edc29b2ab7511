#pragma once

#include "app/my_app.h"
#include "login/form_helpers.h"
#include "model/bill/cart_goods.h"
#include "network/dio_utils.h"
#include "login/login_fixture.h"
#include "pages/home/home_navigator.h"
#include "pages/login/login_page.h"
#include "support/drive.h"
#include "support/patience.h"
#include "support/test_sandbox.h"
#include "util/app_exit.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/page_routes.h"
#include "widgets/routes/routes.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <memory>

// The program in its phone layout, as `--phone` starts it, over the sandbox.
namespace phonetest {

// A clock a test moves by hand; back to the system clock when it goes.
class TestClock {
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 3, 16), QTime(10, 0))) : now_(std::move(start)) {
        Clock::set([this] { return now_; });
    }
    ~TestClock() { Clock::set({}); }
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }
    QDateTime now() const { return now_; }

private:
    QDateTime now_;
};

// The exit code the program asked to end with, instead of ending it.
class ExitRecorder {
public:
    ExitRecorder() {
        AppExit::setHandler([this](int code) { codes.append(code); });
    }
    ~ExitRecorder() { AppExit::setHandler({}); }
    QList<int> codes;
};

struct PhoneAppArgs {
    bool showGuide = false; // the first start's privacy notice
};

// MyApp at 390 × 844 with the desktop flag off; leaving restores the flag, the
// route table and the openers the kit's widgets and dialogs use.
class PhoneApp {
public:
    explicit PhoneApp(PhoneAppArgs args = {})
        : desktop_(ENV::isDesktopApp), routes_(Routes::routesList), named_(WidgetRoutes::namedOpener()),
          builder_(WidgetRoutes::screenBuilder()), floating_(DialogHost::floatingOpener()) {
        QCoro::waitFor(ENV::initEnvironment());
        if (args.showGuide)
            SpUtil::remove(QStringLiteral("keyGuide"));
        else
            SpUtil::putBool(QStringLiteral("keyGuide"), false);
        ENV::isDesktopApp = false;
        app = std::make_unique<MyApp>();
        app->resize(390, 844);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs);
        QTest::qWaitFor([this] { return login() != nullptr; }, kelvo::test::kPatienceMs);
    }
    ~PhoneApp() {
        // a call still out (a page opened and closed at once) would answer the next test's app,
        // its service gone by then; the fixtures let their sandbox go after their app
        (void)QTest::qWaitFor([] { return DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs);
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        app.reset();
        QTest::qWait(0);
        ENV::isDesktopApp = desktop_;
        Routes::routesList = routes_;
        WidgetRoutes::setNamedOpener(named_);
        WidgetRoutes::setScreenBuilder(builder_);
        DialogHost::setFloatingOpener(floating_);
        CartGoods::showCartSheet = {};
    }

    QWidget *screen() const { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
    LoginPage *login() const { return qobject_cast<LoginPage *>(screen()); }
    HomeNavigator *home() const { return qobject_cast<HomeNavigator *>(screen()); }
    // The page on top (opened with `to` or by name), or none.
    template <class T>
    T *page() const {
        ModalRoute *top = ModalRoute::top();
        return top && !top->isClosed() ? qobject_cast<T *>(top->page()) : nullptr;
    }

    // Waits for the form, then types the account and, once the page asks for it, the password.
    HomeNavigator *signIn(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        LoginPage *p = login();
        if (!p || !QTest::qWaitFor([p] { return p->started() == 1; }, kelvo::test::kPatienceMs))
            return nullptr;
        clearEditor(p->accountEditor());
        typeInto(p->accountEditor(), account);
        if (!QTest::qWaitFor([p] { return p->buttonText() == QStringLiteral("登录"); }, kelvo::test::kPatienceMs))
            return nullptr;
        typeInto(p->passwordEditor(), password);
        drive::press(p->mainButton());
        QTest::qWaitFor([this] { return home() != nullptr; }, kelvo::test::kPatienceMs);
        // The set-password question of an account without one is left to the test.
        QTest::qWait(0);
        return home();
    }

    std::unique_ptr<MyApp> app;

private:
    bool desktop_;
    RouteTable routes_;
    WidgetRoutes::NamedOpener named_;
    WidgetRoutes::ScreenBuilder builder_;
    DialogHost::FloatingOpener floating_;
};

// Answers the newest yes/no question once it shows.
inline void answerConfirm(bool yes) {
    ConfirmDialog *d = nullptr;
    QTRY_VERIFY((d = ModalRoute::top() ? ModalRoute::top()->findChild<ConfirmDialog *>() : nullptr));
    QPointer<ModalRoute> route = ModalRoute::of(d);
    drive::press(yes ? d->confirmButton() : d->cancelButton());
    QTRY_VERIFY(!route || route->isClosed());
}

// Keys to whatever has the focus, one character at a time, as the user types.
inline void typeFocused(const QString &text) {
    for (QChar c : text) {
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(f, "nothing has the focus");
        drive::typeText(f, QString(c));
    }
}

// A horizontal drag across a view, as a finger swipes.
inline void swipe(QWidget *view, int dx) {
    const QPoint from = view->rect().center();
    const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step) {
        send(QEvent::MouseMove, from + QPoint(dx * step / 8, 0), Qt::LeftButton);
        QTest::qWait(5);
    }
    send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::NoButton);
}

// The texts shown inside `in` that their views cut: a text that wraps is given
// fewer lines than it takes at its width. A view that has not been laid out yet
// counts as cut; call it once the screen has settled.
inline QStringList cutTexts(QWidget *in) {
    QStringList out;
    for (SuperRichText *t : in->findChildren<SuperRichText *>()) {
        if (!t->isVisible() || t->shownText().isEmpty() || !t->hasHeightForWidth())
            continue;
        if (t->height() < t->heightForWidth(t->width()))
            out << QStringLiteral("%1 (%2×%3)").arg(t->shownText()).arg(t->width()).arg(t->height());
    }
    return out;
}

// The page of type T on top once it shows.
template <class T>
T *waitForPage(PhoneApp &app, int ms = kelvo::test::kPatienceMs) {
    T *found = nullptr;
    QTest::qWaitFor([&] { return (found = app.page<T>()) != nullptr && found->isVisible(); }, ms);
    return found;
}

} // namespace phonetest
