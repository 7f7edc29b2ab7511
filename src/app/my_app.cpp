#include "app/my_app.h"

#include "forms/form_routes_list.h"
#include "forms/page_routes_list.h"
#include "forms/login/login_form.h"
#include "network/dio_utils.h"
#include "pages/bill/cart/cart_sheet_page.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "util/toast.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/keyboard_dismiss_tap.h"
#include "widgets/media/widget_ui_presenter.h"
#include "widgets/restart_widget.h"
#include "widgets/routes/form_routes.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/shell/toast_host.h"
#include "widgets/shell/widget_routes.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QPointer<AppShell> g_shell;

RouteArgs routeArgs(const WidgetRoutes::Json &arguments) {
    return arguments.is_null() ? RouteArgs() : RouteArgs(arguments);
}

std::optional<int> intArg(const WidgetRoutes::Json &arguments, const char *key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_number_integer())
        return std::nullopt;
    return arguments[key].get<int>();
}

// Kit widgets open screens by name through the navigator in use. A bill asked
// for by the phone layout's name opens in its bill form on the desktop.
void connectWidgetRoutes() {
    WidgetRoutes::setNamedOpener([](const QString &name, const WidgetRoutes::Json &arguments) {
        if (ENV::isDesktopApp && name == QLatin1String("BillInfoPage")) {
            // The bill form puts up its own loading notice.
            Toast::cancelToast();
            auto opening = FormRoutes::goBillForm(intArg(arguments, "typeId").value_or(0),
                                                  {.billId = intArg(arguments, "billId")});
            Q_UNUSED(opening);
            return;
        }
        auto opening = Routes::inst().toNamed(name, routeArgs(arguments));
        Q_UNUSED(opening);
    });
    WidgetRoutes::setScreenBuilder([](const QString &name, const WidgetRoutes::Json &arguments) -> QWidget * {
        const auto it = Routes::routesList.constFind(QLatin1Char('/') + name);
        if (it == Routes::routesList.constEnd())
            return nullptr;
        try {
            return (*it)(routeArgs(arguments));
        } catch (const RouteArgumentError &) {
            return nullptr;
        }
    });
}
} // namespace

AppShell::AppShell(QWidget *parent) : QWidget(parent) {
    ENV::fontScaleFactor = SpUtil::getDouble(QStringLiteral("fontScaleFactor"), 1);
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * ENV::fontScaleFactor);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new QStackedWidget(this);
    navigator_->addWidget(LoginForm::screen(navigator_));
    layout->addWidget(navigator_);
    Routes::setNavigator(navigator_);
    g_shell = this;
}

AppShell *AppShell::current() { return g_shell; }

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    // The stored look before the first screen is built: screens take colours as they are made.
    ENV::resetDarkValue();
    // The desktop screens draw their own caption in their 45-high title strip;
    // the phone layout keeps the window manager's frame.
    if (ENV::isDesktopApp)
        setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    restart_ = new RestartWidget([] { return new KeyboardDismissTap(new AppShell()); }, this);
    layout->addWidget(restart_);
    toastHost_ = new ToastHost(this);
    // Dialogs open over the root view, above every tab and floating window.
    DialogHost::setWindow(this);
    if (ENV::isDesktopApp)
        FormRouteList::install();
    else {
        PageRouteList::install();
        // A goods line's selectSku opens its cart sheet only in the phone layout.
        CartSheetPage::install();
    }
    (void)Routes::inst();
    connectWidgetRoutes();
    ThemeProvider::inst().apply();
    // A failed token refresh ends the session: back to the login form, then the
    // message over it (the return closes every window and dialog below).
    DioUtils::setSessionEndedHandler([](const QString &message) {
        LoginForm::enter();
        auto tips = showTipsDialog({.content = message});
        Q_UNUSED(tips);
    });
    // Pickers, save dialogs, questions, tips and the update offer that core code asks for.
    WidgetUiPresenter::install();
}

AppShell *MyApp::shell() const {
    auto *tap = qobject_cast<KeyboardDismissTap *>(restart_->child());
    return tap ? qobject_cast<AppShell *>(tap->child()) : nullptr;
}
