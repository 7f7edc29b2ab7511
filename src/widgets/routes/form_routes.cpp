/*
 * Carries out navigation: opening screens as tabs, as floating windows or as the sole page of the
 * navigator, and closing them again. Routes::inst picks the desktop or the page implementation.
 * The ways of opening a tab share one path: allowedModule checks the module and the user's right,
 * then openTab settles an older tab of the same text and adds the new one. These are coroutines
 * that may wait for an answer while the interface lives on, so hosts and pages are held by
 * QPointer and checked again after waiting.
 */
#include "widgets/routes/form_routes.h"

#include "util/firm.h"
#include "util/toast.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/page_routes.h"
#include "widgets/routes/preparing_page.h"
#include "util/env.h"

#include <QDebug>
#include <QPointer>
#include <QStackedWidget>
#include <memory>

namespace {
// Not owned; it turns null by itself when the navigator is destroyed.
QPointer<QStackedWidget> g_navigator;

bool holdsUnsavedInput(QWidget *page) {
    // When the page itself implements UnsavedInput, its answer is final and its children are not
    // asked.
    if (auto *u = dynamic_cast<UnsavedInput *>(page))
        return u->hasUnsavedInput();
    // The screen may stand inside a wrapper of the tab.
    for (auto *child : page->findChildren<QWidget *>())
        if (auto *u = dynamic_cast<UnsavedInput *>(child); u && u->hasUnsavedInput())
            return true;
    return false;
}

// Steps shared by every way of opening a tab once the module and the right are
// settled: replace the tab of the same text (asking first when its screen holds
// unsaved input), append the new one at the end and select it. False when
// nothing was opened.
QCoro::Task<bool> openTab(std::unique_ptr<QWidget> screen, QString text) {
    // Until the tab is added the screen belongs to the unique_ptr, so each early return below
    // deletes it.
    QPointer<FormTabHost> host = FormRoutes::formTabController();
    if (!host)
        co_return false;
    int old = host->indexOfText(text);
    if (old >= 0) {
        // A screen that guards its leaving (a bill with unsaved input) is asked first.
        QPointer<QWidget> oldPage = host->page(old);
        const bool leave = co_await FormTabHost::mayLeave(oldPage);
        if (!leave || !host)
            co_return false;
        // Tabs may have moved or closed during the wait, so the index is found again through the
        // page. A page that is gone gives -1: nothing is left to replace.
        old = oldPage ? host->indexOfPage(oldPage) : -1;
    }
    if (old >= 0 && holdsUnsavedInput(host->page(old))) {
        const QString question = QString::fromUtf8(FormRoutes::kDiscardInput);
        const bool discard = co_await showConfirmDialog(question);
        if (!discard || !host)
            co_return false;
        // The question was a second wait, so the old index may be stale once more.
        old = host->indexOfText(text);
    }
    if (old >= 0)
        host->removeTab(old);
    // Ownership passes to the host here. The old tab was removed first, so the index returned is
    // still right for selecting the new one.
    const int at = host->addTab(text, screen.release());
    host->setCurrentIndex(at);
    co_return true;
}

// The module that serves `name` and the user's right to it; false stops the call.
QCoro::Task<std::optional<ModuleData>> allowedModule(const QString &name, const RouteArgs &arguments) {
    ModuleData module = Firm::findModule(name, arguments);
    // A module without an id ends the call before the right is even asked for.
    if (!module.id)
        co_return std::nullopt;
    if (!co_await Firm::modulePower(name, arguments))
        co_return std::nullopt;
    co_return module;
}

// Turns unusable route arguments into a logged warning and a null result, which callers treat as
// nothing to open. Exceptions of other types pass through.
std::unique_ptr<QWidget> build(const QString &what, const std::function<QWidget *()> &builder) {
    try {
        return std::unique_ptr<QWidget>(builder());
    } catch (const RouteArgumentError &e) {
        qWarning().noquote() << what << e.what();
        return nullptr;
    }
}
} // namespace

