/*
 * Drives the owner, shop and warehouse models and the quick-add page against a sandbox service.
 * Each test builds its own Host, waits for a model call to finish, then compares the result with
 * the sandbox's stored world and with the request bodies or queries it logged. Bodies are compared
 * as whole strings, so key order and nulls count too. Replies queued with answerNext stand in for
 * the service's own answer where a test needs a bare success or a refusal. Firm::defaultOwner is
 * shared state, so the tests that depend on it set it first.
 */
#include "staff/staff_fixture.h"

#include "model/owner_model.h"
#include "model/shop_model.h"
#include "model/warehouse_model.h"
#include "pages/base/owner/owner_page.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "util/firm.h"

using stafftest::bodies;
using stafftest::Host;
using stafftest::Json;
using stafftest::waitFor;
using stafftest::world;

// The private slots are what Qt Test runs as test functions. Because the Q_OBJECT class is defined
// in a .cpp, the file has to include its own .moc at the end.
class TestStaffModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownerCalls() {
        Host h;
        // The expected size and first name are read from the sandbox's world, not written out
        // here, so changing the seeded staff does not break these checks.
        const QList<OwnerData> staff = QCoro::waitFor(OwnerModel::loadList());
        QCOMPARE(staff.size(), qsizetype(world(h.sb).owners.size()));
        QCOMPARE(staff.first().name.value_or(QString()), QString::fromStdString(world(h.sb).owners[0].at("name")));

        const QList<UserData> users = QCoro::waitFor(OwnerModel::loadUserList());
        int withUser = 0;
        // A missing user_id is read as 0 and not counted, so the user list must hold just the
        // staff linked to a user account.
        for (const auto &o : world(h.sb).owners)
            withUser += o.value("user_id", 0) != 0;
        QCOMPARE(users.size(), qsizetype(withUser));

        // Quick add: the default salesman's shop, the status as a number.
        Firm::defaultOwner = OwnerData();
        // The shop set here shows up twice below: as "shop_id":2 in the body sent and as the shop
        // name of the saved record.
        Firm::defaultOwner->shopId = 2;
        QVERIFY(!QCoro::waitFor(OwnerModel::saveOwnerInfo(QString())));
        QVERIFY(h.toasted("业务员名称不能为空!"));
        // The toast alone would not show where the empty name was stopped; an empty log proves it
        // was before any request.
        QVERIFY(bodies(h.sb, "POST", "base/owner/list").isEmpty());
        // A single space counts as a name and is sent untrimmed. The status goes in as false and
        // must come out as 0, in the body and in the returned record.
        const auto made = QCoro::waitFor(OwnerModel::saveOwnerInfo(" ", {.status = false}));
        QVERIFY(made && made->id);
        QCOMPARE(custtest::js(bodies(h.sb, "POST", "base/owner/list").last()),
                 QString(R"({"id":null,"name":" ","tel":"","shop_id":2,"status":0})"));
        QCOMPARE(made->status.value_or(-1), 0);
        QCOMPARE(made->shopName.value_or(QString()), QStringLiteral("中山路店"));

        // Every one of the 18 keys travels, nulls included, in order.
        QVERIFY(QCoro::waitFor(OwnerModel::saveUserInfo({.shopId = 1, .name = "新员工"})));
        // The quick add above posted to the same path, so only the last body belongs to this save.
        const Json sent = bodies(h.sb, "POST", "base/owner/list").last();
        QCOMPARE(custtest::js(sent),
                 QString(R"({"id":null,"shop_id":1,"name":"新员工","code":"","tel":"","admin":false,"login":false,)"
                         R"("view_cost_price":true,"modify_sale_price":true,"modify_bill":true,"view_other_bill":true,)"
                         R"("module_list":"","block_list":"","attr_list":"","tp_label_list":"","whse_list":"",)"
                         R"("shop_list":"","user_id":null})"));
        // A login account another staff member has is refused.
        QVERIFY(!QCoro::waitFor(OwnerModel::saveUserInfo({.shopId = 1, .name = "重名", .code = "13800138001", .login = true})));

