/*
 * Drives the staff list and the staff member's page as a user would, and judges a save by the
 * request body the sandbox received and by what the screens then show. Every test builds its own
 * FirmHost, which signs in and loads the firm's rights and modules. A page is opened from the list
 * form or through openPage(), then its fields, tiles and sheets are changed and save is pressed.
 * Opening starts a coroutine that ends only when the page closes, so a test must answer the
 * questions on screen, or close the page, before it waits for that task.
 */
#include "staff/staff_fixture.h"

#include "forms/base/owner/owner_list_form.h"
#include "pages/base/owner/owner_info_page.h"
#include "pages/base/owner/owner_module_page.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"

#include <QScrollArea>
#include <QScrollBar>

using stafftest::bodies;
using stafftest::FirmHost;
using stafftest::Json;
using stafftest::waitFor;
using stafftest::world;

namespace {

// Bodies come in the order they were sent, so last() is the newest save and an empty list means
// nothing went out. last() needs at least one entry, so wait for the save before calling it.
QList<Json> saves(FirmHost &h) { return bodies(h.sb, "POST", "base/owner/list"); }

// Waiting for the task here would block until the page closed, so it is handed to the caller, who
// finishes it with saved() or after closeOwn(). No record opens a blank page for a new member.
// Null comes back when no page appeared; a page that did not finish loading in time is still
// returned.
OwnerInfoPage *openPage(std::optional<OwnerData> record, QCoro::Task<bool> *opening) {
    *opening = OwnerInfoPage::open(std::move(record));
    auto *page = stafftest::topPage<OwnerInfoPage>();
    if (page)
        waitFor([&] { return page->loaded(); });
    return page;
}

OwnerData ownerRecord(FirmHost &h, int id) { return OwnerData::fromJson(SandboxWorld::findIn(world(h.sb).owners, id)); }

// Presses a check tile's box ("登录本软件", "管理员", a right).
void tick(OwnerInfoPage *page, const QString &tile) {
    QWidget *t = page->view(tile);
    // On a missing tile this returns from the helper before the press; the test that called it
    // runs on, with the failure recorded.
    QVERIFY2(t, qPrintable(tile));
    drive::press(t->findChild<RoundCheckBox *>());
}

void pressTile(OwnerInfoPage *page, const QString &band) {
    QWidget *t = page->view(band);
    QVERIFY2(t, qPrintable(band));
    drive::press(t);
}

QString tileText(OwnerInfoPage *page, const QString &band) {
    QWidget *t = page->view(band);
    auto *text = t ? t->findChild<SuperRichText *>() : nullptr;
    return text ? text->text() : QString();
}

// The page has closed with true (a page left open fails instead of hanging).
bool saved(QCoro::Task<bool> &opening) {
    // The second wait has no time limit, so it is reached only once the task is ready. The task is
    // moved out, so this works once for an opening.
    return waitFor([&] { return opening.isReady(); }) && QCoro::waitFor(std::move(opening));
}

// "保存" in the title bar.
void pressSave(QWidget *page) { drive::press(page->findChild<QWidget *>("infoSave")); }

int shopId(FirmHost &h, int index) { return world(h.sb).shops[index].value("id", 0); }

} // namespace

class TestOwnerScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, failed ones too, so a dark look set by shots() does not
    // carry over.
    void cleanup() { custscreen::useLook(false); }

    // A new member with only a name: the 18 keys, and the list reloads with him.
    void newWithName() {
        FirmHost h;
        auto *form = stafftest::openForm<OwnerListForm>(h, "OwnerListForm");
        const int before = int(form->controller()->rows().size());
        drive::press(form->addButton());
        auto *page = stafftest::topPage<OwnerInfoPage>();
        QVERIFY(page && waitFor([&] { return page->loaded(); }));
        QVERIFY(!page->view("添加有权限的功能模块")); // no rights section without a login
        pressSave(page);
        QVERIFY(waitFor([&] { return h.toasted("名称不能为空!"); }));
        drive::typeText(stafftest::input(page, "名称"), "小林");
        pressSave(page);
        QVERIFY(waitFor([&] { return int(form->controller()->rows().size()) == before + 1; }));
        // The whole body is compared as text, so the order of the keys counts along with their
        // values. The member has no id yet, falls to the first shop, and starts with the four
        // rights on and the warehouse and shop lists empty.
        QCOMPARE(custtest::js(saves(h).last()),
                 QString(R"({"id":null,"shop_id":%1,"name":"小林","code":"","tel":"","admin":false,"login":false,)"
                         R"("view_cost_price":true,"modify_sale_price":true,"modify_bill":true,"view_other_bill":true,)"
                         R"("module_list":"","block_list":"101,102,105,104,103","attr_list":"","tp_label_list":"",)"
                         R"("whse_list":"","shop_list":"","user_id":null})")
                     .arg(shopId(h, 0)));
        QCOMPARE(stafftest::cell(form->controller()->rows().last(), "name"), QStringLiteral("小林"));
    }

    // With a login: the account checks, a registered account, no module, the module page.
    void loginChecks() {
        FirmHost h;
        QCoro::Task<bool> opening;
        auto *page = openPage(std::nullopt, &opening);
        QVERIFY(page);
        drive::typeText(stafftest::input(page, "名称"), "小周");
        tick(page, "登录本软件");
        QVERIFY(page->login() && page->view("添加有权限的功能模块"));
        QCOMPARE(tileText(page, "添加有权限的功能模块"), QStringLiteral("添加模块...."));
        QCOMPARE(tileText(page, "选择可查看及操控的仓库"), QStringLiteral("全部仓库..."));
        QVERIFY(waitFor([&] { return stafftest::input(page, "登录账号")->hasFocus(); }));
        pressSave(page);
        QVERIFY(waitFor([&] { return h.toasted("登录账号不能为空!"); }));
        QWidget *account = stafftest::input(page, "登录账号");
        drive::typeText(account, "abc");
        stafftest::input(page, "名称")->setFocus(); // leaving the field checks it
        QVERIFY(waitFor([&] { return h.toasted("必须输入正确的手机号或邮箱地址！"); }));
        pressSave(page);
        QVERIFY(waitFor([&] { return h.toasted("员工登录账号必须输入正确的手机号或邮箱地址！"); }));
        // The accounts tried here each get one check further: empty, then malformed, then well
        // formed but registered, and last a free one that meets the question about modules.
        page->codeCtrl()->setText("13800138002");
        pressSave(page);
        QString tips;
        QVERIFY(waitFor([&] { return drive::shows(ModalRoute::top(), "员工登录账号【13800138002】在系统中已经注册，不能使用！"); }));
        drive::press(ModalRoute::top()->findChild<ExIconButton *>());
        QVERIFY(waitFor([&] { return ModalRoute::top() && ModalRoute::top()->findChild<OwnerInfoPage *>(); }));
        QVERIFY(saves(h).isEmpty());
        page->codeCtrl()->setText("13900139000");
        pressSave(page);
        QVERIFY(custscreen::answer(false, &tips));
        QVERIFY(tips.contains("没有给员工设定任何可用模块，确认保存吗？"));
        QVERIFY(saves(h).isEmpty());
        QCOMPARE(page->codeCtrl()->text(), QStringLiteral("13900139000")); // kept as entered

        // The module page: a role fills the choice, the same role twice clears it, "全选" on and off.
        pressTile(page, "添加有权限的功能模块");
        auto *modules = stafftest::topPage<OwnerModulePage>();
        QVERIFY(modules && waitFor([&] { return modules->loaded(); }));
        auto *picker = modules->findChild<ClickSelectItem *>("rolePicker");
        QVERIFY(drive::shows(picker, "店长")); // the first role shows, none applied
        QVERIFY(modules->chosen().isEmpty());
        // Entries count from 0, so pickRole(1) takes the second role, 导购. The picker is looked up
        // at each call, so the helper holds no pointer from before an earlier choice.
        const auto pickRole = [&](int i) {
            drive::click(modules->findChild<ClickSelectItem *>("rolePicker")->item()->valueArea());
            QWidget *entry = nullptr;
            QVERIFY(waitFor([&] { return (entry = ModalRoute::top()->findChild<QWidget *>(QString("listSheetEntry%1").arg(i))); }));
            drive::press(entry);
            QTest::qWait(50);
        };
        pickRole(1);
        QVERIFY(waitFor([&] { return modules->chosen().size() == 9; }));
        QVERIFY(modules->isChosen(316));
        pickRole(1);
        QVERIFY(waitFor([&] { return modules->chosen().isEmpty(); }));
        QVERIFY(drive::shows(modules->findChild<ClickSelectItem *>("rolePicker"), "导购"));
        QWidget *sales = modules->findChild<QWidget *>("group:销售");
        QVERIFY(sales);
        drive::press(sales->findChild<ExCheckBox *>("selectAll")->box());
        QVERIFY(waitFor([&] { return modules->isChosen(301) && modules->isChosen(306); }));
        // Taking the count now lets the next steps show that module 609 adds exactly one, and that
        // clearing the 销售 group takes away only its own modules and leaves 609 alone.
        const int all = int(modules->chosen().size());
        drive::press(modules->findChild<QWidget *>("module:609")); // another group's module
        QVERIFY(waitFor([&] { return int(modules->chosen().size()) == all + 1; }));
        sales = modules->findChild<QWidget *>("group:销售");
        drive::press(sales->findChild<ExCheckBox *>("selectAll")->box());
        QVERIFY(waitFor([&] { return modules->chosen().size() == 1 && modules->isChosen(609); }));
        stafftest::pressCheck(modules);
        QVERIFY(waitFor([&] { return page->modules().size() == 1; }));
        QVERIFY(tileText(page, "添加有权限的功能模块").contains(page->modules().first().name.value_or("?")));

        // Every warehouse chosen is stored as all.
        pressTile(page, "选择可查看及操控的仓库");
        QList<int> every;
        for (int i = 0; i < int(world(h.sb).warehouses.size()); ++i)
            every << i;
        QVERIFY(stafftest::chooseInSheet(every));
        QVERIFY(waitFor([&] { return tileText(page, "选择可查看及操控的仓库") == "全部仓库..."; }));
        pressTile(page, "选择可查看及操控的仓库");
        // All is stored as no choice, so the sheet opens with nothing ticked, and pressing
        // position 1 leaves one warehouse chosen, not all but one.
        QVERIFY(stafftest::chooseInSheet({1}));
        QVERIFY(waitFor([&] { return page->whseScope().chosen.size() == 1; }));
        pressTile(page, "选择可查看及操控的仓库");
        QVERIFY(stafftest::chooseInSheet({1})); // unticked again: none means all
        QVERIFY(waitFor([&] { return tileText(page, "选择可查看及操控的仓库") == "全部仓库..."; }));
        pressSave(page);
        QVERIFY(saved(opening));
        const Json sent = saves(h).last();
        // The empty string is what stands for all warehouses; the default "?" makes a missing key
        // fail instead of passing for it.
        QCOMPARE(sent.value("whse_list", "?"), std::string());
        QCOMPARE(sent.value("login", false), true);
        QCOMPARE(sent.value("module_list", ""), std::string("609"));
    }

    // Shops A, B, C with the member in A.
    void shopScope_data() {
        // scope holds positions in the shop sheet. In sent, A and B are letters to be swapped for
        // shop ids: with ids 1 and 2, "B,A" becomes "2,1". B and C plus the member's own A are all
        // three shops, which is sent as an empty string.
        QTest::addColumn<QList<int>>("scope");
        QTest::addColumn<QString>("sent");
        QTest::newRow("[B] adds A") << QList<int>{1} << "B,A";
        QTest::newRow("[B, C] becomes all") << QList<int>{1, 2} << "";
    }
    void shopScope() {
        QFETCH(QList<int>, scope);
        QFETCH(QString, sent);
        FirmHost h;
        // The third shop has to be there before the page loads its list. Without it, B plus A
        // would already be every shop and the first row would come out as all.
        world(h.sb).shops.push_back({{"firm_id", 10001}, {"id", 3}, {"name", "东站店"}, {"sys", false}});
        OwnerData record = ownerRecord(h, 3); // in 总仓, shop 1
        record.shopList = QString();
        QCoro::Task<bool> opening;
        auto *page = openPage(record, &opening);
        QVERIFY(page);
        pressTile(page, "选择可查看的店铺数据");
        QVERIFY(stafftest::chooseInSheet(scope));
        QVERIFY(waitFor([&] { return page->shopScope().chosen.size() == scope.size(); }));
        pressSave(page);
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("员工所属店铺【总店】将自动加入可查看的店铺范围，确认继续保存吗？"));
        QVERIFY(saved(opening));
        QString expected = sent;
        expected.replace("A", QString::number(shopId(h, 0))).replace("B", QString::number(shopId(h, 1)));
        QCOMPARE(QString::fromStdString(saves(h).last().value("shop_list", "?")), expected);
    }

    // An administrator gets every right; one's own record reloads the firm and the modules.
    void adminAndOwnRecord() {
        FirmHost h;
        auto *form = stafftest::openForm<OwnerListForm>(h, "OwnerListForm");
        // Reloads are told by counting GET requests: a step that must not reload leaves the count
        // as it was, and one that must adds exactly one.
        const int gets = int(custtest::sent(h.sb, "GET", "base/owner/list").size());
        // Closed without saving: nothing reloads.
        auto editing = form->modifyOwner(form->controller()->rows().at(2));
        auto *page = stafftest::topPage<OwnerInfoPage>();
        QVERIFY(page && waitFor([&] { return page->loaded(); }));
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(editing));
        QCOMPARE(int(custtest::sent(h.sb, "GET", "base/owner/list").size()), gets);

        // Another member made administrator with his rights switched off: all four go as true.
        const int infoBefore = int(custtest::sent(h.sb, "GET", "sys/firm/info").size());
        editing = form->modifyOwner(form->controller()->rows().at(1)); // 李小红
        page = stafftest::topPage<OwnerInfoPage>();
        QVERIFY(page && waitFor([&] { return page->loaded(); }));
        // Right 0 is off before the tick, so a true sent for it below can only come from making
        // him administrator.
        QVERIFY(!page->right(0));
        tick(page, "管理员");
        QVERIFY(!page->view("其他权限"));
        pressSave(page);
        QCoro::waitFor(std::move(editing));
        Json sent = saves(h).last();
        for (const char *right : {"view_cost_price", "modify_sale_price", "modify_bill", "view_other_bill"})
            QVERIFY2(sent.value(right, false), right);
        QCOMPARE(int(custtest::sent(h.sb, "GET", "sys/firm/info").size()), infoBefore);
        QVERIFY(waitFor([&] { return int(custtest::sent(h.sb, "GET", "base/owner/list").size()) == gets + 1; }));
        QVERIFY(waitFor([&] { return stafftest::cell(form->controller()->rows().at(1), "view_cost_price") == "true"; }));

        // His own record (13800138000): the firm information and the modules reload before it closes.
        const int modulesBefore = int(custtest::sent(h.sb, "GET", "sys/module/list").size());
        editing = form->modifyOwner(form->controller()->rows().at(0));
        page = stafftest::topPage<OwnerInfoPage>();
        QVERIFY(page && waitFor([&] { return page->loaded(); }));
        // The system's own record: login, account and administrator take no input.
        tick(page, "管理员");
        tick(page, "登录本软件");
        QVERIFY(page->admin() && page->login());
        QVERIFY(!stafftest::input(page, "登录账号")->isEnabled());
        pressSave(page);
        QCoro::waitFor(std::move(editing));
        // The task ends only after the reloads, so the counts can be read without waiting.
        // infoBefore still serves, as the save of the other member left that count unchanged.
        QCOMPARE(int(custtest::sent(h.sb, "GET", "sys/firm/info").size()), infoBefore + 1);
        QCOMPARE(int(custtest::sent(h.sb, "GET", "sys/module/list").size()), modulesBefore + 1);
        QVERIFY(!Firm::moduleList.isEmpty());
    }

    // A salesman who saves his own narrower rights works with them at once.
    void ownRightsApplyAtOnce() {
        // The second account starts without the right to see costs. He ticks it on his own record,
        // and the firm data must have it as soon as the page has closed, with no new sign-in.
        FirmHost h("13800138001");
        QVERIFY(!Firm::data.viewCostPrice.get());
        OwnerData me = ownerRecord(h, 2);
        QCoro::Task<bool> opening;
        auto *page = openPage(me, &opening);
        QVERIFY(page);
        tick(page, "成本查看权限");
        pressSave(page);
        QVERIFY(saved(opening));
        QVERIFY(Firm::data.viewCostPrice.get());
    }

    // A member named by bills cannot be deleted: the question is answered yes, the service
    // refuses, and the list keeps its rows while a toast gives the reason.
    void deleting() {
        FirmHost h;
        auto *form = stafftest::openForm<OwnerListForm>(h, "OwnerListForm");
        const int before = int(form->controller()->rows().size());
        auto removing = form->deleteOwner(form->controller()->rows().at(1));
        QString question;
        // The removal waits on this question, so the answer comes before the wait for the task;
        // the other way round would never return.
        QVERIFY(custscreen::answer(true, &question));
        QCoro::waitFor(std::move(removing));
        QVERIFY(question.contains("确认删除员工【李小红】"));
        QCOMPARE(int(form->controller()->rows().size()), before); // named by bills: refused
        QVERIFY(h.toasts.texts().join("|").contains("已有单据"));
    }

    // What the record names and the loaded lists lack is sent back, not dropped.
    void keepsWhatListsLack() {
        FirmHost h;
        // The refusal is set after the host has signed in and before the page opens, so it meets
        // the page's own request. With no blocks loaded, the "101,103" sent at the end has to come
        // from the record itself.
        h.sb.server().answerNext("GET", "home/block/list", SandboxReply::refusal("忙"));
        OwnerData record = ownerRecord(h, 6); // 刘洋, warehouses 2 and 3
        record.login = true;
        record.code = QStringLiteral("13700137000");
        record.blockList = QStringLiteral("101,103");
        record.moduleList = QStringLiteral("402,9999");
        record.whseList = QStringLiteral("3,77");
        record.shopList = QStringLiteral("2");
        record.shopId = 42; // not among the shops
        QCoro::Task<bool> opening;
        auto *page = openPage(record, &opening);
        QVERIFY(page);
        // The service has his shop; the list the page loaded had not.
        world(h.sb).shops.push_back({{"firm_id", 10001}, {"id", 42}, {"name", "新开店"}, {"sys", false}});
        // Of "3,77" only warehouse 3 is in the loaded list, so one shows as chosen; 77 is kept
        // aside and turns up again in the body sent.
        QCOMPARE(page->whseScope().chosen.size(), 1);
        QVERIFY(page->blocks().isEmpty());
        pressSave(page);
        QString question;
        QVERIFY(custscreen::answer(true, &question)); // his shop joins the scope, kept as the record has it
        QVERIFY(question.contains("员工所属店铺【中山路店】"));
        QVERIFY(saved(opening));
        const Json sent = saves(h).last();
        QCOMPARE(sent.value("block_list", "?"), std::string("101,103"));
        QCOMPARE(sent.value("module_list", "?"), std::string("402,9999"));
        QCOMPARE(sent.value("whse_list", "?"), std::string("3,77"));
        QCOMPARE(sent.value("shop_id", 0), 42);
        // His shop is added behind the scope he had: "2" and shop 42 give "2,42".
        QCOMPARE(sent.value("shop_list", "?"), std::string("2,42"));
    }

    // A failed warehouse list stops the save, and so does a failed shop list for a new member,
    // though the failed block list in the test above did not. The page stays open after the
    // refusal.
    void refusedWhenAListFailed() {
        FirmHost h;
        h.sb.server().answerNext("GET", "base/warehouse/list", SandboxReply::refusal("忙"));
        QCoro::Task<bool> opening;
        auto *page = openPage(ownerRecord(h, 3), &opening);
        QVERIFY(page);
        pressSave(page);
        QVERIFY(waitFor([&] { return h.toasts.texts().join("|").contains("仓库列表未能加载"); }));
        QTest::qWait(50);
        QVERIFY(saves(h).isEmpty());
        QVERIFY(!opening.isReady());

        // A new member when no shop loaded: no shop to save him in.
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(opening));
        h.sb.server().answerNext("GET", "base/shop/list", SandboxReply::refusal("忙"));
        page = openPage(std::nullopt, &opening);
        drive::typeText(stafftest::input(page, "名称"), "小吴");
        pressSave(page);
        QVERIFY(waitFor([&] { return h.toasted("店铺列表未能加载，请稍后再保存"); }));
        QVERIFY(saves(h).isEmpty());
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(opening));
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        FirmHost h;
        auto *form = stafftest::openForm<OwnerListForm>(h, "OwnerListForm");
        stafftest::shot(form, "staff_list_" + look);
        auto editing = form->modifyOwner(form->controller()->rows().at(1));
        auto *page = stafftest::topPage<OwnerInfoPage>();
        QVERIFY(page && waitFor([&] { return page->loaded(); }));
        stafftest::shot(page, "staff_page_" + look);
        page->scrollController()->verticalScrollBar()->setValue(page->scrollController()->verticalScrollBar()->maximum());
        stafftest::shot(page, "staff_page_rights_" + look);
        pressTile(page, "添加有权限的功能模块");
        auto *modules = stafftest::topPage<OwnerModulePage>();
        QVERIFY(modules && waitFor([&] { return modules->loaded(); }));
        stafftest::shot(modules, "module_page_" + look);
        ModalRoute::closeOwn(modules);
        // The next tile lies under the module page, so the closed page gets time to go before the
        // press.
        QTest::qWait(100);
        pressTile(page, "选择可查看及操控的仓库");
        QVERIFY(waitFor([&] { return ModalRoute::top()->findChild<BottomDataSheet *>(); }));
        stafftest::shot(page, "staff_whse_sheet_" + look);
        ModalRoute::closeOwn(ModalRoute::top()->findChild<BottomDataSheet *>());
        QTest::qWait(100);
        // The page closes without a save, which ends the task; waiting for it keeps the coroutine
        // from outliving the host.
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(editing));
    }
};

KELVO_TEST_CLASS(TestOwnerScreens);
#include "tst_owner_screens.moc"
