// The phone layout's mall dashboard over the garment shop, with online bills of today put in the books.
#include "pages/home/home_navigator.h"
#include "pages/list/phone_list_page.h"
#include "pages/mall/mall_desktop_page.h"
#include "phone/phone_bills_fixture.h"
#include "sandbox_mall.h"
#include "sandbox_partners.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/app_config.h"
#include "util/wechat_share.h"
#include "widgets/layout/page_view.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/vanto/module_icon.h"

#include <QLabel>
#include <QScrollArea>

namespace {

using Json = nlohmann::ordered_json;

QString dashDay(const QDate &d) { return d.toString(Qt::ISODate); }

// Fills the sandbox with bills, a goods date and customer applications, signs in and opens the
// dashboard tab, so each test starts from figures that can be added up by hand. The helpers read
// the page through widget names and entry keys. When sign-in fails the constructor returns early
// with page still null, so tests check page or loaded() before they read any text.
struct DashHost {
    TestSandbox sb;
    std::unique_ptr<phonetest::PhoneApp> app;
    // Points into the app's widget tree and is not owned here. It is null until the tab has been
    // opened and must not be used once app is reset.
    MallDesktopPage *page = nullptr;
    int goodsId = 0;

    // `prepare` changes the world before the sign-in; `delayMs` holds the first dashboard answer back.
    explicit DashHost(std::function<void(SandboxWorld &)> prepare = {}, int delayMs = 0) {
        forgetDevice();
        SandboxWorld &w = world();
        // The expected totals are exact, so the books must hold no bills but the ones put below.
        SandboxBills::of(sb.server()).forgetAll();
        const QDate today = w.today;
        // The same goods id goes into the bill rows and gets the recent create_time, so one item
        // feeds both the sales and the new-goods figures.
        goodsId = w.goods().all().front().value("id", 0);
        const Json row{{"goods_id", goodsId}, {"total", 120.0}};
        // Takes status, settle, total, tp_id, source, day and rows in that order. Among these
        // bills source 2 marks the mall's own and settle 2 a paid one.
        const auto put = [&](int status, int settle, double total, int tp, int source, const QDate &on, Json rows) {
            phonebills::putBill(sb, Json{{"status", status}, {"settle", settle}, {"final_total", total}, {"tp_id", tp},
                                         {"source", source}, {"date", dashDay(on).toStdString()}, {"rows", std::move(rows)}});
        };
        put(0, 0, 100.0, 2, 2, today, Json::array());                        // waiting for approval
        put(1, 2, 250.5, 3, 2, today, Json::array({row}));                    // paid, not sent
        put(2, 2, 80.0, 3, 2, today, Json::array());                          // paid and sent
        put(1, 0, 999.0, 4, 1, today, Json::array({row}));                    // not the mall's
        // Dated yesterday, to tell figures of today from those over a longer span. The triple
        // braces build an array of one object; with one pair less it would be an array of two
        // key-value arrays.
        put(1, 0, 30.0, 5, 2, today.addDays(-1), Json::array({{{"goods_id", goodsId}, {"total", 30.0}}}));
        (*w.goods().find(goodsId))["create_time"] = dashDay(today.addDays(-3)).toStdString() + " 10:00:00";
        Json &apps = w.partners().applications();
        // Two applications of today make the visitor count 2, and the one with reply 0 makes the
        // 申请加入 count 1. The third also has reply 0 but is two days old, so it must not be counted.
        apps.push_back({{"open_id", "o-today-1"}, {"create_time", dashDay(today).toStdString() + " 09:00:00"}, {"reply", 0}});
        apps.push_back({{"open_id", "o-today-2"}, {"create_time", dashDay(today).toStdString() + " 10:00:00"}, {"reply", 2}});
        apps.push_back({{"open_id", "o-old"}, {"create_time", dashDay(today.addDays(-2)).toStdString() + " 10:00:00"}, {"reply", 0}});
        if (prepare)
            prepare(w);
        app = std::make_unique<phonetest::PhoneApp>();
        if (!app->signIn())
            return;
        // The delay has to be armed before the tab is pressed, because opening the dashboard sends
        // the request.
        if (delayMs)
            sb.server().delayNext("GET", "mall/desktop/info", delayMs);
        // Drops the requests made during sign-in, so that loads() counts from the press of the
        // tab.
        sb.server().clearRequests();
        drive::press(app->home()->tabButton(2));
        page = app->home()->tabView()->findChild<MallDesktopPage *>();
    }
    // The app goes before the sandbox it talks to. Reverse member order gives the same result as
    // long as sb stays declared above app.
    ~DashHost() { app.reset(); }
    SandboxWorld &world() { return SandboxWorld::of(sb.server()); }
    // Counts dashboard requests since the log was last cleared. Tests note the value before an
    // action and compare afterwards, so a missing reload and a doubled one both fail.
    int loads() { return int(requestsTo(sb, QStringLiteral("mall/desktop/info")).size()); }
    // A null page makes this return false after the full wait instead of crashing. Pending events
    // are processed once more only when the wait succeeded, and the comma expression keeps that
    // step from changing the result.
    bool loaded() {
        return QTest::qWaitFor([this] { return page && page->data() && !page->loading(); }, kelvo::test::kPatienceMs) && (QCoreApplication::processEvents(), true);
    }
    QString text(const char *name) {
        auto *t = page->findChild<SuperRichText *>(QLatin1String(name));
        return t ? t->text() : QString();
    }
    // Joins the rich texts under the entry in findChildren order, so label and count come back as
    // one string such as "访客\n2人". An unknown entry gives an empty string.
    QString buttonText(const QString &name) {
        auto *w = page->entry(name);
        QString t;
        for (auto *s : w ? w->findChildren<SuperRichText *>() : QList<SuperRichText *>())
            t += s->text();
        return t;
    }
    // An order button without a badge and a missing button both give an empty string, which
    // compares equal to QString().
    QString badge(const QString &order) {
        auto *w = page->entry(QStringLiteral("order:") + order);
        auto *b = w ? w->findChild<QLabel *>(QStringLiteral("badge")) : nullptr;
        return b ? b->text() : QString();
    }
};

} // namespace

class TestMallDesktopPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and data row, when its DashHost is already gone. It puts back
    // static state that outlives the host: gallery() changes the theme and sharesTheMall() records
    // a share.
    void cleanup() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        WeChatShare::clearShared();
        Firm::mallConfig.reset(); // each test signs in afresh
    }

    // Every figure is the books' online bills of today; a badge from 1 on.
    void figures() {
        DashHost h;
        QVERIFY(h.page);
        QVERIFY(h.loaded());
        QCOMPARE(h.loads(), 1);
        // Three bills are of today with source 2, and 100 + 250.5 + 80 = 430.5. The 999 bill has
        // source 1 and the 30 one is from yesterday, so neither is added.
        QCOMPARE(h.text("sumCount"), QStringLiteral("合计 3 笔"));
        QCOMPARE(h.text("sumTotal"), QStringLiteral("金额 430.5 元"));
        QCOMPARE(h.text("sumPay"), QStringLiteral("付款 2 笔"));
        QCOMPARE(h.badge("审核下单"), QStringLiteral("1"));
        // The two bills with status 1 and settle 0 are the 999 and the 30 one, both outside
        // today's mall bills, so the count is 0 and no badge appears.
        QCOMPARE(h.badge("待付款"), QString());
        QCOMPARE(h.badge("待发货"), QStringLiteral("1"));
        QCOMPARE(h.badge("全部"), QString());
        QCOMPARE(h.buttonText("customer:访客"), QStringLiteral("访客\n2人"));
        QCOMPARE(h.buttonText("customer:申请加入"), QStringLiteral("申请加入\n1人")); // the garment mall needs approval
        // Both paid bills carry tp_id 3, so they count as one customer.
        QCOMPARE(h.buttonText("customer:成交"), QStringLiteral("成交\n1人"));
        QCOMPARE(h.text("goodsCount"), QStringLiteral("近30日上新 1 款"));
        // Both counted rows name the same goods, hence one item: 120 from today's paid bill plus
        // 30 from yesterday's. Adding the source 1 bill's row as well would give 270.
        QCOMPARE(h.text("goodsSales"), QStringLiteral("成交 1 款, 金额 150 元"));
    }

    // Before the first answer the orders read 0 and the customer counts are empty; open malls say "注册".
    void beforeTheAnswer() {
        DashHost h([](SandboxWorld &w) { w.mall().config["new_cust_in"] = 0; }, 600);
        QVERIFY(h.page);
        // Catches the page inside the 600 ms delay. The texts up to the loaded() call have to be
        // read before the answer lands.
        QVERIFY(QTest::qWaitFor([&h] { return h.page->loading(); }, kelvo::test::kPatienceMs));
        QCOMPARE(h.text("sumCount"), QStringLiteral("合计 0 笔"));
        QCOMPARE(h.text("sumTotal"), QStringLiteral("金额 0 元"));
        QCOMPARE(h.buttonText("customer:访客"), QStringLiteral("访客\n人"));
        QCOMPARE(h.buttonText("customer:注册"), QStringLiteral("注册\n人"));
        QVERIFY(h.loaded());
        QCOMPARE(h.buttonText("customer:注册"), QStringLiteral("注册\n1人"));
    }

    // The order buttons open the mall's bill list with their state; back from it the figures load again.
    void orderLists_data() {
        // The arguments column is the exact compact JSON text the opened page should hold, so key
        // order counts, as with source before deal.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("arguments");
        QTest::newRow("审核下单") << "order:审核下单" << R"({"state":0})";
        QTest::newRow("待付款") << "order:待付款" << R"({"state":3})";
        QTest::newRow("待发货") << "order:待发货" << R"({"state":1})";
        QTest::newRow("全部") << "order:全部" << "{}";
        QTest::newRow("访客") << "customer:访客" << "";
        QTest::newRow("成交") << "customer:成交" << R"({"source":1,"deal":true})";
        QTest::newRow("新品") << "goods:lines" << "{}";
        QTest::newRow("上架") << "goods:shelves" << R"({"goShelves":true})";
    }
    void orderLists() {
        QFETCH(QString, button);
        QFETCH(QString, arguments);
        DashHost h;
        QVERIFY(h.loaded());
        drive::press(h.page->entry(button));
        if (arguments.isEmpty()) { // the real applications page
            // Any route on top is enough for this row, which ends without the argument and reload
            // checks below.
            QVERIFY(QTest::qWaitFor([&h] { return phonebills::topRoute() != nullptr; }, kelvo::test::kPatienceMs));
            return;
        }
        const QString expected = button.startsWith("order") ? "MallBillListPage"
                                 : button.startsWith("goods") ? "MallGoodsListPage"
                                                              : "CustomerListPage";
        // The order list is a stand-in holding its arguments; the goods and customers open the shared list.
        if (button.startsWith("order")) {
            PreparingPage *opened = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (opened = h.app->page<PreparingPage>()) != nullptr; }, kelvo::test::kPatienceMs));
            QCOMPARE(QString::fromStdString(opened->arguments().dump()), arguments);
            QCOMPARE(opened->screenName(), expected);
        } else {
            PhoneListPage *opened = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (opened = h.app->page<PhoneListPage>()) != nullptr; }, kelvo::test::kPatienceMs));
            // A list may be opened with no arguments at all. That is read as an empty object,
            // which dumps as {} and so matches the 新品 row.
            const RouteArgs &got = opened->args();
            QCOMPARE(QString::fromStdString((got && got->is_object() ? *got : nlohmann::ordered_json::object()).dump()),
                     arguments);
            QCOMPARE(opened->listName(), expected);
        }
        // Noted before the close, since coming back is what may start a reload.
        const int before = h.loads();
        phonebills::topRoute()->close();
        QVERIFY(QTest::qWaitFor([] { return phonebills::topRoute() == nullptr; }, kelvo::test::kPatienceMs));
        if (button.startsWith("order")) {
            QVERIFY(QTest::qWaitFor([&] { return h.loads() == before + 1 && !h.page->loading(); }, kelvo::test::kPatienceMs));
        } else {
            // Returning from the goods and customer lists must not reload. An absent request
            // cannot be waited for, so 100 ms are left for a stray one to show up.
            QTest::qWait(100);
            QCOMPARE(h.loads(), before);
        }
    }

    // Without module 714 its row stays empty; a pull loads the figures again.
    void modulesAndPull() {
        DashHost h;
        QVERIFY(h.loaded());
        QWidget *marketing = h.page->findChild<QWidget *>(QStringLiteral("modules:营销活动"));
        QVERIFY(marketing);
        auto *icon = qobject_cast<ModuleIcon *>(marketing->findChild<QWidget *>(QStringLiteral("module:1:0")));
        QVERIFY(icon);
        // Holds whether or not the sandbox grants 714: the icon has a button exactly when the
        // module is in the list.
        QCOMPARE(icon->button() != nullptr, Firm::moduleList.contains(714));
        ModuleMap rest;
        for (const auto &[id, m] : Firm::moduleList)
            if (id != 714)
                rest.insert(id, m);
        Firm::moduleList = rest;
        const int before = h.loads();
        QWidget *viewport = h.page->scrollView()->viewport();
        // Drags 100 pixels down, from y 10 to y 110, which the page takes as a pull and answers
        // with one more request.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 10));
        QTest::mouseMove(viewport, QPoint(200, 110));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 110));
        QVERIFY(QTest::qWaitFor([&] { return h.loads() == before + 1 && !h.page->loading(); }, kelvo::test::kPatienceMs));
        QTest::qWait(50);
        // Row and icon are looked up again, so the check does not depend on the page keeping its
        // old widgets across the reload.
        marketing = h.page->findChild<QWidget *>(QStringLiteral("modules:营销活动"));
        icon = qobject_cast<ModuleIcon *>(marketing->findChild<QWidget *>(QStringLiteral("module:1:0")));
        QVERIFY(icon && !icon->button());
        // Casting a null pointer gives null, so a slot passes when it has no widget or one that is
        // not a ModuleIcon. Slot 0 differs: its icon stays but has no button.
        for (int c = 1; c < 4; ++c)
            QVERIFY(!qobject_cast<ModuleIcon *>(marketing->findChild<QWidget *>(QStringLiteral("module:1:%1").arg(c))));
    }

    // The shared card: the shop's page crediting the signed-in user, the firm's name, our thumbnail.
    void sharesTheMall() {
        DashHost h;
        QVERIFY(h.loaded());
        // Set after the page has loaded, so the card matches only if sharing reads the config at
        // the time of the press.
        AppConfig::current().wxMiniProgram = QStringLiteral("gh_kelvo_mall");
        AppConfig::current().wxFallbackPage = QStringLiteral("https://kelvo.example/mall");
        WeChatShare::clearShared();
        drive::press(h.page->shareButton());
        QCOMPARE(WeChatShare::shared().size(), 1);
        const WxMiniProgramCard &card = WeChatShare::shared().first();
        // With firm 7 and owner 3 the path would be pages/home/index?firmId=7&ownerId=3. Both ids
        // are dereferenced, so they must have been set by the sign-in.
        QCOMPARE(card.path, QStringLiteral("pages/home/index?firmId=%1&ownerId=%2")
                                .arg(*Firm::data.firmId)
                                .arg(*Firm::data.ownerId));
        QCOMPARE(card.title, Firm::data.firmName + QStringLiteral("在线商城"));
        QCOMPARE(card.description, QStringLiteral("点击查看详情"));
        QCOMPARE(card.userName, QStringLiteral("gh_kelvo_mall"));
        QCOMPARE(card.webpageUrl, QStringLiteral("https://kelvo.example/mall"));
        QVERIFY(!card.thumbnail.isEmpty());
        QVERIFY(card.type == WxMiniProgramCard::Type::release);
        QVERIFY(!card.withShareTicket);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // The theme is chosen before the host exists, so the page is built in the look it is
        // pictured in.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        DashHost h;
        QVERIFY(h.loaded());
        custscreen::shot(h.page, QStringLiteral("mall-dashboard-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallDesktopPage);
#include "tst_mall_desktop_page.moc"