// ---- Routes ----

void Routes::installFloatingOpener() {
    // Pages that open a floating window through the dialog kit come to the navigator in use.
    DialogHost::setFloatingOpener([](QWidget *page, FloatingWindowArgs a) {
        return Routes::inst().to(page, {.barrierDismissible = a.barrierDismissible, .width = a.width,
                                        .height = a.height, .maxWindow = a.maxWindow});
    });
}

Routes &Routes::inst() {
    // The comma expression runs the installer once, on the first call, and gives the static its
    // value.
    static const bool opener = (installFloatingOpener(), true);
    Q_UNUSED(opener);
    if (ENV::isDesktopApp)
        return FormRoutes::inst();
    return PageRoutes::inst();
}

void Routes::setNavigator(QStackedWidget *navigator) { g_navigator = navigator; }
QStackedWidget *Routes::navigator() { return g_navigator; }

// ---- FormRoutes ----

FormRoutes &FormRoutes::inst() {
    // Created on first use and not deleted, so the reference stays valid until the process ends.
    // The opener is installed here too, for callers that come directly and not through
    // Routes::inst.
    static FormRoutes *routes = [] {
        installFloatingOpener();
        return new FormRoutes();
    }();
    return *routes;
}

FormTabHost *FormRoutes::formTabController() { return FormTabHost::current(); }

QCoro::Task<> FormRoutes::toNamed(QString name, RouteArgs arguments) {
    // Routes are keyed with a leading slash, so the name "x" is looked up as "/x".
    const auto it = routesList.constFind(QLatin1Char('/') + name);
    if (it == routesList.constEnd()) {
        Toast::show(QString::fromUtf8(kNotFound));
        co_return;
    }
    // Copied out of the table, so the iterator is not needed after this line.
    const RouteBuilder builder = *it;
    auto screen = build(name, [&] { return builder(arguments); });
    if (!screen)
        co_return;
    // The screen is built before the right is checked; a refusal destroys it unseen when this
    // function returns.
    const auto module = co_await allowedModule(name, arguments);
    if (!module)
        co_return;
    const QString text = module->name.value_or(QString());
    co_await openTab(std::move(screen), text);
}

QCoro::Task<> FormRoutes::newTab(QWidget *screen, QString name, NewTabArgs args) {
    std::unique_ptr<QWidget> owned(screen);
    // The unique_ptr cannot notice that a parent has deleted the screen during the wait; the
    // QPointer can.
    QPointer<QWidget> guard(screen);
    const auto module = co_await allowedModule(name, args.arguments);
    if (!module || !guard) {
        // Giving up ownership avoids deleting the screen a second time. If it still lives and the
        // module was refused, the unique_ptr deletes it.
        if (!guard)
            (void)owned.release(); // already gone with its parent
        co_return;
    }
    // A title from the caller wins over the module's name. The text also decides which open tab
    // gets replaced.
    const QString text = args.title.value_or(module->name.value_or(QString()));
    co_await openTab(std::move(owned), text);
}

void FormRoutes::closeTab() {
    FormTabHost *host = formTabController();
    if (!host || host->currentIndex() < 0)
        return;
    host->removeTab(host->currentIndex());
}

void FormRoutes::closeTab(const QWidget *own) {
    FormTabHost *host = formTabController();
    if (!host)
        return;
    const int at = host->indexOfPage(own);
    // The first tab, at index 0, is not closed this way, nor is anything for a negative index.
    if (at >= 1)
        host->removeTab(at);
}

QCoro::Task<std::any> FormRoutes::to(QWidget *screen, ToArgs args) {
    FloatingWindowArgs window{.width = args.width, .height = args.height,
                              .barrierDismissible = args.barrierDismissible, .maxWindow = args.maxWindow};
    co_return co_await FloatingWindow::open(screen, std::move(window));
}

QCoro::Task<> FormRoutes::replace(QWidget *screen, bool) {
    Toast::show(QString::fromUtf8(kNotOnDesktop));
    // The screen was handed over by the caller, so it is deleted even though it is not shown.
    delete screen;
    co_return;
}