        // The administrator and staff named by bills stay.
        QVERIFY(!QCoro::waitFor(OwnerModel::deleteData(1)));
        QVERIFY(!QCoro::waitFor(OwnerModel::deleteData(2)));
        // Counted after the two refused deletions, so the difference of one comes only from
        // removing the quick-added record.
        const int before = int(world(h.sb).owners.size());
        QVERIFY(QCoro::waitFor(OwnerModel::deleteData(*made->id)));
        QCOMPARE(int(world(h.sb).owners.size()), before - 1);
    }

    // First without a period, then with one: absent times must leave their keys out of the query
    // altogether, not send them empty.
    void performance() {
        Host h;
        auto rows = QCoro::waitFor(OwnerModel::performanceList(std::nullopt, std::nullopt, "sale_total"));
        const auto sent = custtest::sent(h.sb, "GET", "report/performance/list");
        QCOMPARE(custtest::queryOf(sent.last()), (custtest::Query{{"desc", "sale_total"}}));
        QCOMPARE(rows.size(), qsizetype(world(h.sb).owners.size()));
        // Starts at 1 because each row is compared with the one before it. Equal totals are
        // allowed, so staff without sales may follow one another.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].saleTotal.get() >= rows[i].saleTotal.get());
        // The end is the last second of the day, so all but the final fraction of January 31 is
        // covered. The times are sent with milliseconds, hence ".000" in the expected query.
        const QDateTime from(QDate(2026, 1, 1), QTime(0, 0)), to(QDate(2026, 1, 31), QTime(23, 59, 59));
        rows = QCoro::waitFor(OwnerModel::performanceList(from, to, "profit"));
        QCOMPARE(custtest::queryOf(custtest::sent(h.sb, "GET", "report/performance/list").last()),
                 (custtest::Query{{"start_time", "2026-01-01 00:00:00.000"},
                                  {"end_time", "2026-01-31 23:59:59.000"},
                                  {"desc", "profit"}}));
    }

    // The two deletions differ in shape: a shop goes as a single id, a warehouse as a list under
    // id_list, even when there is only one.
    void shopAndWarehouseCalls() {
        Host h;
        QVERIFY(!QCoro::waitFor(ShopModel::saveInfo(QString())));
        QVERIFY(h.toasted("名称不能为空!"));
        const auto shop = QCoro::waitFor(ShopModel::saveInfo("东站店"));
        QVERIFY(shop && shop->id);
        QCOMPARE(custtest::js(bodies(h.sb, "POST", "base/shop/list").last()), QString(R"({"id":null,"name":"东站店"})"));
        QVERIFY(QCoro::waitFor(ShopModel::deleteData(*shop->id)));
        QCOMPARE(custtest::js(bodies(h.sb, "DELETE", "base/shop/list").last()), QString(R"({"id":%1})").arg(*shop->id));
        QVERIFY(!QCoro::waitFor(ShopModel::deleteData(1))); // the system's shop

        QVERIFY(!QCoro::waitFor(WarehouseModel::saveWhseInfo(std::nullopt, QString(), true, QString())));
        QVERIFY(h.toasted("仓库名称不能为空!"));
        // As with staff, only a truly empty name is refused: two spaces pass and are sent as
        // typed. The false argument becomes "status":0.
        const auto whse = QCoro::waitFor(WarehouseModel::saveWhseInfo(std::nullopt, "  ", false, "0571"));
        QVERIFY(whse && whse->id);
        QCOMPARE(custtest::js(bodies(h.sb, "POST", "base/warehouse/list").last()),
                 QString(R"({"id":null,"name":"  ","tel":"0571","status":0})"));
        QVERIFY(QCoro::waitFor(WarehouseModel::deleteData(*whse->id)));
        QCOMPARE(custtest::js(bodies(h.sb, "DELETE", "base/warehouse/list").last()),
                 QString(R"({"id_list":[%1]})").arg(*whse->id));
        QVERIFY(!QCoro::waitFor(WarehouseModel::deleteData(1))); // the default warehouse
        QVERIFY(!QCoro::waitFor(WarehouseModel::deleteData(2))); // holds stock
    }

    // A service that accepts a save without sending the record back saved it all the same.
    void savedWithoutRecord() {
        Host h;
        // The queued reply reports success with an empty data list, so the id and name checked
        // below can only come from the arguments of the call.
        h.sb.server().answerNext("POST", "base/shop/list", SandboxReply::json(Json::parse(R"({"retCode":0,"msg":"","data":[]})")));
        const auto shop = QCoro::waitFor(ShopModel::saveInfo("新店", {.id = 2}));
        QVERIFY(shop);
        QCOMPARE(shop->id, std::optional<int>(2));
        QCOMPARE(shop->name.value_or(QString()), QStringLiteral("新店"));
        // Here the data key is missing altogether, not just empty; the model must treat both forms
        // as saved.
        h.sb.server().answerNext("POST", "base/warehouse/list", SandboxReply::json(Json::parse(R"({"retCode":0,"msg":""})")));
        const auto whse = QCoro::waitFor(WarehouseModel::saveWhseInfo(3, "次品仓", false, ""));
        QVERIFY(whse);
        QCOMPARE(whse->status, std::optional<int>(0));
        // A refusal is its message as an ordinary toast.
        h.sb.server().answerNext("POST", "base/warehouse/list", SandboxReply::json(Json::parse(R"({"retCode":-1,"msg":"仓库已停用"})")));
        // The same arguments as the successful save before, so the reply's retCode of -1 alone
        // makes the difference.
        QVERIFY(!QCoro::waitFor(WarehouseModel::saveWhseInfo(3, "次品仓", false, "")));
        QVERIFY(waitFor([&] { return h.toasted("仓库已停用"); }));
    }

    void quickAddPage() {
        Host h;
        // ownerCalls sets shop 2 in the same shared state; setting it anew keeps the expected
        // "shop_id":1 independent of the order of the tests.
        Firm::defaultOwner = OwnerData();
        Firm::defaultOwner->shopId = 1;
        // The call is held, not awaited, because it finishes only when the page closes; awaiting
        // it here would block before anything could be typed.
        auto opening = OwnerPage::open();
        auto *page = stafftest::topPage<OwnerPage>();
        QVERIFY(page);
        QVERIFY(waitFor([&] { return page->nameInput() && page->nameInput()->hasFocus(); }));
        stafftest::pressCheck(page);
        QVERIFY(waitFor([&] { return h.toasted("业务员名称不能为空!"); }));
        // Comparing the pointer shows that the same page is still open, not a new one put in its
        // place.
        QVERIFY(stafftest::topPage<OwnerPage>() == page);
        drive::typeText(page->nameInput(), "小周");
        stafftest::typeInto(stafftest::input(page, "联系电话"), "13911112222");
        drive::press(page->statusBar()->switchView());
        QVERIFY(!page->status());
        QVERIFY(drive::shows(page->statusBar(), "停用"));
        // A failed request keeps the page with what was typed.
        h.sb.server().answerNext("POST", "base/owner/list", SandboxReply::json(Json::parse(R"({"retCode":-1,"msg":"服务忙"})")));
        stafftest::pressCheck(page);
        // A count of exactly one also proves that the earlier check with an empty name sent
        // nothing.
        QVERIFY(waitFor([&] { return bodies(h.sb, "POST", "base/owner/list").size() == 1; }));
        // Leaves time for the refusal to be handled. Without the pause, isReady could be false
        // merely because the reply had not arrived yet.
        QTest::qWait(100);
        QVERIFY(!opening.isReady());
        QCOMPARE(page->nameCtrl()->text(), QStringLiteral("小周"));
        // The queued refusal has been used up, so this second press gets the sandbox's normal
        // answer and the page can close.
        stafftest::pressCheck(page);
        const std::optional<OwnerData> made = QCoro::waitFor(std::move(opening));
        QVERIFY(made);
        QCOMPARE(made->name.value_or(QString()), QStringLiteral("小周"));
        QCOMPARE(made->status.value_or(-1), 0);
        QCOMPARE(custtest::js(bodies(h.sb, "POST", "base/owner/list").last()),
                 QString(R"({"id":null,"name":"小周","tel":"13911112222","shop_id":1,"status":0})"));
    }
};

KELVO_TEST_CLASS(TestStaffModels);
#include "tst_staff_models.moc"
