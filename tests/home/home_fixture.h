/*
 * Brings a test to a signed-in state in one of two ways and gives it sales to measure. signInFirm
 * stores tokens and a firm record directly, with no window, while SignedInApp starts the whole
 * program and types into its login card. Once signed in, postSale sends a bill through the client
 * and todayTotal adds up what the server's store holds. Sign-in state lives in globals such as
 * SpUtil and Firm::data, so it outlasts the call that set it.
 */
#pragma once

#include "app/my_app.h"
#include "clock/clock.h"
#include "forms/home/main_form.h"
#include "forms/login/login_form.h"
#include "login/form_helpers.h"
#include "login/login_fixture.h"
#include "network/dio_utils.h"
#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_stock.h"
#include "sandbox_world.h"
#include "support/test_sandbox.h"
#include "util/firm.h"
#include "widgets/routes/routes.h"

#include <QDate>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace hometest {

using Json = nlohmann::ordered_json;

// What the store holds of today's posted bills of one type (final totals).
inline double todayTotal(SandboxServer &server, int typeId) {
    double sum = 0;
    const QString today = Clock::today().toString(Qt::ISODate);
    // Missing fields fall back to zero or an empty text, so an incomplete bill is skipped or adds
    // nothing instead of throwing. The first ten characters of the date are its ISO day, which
    // drops any time after it.
    for (const Json &b : SandboxBills::of(server).stored())
        if (b.value("type_id", 0) == typeId && b.value("status", 0) >= 1
            && QString::fromStdString(b.value("date", std::string())).left(10) == today)
            sum += b.value("final_total", 0.0);
    return sum;
}

// A posted sale of one piece of a goods of the store, sent by the signed-in client.
inline bool postSale(SandboxServer &server, double total) {
    SandboxWorld &w = SandboxWorld::of(server);
    // Takes the last goods in the list, which must not be empty. Goods without sizes or colours
    // send id 0 for them.
    const Json &g = w.goods().all().back();
    const int spec = g.at("default_spec_id").get<int>();
    const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
    const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
    // Type 4, status 1 and today's date are what todayTotal(server, 4) looks for. With one piece
    // at unit rate 1, price, line total and bill total are all the same number.
    Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
              {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total},
              {"cash_money", total}, {"total", total}, {"qty", 1.0},
              {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", total},
                                      {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                  {"color_id", colour}, {"qty", 1.0},
                                                                  {"price", total}, {"unit_rate", 1.0}}})}}})}};
    // The server argument only supplied the goods; the request itself goes out through the shared
    // client, which must already be signed in.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
}

// A signed-in administrator of the garment shop with the firm loaded, without the login screen.
inline bool signInFirm(TestSandbox &sb) {
    ENV::isDesktopApp = true;
    QCoro::waitFor(SpUtil::getInstance());
    // The sandbox issues the pair itself, so the client holds tokens that this server knows.
    const auto pair = sb.server().tokens().issue(demo::admin);
    SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
    SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
    const Json record{{"code", demo::admin.toStdString()}, {"firm_id", 10001}, {"shop_id", 1}, {"shop_name", "总店"},
                      {"trade_id", 1}, {"trade_name", "服装鞋帽"}, {"admin", true}, {"login", true}};
    // Set before initConfigData, which then loads the rest for this firm and decides the result.
    Firm::data = FirmData::fromJson(record);
    return QCoro::waitFor(Firm::initConfigData());
}

// The program as started, signed in on its login card.
class SignedInApp {
public:
    // Ends at the login card, not signed in; signIn does the rest. A timeout here is not reported,
    // which is why signIn checks for the card again.
    explicit SignedInApp(QSize size = QSize(1280, 800)) {
        forgetDevice();
        app = std::make_unique<MyApp>();
        app->resize(size);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs);
        QTest::qWaitFor([this] { return login() != nullptr; }, kelvo::test::kPatienceMs);
    }
    ~SignedInApp() {
        app.reset();
        // Runs one round of events so that deletions left pending by the closed program finish
        // before the next one starts.
        QTest::qWait(0);
    }
    // Null while there is no navigator; the casts below pass that on, so login and main are then
    // null too.
    QWidget *screen() const { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
    LoginForm *login() const { return qobject_cast<LoginForm *>(screen()); }
    MainForm *main() const { return qobject_cast<MainForm *>(screen()); }

    MainForm *signIn(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        LoginForm *form = login();
        if (!form)
            return nullptr;
        clearEditor(form->accountEditor());
        typeInto(form->accountEditor(), account);
        // The typed account has to switch the card to password login before the password is
        // entered.
        QTest::qWaitFor([&] { return form->mode() == LoginForm::passwordLogin; }, kelvo::test::kPatienceMs);
        typeInto(form->passwordEditor(), password);
        QTest::keyClick(form->passwordEditor()->field(), Qt::Key_Return);
        // A dialog also ends the wait, so a login that raises a question returns null promptly and
        // leaves the dialog open for the caller to answer.
        QTest::qWaitFor([&] { return main() != nullptr || ModalRoute::top() != nullptr; }, kelvo::test::kPatienceMs);
        if (auto *m = main()) {
            m->ensureBuilt();
            QTest::qWait(0);
        }
        return main();
    }

    std::unique_ptr<MyApp> app;
};

} // namespace hometest