QCoro::Task<> FormRoutes::removeUntil(QWidget *screen) {
    QStackedWidget *nav = navigator();
    if (!nav) {
        delete screen;
        co_return;
    }
    // Every route below the new one goes: floating windows and dialogs first.
    for (ModalRoute *r : ModalRoute::stack())
        r->close();
    while (nav->count() > 0) {
        // Removing a page shifts the others down, so index 0 is taken until none is left.
        // removeWidget does not delete, and deleteLater lets a page whose own handler led here
        // finish its call.
        QWidget *w = nav->widget(0);
        nav->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    nav->addWidget(screen);
    nav->setCurrentWidget(screen);
    // Stands in for a route, as the screen sits directly in the navigator. The lambda shares
    // ownership of the state, so it lives until the screen is destroyed; that ends the wait below.
    auto gone = std::make_shared<RouteState>();
    QObject::connect(screen, &QObject::destroyed, gone.get(), [gone] {
        gone->done = true;
        Q_EMIT gone->finished();
    });
    co_await ModalRoute::result(gone);
}

void FormRoutes::back(std::any result) {
    // With no modal route open this does nothing: tabs are not closed by going back.
    if (ModalRoute *top = ModalRoute::top())
        top->close(std::move(result));
}

QCoro::Task<> FormRoutes::goBillForm(int typeId, GoBillArgs args) {
    QString name;
    // Types 1 to 12, 13 to 14 and 15 to 16 share a form each; any other number ends the call
    // without a message.
    if (typeId >= 1 && typeId <= 12)
        name = QStringLiteral("GoodsBillForm");
    else if (typeId == 13 || typeId == 14)
        name = QStringLiteral("MoneyBillForm");
    else if (typeId == 15 || typeId == 16)
        name = QStringLiteral("ExpenseBillForm");
    else
        co_return;
    // Checked before the loading notice, so a refusal leaves no notice behind.
    const RouteArgs routeArgs = nlohmann::ordered_json{{"typeId", typeId}};
    if (!co_await allowedModule(name, routeArgs))
        co_return;
    QString title;
    if (auto it = Firm::billConfigList.constFind(typeId); it != Firm::billConfigList.constEnd())
        title = it->typeName.value_or(QString());

    // tpId is passed on only for the money form, types 13 and 14. The list and the callback are
    // moved out of args, so they must be read from editorArgs from here on.
    const BillFormArgs editorArgs{.typeId = typeId,
                                  .billId = args.billId,
                                  .tpId = name == QLatin1String("MoneyBillForm") ? args.tpId : std::nullopt,
                                  .nextBillList = std::move(args.nextBillList),
                                  .onSavedBill = std::move(args.onSavedBill)};
    QPointer<LoadingDialog> notice = LoadingDialog::showToast(QString::fromUtf8(kLoadingBill));
    // value() gives an empty function for a name without a builder; the lambda below then makes a
    // PreparingPage showing the arguments it would have received.
    const BillFormBuilder builder = billFormBuilders.value(name);
    auto screen = build(name, [&]() -> QWidget * {
        if (builder)
            return builder(editorArgs);
        nlohmann::ordered_json read{{"typeId", typeId}};
        if (editorArgs.billId)
            read["billId"] = *editorArgs.billId;
        if (editorArgs.tpId)
            read["tpId"] = *editorArgs.tpId;
        return new PreparingPage(name, read);
    });
    // The editor ends the notice once its bill has loaded; a stand-in has nothing to load.
    const bool takesNotice = screen && !qobject_cast<PreparingPage *>(screen.get());
    bool opened = false;
    if (screen)
        opened = co_await openTab(std::move(screen), title);
    // The notice is removed here when no tab was opened, as after a failed build or a refused
    // replacement, or when the page is a PreparingPage. The QPointer covers a notice that has
    // already been deleted.
    if ((!opened || !takesNotice) && notice)
        delete notice.data();
}
