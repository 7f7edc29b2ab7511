/*
 * Runs the firm loads against a sandbox server and checks the requests that went out, the values
 * left in Firm's static members and the toasts shown. Each test builds its own FirmSandbox, which
 * resets those statics, so no test depends on what an earlier one loaded. The usual path is to
 * queue a chosen reply, wait for the coroutine, then call settle() before looking at loads that
 * were only started. The first class drives the whole sign-in sequence through initConfigData();
 * the second calls single loads and has to run the loads they depend on first.
 */
#include "firm_fixture.h"
#include "model/price_level_model.h"
#include "support/test_registry.h"
#include "util/state_notify.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace firmtest;

namespace {
// Listens to "refreshHomePage" and notes what had happened by then.
class HomeListener : public QObject {
public:
    // The callback keeps a reference to the sandbox, so the sandbox must outlive the listener. The
    // tests get this by declaring the listener after it, as locals are destroyed in reverse order.
    explicit HomeListener(FirmSandbox &fx) {
        StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this, &fx](const QVariant &value) {
            ++calls;
            // An invalid QVariant means the event was sent without a value.
            hadValue = value.isValid();
            // A copy of the paths requested up to this moment. Later requests do not change it,
            // which is what lets a test prove what had not yet been asked when the event came.
            seen = fx.paths();
            modulesThen = Firm::moduleList.size();
        });
    }
    // The registered callback captures this object and the sandbox, so it is withdrawn before
    // either of them goes out of scope.
    ~HomeListener() override { StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this); }
    int calls = 0;
    bool hadValue = false;
    QStringList seen;
    qsizetype modulesThen = 0;
};

const QString kInfo = QStringLiteral("sys/firm/info");
const QString kSystem = QStringLiteral("other/config/system");
const QString kModules = QStringLiteral("sys/module/list");
const QString kBillConfig = QStringLiteral("other/config/bill");
// Loads the sequence starts without waiting for them. Their order among each other is not fixed,
// so the tests only count them.
const QStringList kStarted{QStringLiteral("base/price/level"), QStringLiteral("other/config/default_goods_info"),
                           QStringLiteral("other/config/default_bill_info"), QStringLiteral("base/attr/type"),
                           QStringLiteral("other/config/mall")};

// A reply the loads treat as failed. The tests look for the same msg in the toasts, so each caller
// picks a text it can recognise.
Json refusal(const char *msg) { return Json{{"retCode", -1}, {"msg", msg}}; }
} // namespace

// The loads after a sign-in, over HTTP against the sandbox's garment firm.
class TestFirmInit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the whole sequence for the administrator: first the requests and their order, then
    // the event, the query values and finally the stored data.
    void fillsTheFirmInOrder() {
        FirmSandbox fx;
        HomeListener home(fx);
        QVERIFY(QCoro::waitFor(Firm::initConfigData()));
        // The awaited bill configuration is in place when the sequence ends.
        QCOMPARE(Firm::billConfigList.size(), 16);
        // The started loads may still be running when initConfigData() returns. Without this wait
        // the path count and the defaults checked below would depend on timing.
        QVERIFY(fx.settle());

        const QStringList paths = fx.paths();
        // Only the first three requests have a fixed place, because each of them is awaited before
        // the next one goes out.
        QCOMPARE(paths.mid(0, 3), (QStringList{kInfo, kSystem, kModules}));
        for (const QString &p : kStarted + QStringList{kBillConfig})
            QCOMPARE(paths.count(p), 1);
        // Three ordered steps, five started loads and the bill configuration make 3 + 5 + 1 = 9,
        // so one extra request of another kind would fail here.
        QCOMPARE(paths.size(), 9); // the administrator's default warehouse needs no further call
        // The event comes after the module list is kept and before anything of the later steps is asked.
        QCOMPARE(home.calls, 1);
        QVERIFY(!home.hadValue);
        // Taken inside the callback, so it shows that a listener can already read the module list
        // when the event arrives.
        QVERIFY(home.modulesThen > 0);
        QCOMPARE(home.seen, (QStringList{kInfo, kSystem, kModules}));
        QCOMPARE(fx.lastRequest(kModules)->queryValue(QStringLiteral("trade_id")), QStringLiteral("1"));
        // The test passes none of these ids itself and the fixture has reset the store. They can
        // only be sent if the earlier steps loaded them first, so this also guards the order of
        // the steps.
        const auto *bill = fx.lastRequest(QStringLiteral("other/config/default_bill_info"));
        QCOMPARE(bill->queryValue(QStringLiteral("default_spl_id")), QStringLiteral("301"));
        QCOMPARE(bill->queryValue(QStringLiteral("default_whse_id")), QStringLiteral("1"));
        QCOMPARE(bill->queryValue(QStringLiteral("default_owner_id")), QStringLiteral("1"));
        const auto *goods = fx.lastRequest(QStringLiteral("other/config/default_goods_info"));
        QCOMPARE(goods->queryValue(QStringLiteral("default_unit_id")), QStringLiteral("1"));
        QCOMPARE(goods->queryValue(QStringLiteral("default_class_id")), QStringLiteral("12"));

        // What the firm store now holds.
        QCOMPARE(Firm::data.firmName, QStringLiteral("锦绣服饰"));
        QCOMPARE(*Firm::data.shopName, QStringLiteral("总店"));
        QVERIFY(*Firm::data.admin && *Firm::data.viewCostPrice);
        // Comparing with an Opt makes an absent id a plain mismatch; nothing empty is
        // dereferenced.
        QCOMPARE(Firm::data.ownerId, Opt<int>(1));
        QCOMPARE(Firm::data.userName, QStringLiteral("王老板"));
        QVERIFY(Firm::data.whseIdList.isEmpty()); // "" : no restriction, not [0]
        QCOMPARE(*Firm::data.code, kAdmin);       // the login record's own members stay
        QCOMPARE(*Firm::config->decimalPrice, 2);
        QCOMPARE(*Firm::config->colorTypeName, QStringLiteral("颜色"));
        QVERIFY(*Firm::mallConfig->open);
        QCOMPARE(Firm::moduleList.keys().mid(0, 3), (QList<int>{101, 102, 103}));
        QVERIFY(Firm::moduleList.find(602)->power);
        QCOMPARE(*Firm::billConfigList.value(14).typeName, QStringLiteral("收款单"));
        QCOMPARE(Firm::billConfigList.keys().first(), 1);
        QCOMPARE(Firm::billConfigList.keys().last(), 16);
        QCOMPARE(Firm::priceLevelList.size(), 4);
        QCOMPARE(*Firm::defaultPriceLevel->name, QStringLiteral("零售价"));
        QCOMPARE(Firm::attrTypeList.size(), 3);
        QCOMPARE(*Firm::defaultCustomer->name, QStringLiteral("零售客户"));
        QCOMPARE(Firm::defaultSupplier->id, Opt<int>(301));
        QCOMPARE(*Firm::defaultWarehouse->name, QStringLiteral("总仓"));
        QCOMPARE(Firm::defaultOwner->id, Opt<int>(1));
        QCOMPARE(*Firm::defaultUnit->name, QStringLiteral("件"));
        QCOMPARE(Firm::defaultUnit->specList.size(), 2);
        QCOMPARE(Firm::defaultGoodsClass->id.get(), 12);
        QCOMPARE(Firm::defaultGoodsClass->name, QStringLiteral("短袖T恤"));
        QCOMPARE(Firm::defaultGoodsClass->parId, Opt<int>(11));
        // The started loads do not report through the result of initConfigData(), so an empty
        // toast list is the sign that none of them complained.
        QVERIFY(fx.toasts.texts().isEmpty());
    }

    // A staff member limited to warehouse 2 without some modules.
    void staffMemberOfOneWarehouse() {
        // The same sequence with a restricted account. The firm's default warehouse 1 is not in
        // this user's list [2], which forces the additional warehouse request checked below.
        FirmSandbox fx(kStaff);
        QVERIFY(QCoro::waitFor(Firm::initConfigData()));
        QVERIFY(fx.settle());
        QVERIFY(!*Firm::data.admin && !*Firm::data.viewCostPrice);
        QCOMPARE(Firm::data.whseIdList, QList<int>{2});
        QCOMPARE(Firm::data.shopIdList, QList<int>{2});
        QCOMPARE(Firm::data.tpLabelIdList, (QList<int>{1, 2}));
        const auto *whse = fx.lastRequest(QStringLiteral("base/warehouse/list"));
        QVERIFY(whse);
        QCOMPARE(whse->queryValue(QStringLiteral("id")), QStringLiteral("2"));
        // The warehouse lookup has to follow the request for the bill defaults. The check on whse
        // above already rules out an index of -1 for the lookup.
        QVERIFY(fx.paths().indexOf(QStringLiteral("base/warehouse/list"))
                > fx.paths().indexOf(QStringLiteral("other/config/default_bill_info")));
        // Both defaults have moved from 1, as the administrator gets them, to 2.
        QCOMPARE(Firm::defaultWarehouse->id, Opt<int>(2));
        QCOMPARE(Firm::defaultOwner->id, Opt<int>(2));
        QVERIFY(Firm::moduleList.find(303)->power);  // 销售单
        QVERIFY(!Firm::moduleList.find(602)->power); // 员工管理
        QVERIFY(!QCoro::waitFor(Firm::modulePower(QStringLiteral("OwnerListForm"))));
        QVERIFY(QCoro::waitFor(Firm::modulePower(QStringLiteral("GoodsBillForm"), Json{{"typeId", 4}})));
        // The route is the same as in the line before; only typeId separates the allowed module
        // from the refused one.
        QVERIFY(!QCoro::waitFor(Firm::modulePower(QStringLiteral("GoodsBillForm"), Json{{"typeId", 1}})));
        // The list holds the text twice, once for OwnerListForm and once for typeId 1. The allowed
        // typeId 4 adds no toast.
        QCOMPARE(fx.toasts.texts(), QStringList(2, QStringLiteral("你没有权限进入此模块！")));
    }

    void everyUserOfTheFirmSignsIn_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("warehouse"); // the default warehouse of new bills
        QTest::newRow("administrator") << kAdmin << true << 1;
        QTest::newRow("administrator by e-mail") << "boss@kelvo-demo.cn" << true << 1;
        QTest::newRow("sales staff of warehouse 2") << kStaff << true << 2;
        QTest::newRow("warehouse keeper of warehouse 1") << "13800138002" << true << 1;
        QTest::newRow("demo user") << "demo1@kelvo-demo.cn" << true << 1;
        // The warehouse 0 is a filler, since the test returns before it reads that column.
        QTest::newRow("no user of the firm") << "13911112222" << false << 0;
    }
    // The fixture is built the same way for the unknown account. Its refusal therefore shows up
    // only in initConfigData(), as a false result with exactly one toast.
    void everyUserOfTheFirmSignsIn() {
        QFETCH(QString, account);
        QFETCH(bool, signedIn);
        QFETCH(int, warehouse);
        FirmSandbox fx(account);
        QCOMPARE(QCoro::waitFor(Firm::initConfigData()), signedIn);
        QVERIFY(fx.settle());
        // Leaves before defaultWarehouse is dereferenced, because a refused sign-in gives no
        // ground to expect one.
        if (!signedIn) {
            QCOMPARE(fx.toasts.texts(), QStringList{QStringLiteral("账号不存在或已停用")});
            return;
        }
        QVERIFY(fx.toasts.texts().isEmpty());
        QCOMPARE(Firm::defaultWarehouse->id, Opt<int>(warehouse));
        QVERIFY(!Firm::moduleList.isEmpty());
    }

    // A sign-in must not count when what every screen reads did not load.
    void failedStepsStopTheSequence_data() {
        // The column "asked" is the fixed order up to and including the failing path. Its last
        // entry is thus the request that gets the refusal.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("firm information") << kInfo << QStringList{kInfo};
        QTest::newRow("configuration") << kSystem << QStringList{kInfo, kSystem};
        QTest::newRow("module list") << kModules << QStringList{kInfo, kSystem, kModules};
    }
    // Comparing the whole path list, not just its end, shows that the steps before the failure ran
    // once and that nothing after it was asked.
    void failedStepsStopTheSequence() {
        QFETCH(QString, failing);
        QFETCH(QStringList, asked);
        FirmSandbox fx;
        HomeListener home(fx);
        // Must be queued before the sequence starts, as it answers the next request for that path.
        // The requests before it still get the sandbox's own replies.
        fx.answer(QStringLiteral("GET"), failing, refusal("服务暂不可用"));
        QVERIFY(!QCoro::waitFor(Firm::initConfigData()));
        // Gives a wrongly started later load the time to reach the server, so that it would appear
        // in the path list.
        QVERIFY(fx.settle());
        QCOMPARE(fx.paths(), asked);
        // Holds for the module list too: the event depends on that load having succeeded, not
        // merely having been tried.
        QCOMPARE(home.calls, 0);
        // The server's message is shown once and unchanged, with no second toast from the sequence
        // itself.
        QCOMPARE(fx.toasts.texts(), QStringList{QStringLiteral("服务暂不可用")});
    }

    // These replies report success with retCode 0 but carry no usable data. A load must look at
    // the data as well as the code before it returns true.
    void unreadableRepliesFail_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reply");
        QTest::newRow("firm information without data") << kInfo << R"({"retCode":0,"msg":""})";
        QTest::newRow("configuration that is no map") << kSystem << R"({"retCode":0,"data":[1]})";
        QTest::newRow("configuration without data") << kSystem << R"({"retCode":0})";
    }
    void unreadableRepliesFail() {
        QFETCH(QString, path);
        QFETCH(QString, reply);
        FirmSandbox fx;
        fx.answer(QStringLiteral("GET"), path, Json::parse(reply.toStdString()));
        QVERIFY(!QCoro::waitFor(Firm::initConfigData()));
        QVERIFY(fx.settle());
        // The unreadable reply is the last one asked for, so the sequence stopped there.
        QCOMPARE(fx.paths().last(), path);
    }

    // The other steps keep their own failures to themselves.
    void laterFailuresStillSignIn() {
        // One failure hits a load that is only started, the other the awaited bill configuration.
        // Neither may turn the result of initConfigData() into false.
        FirmSandbox fx;
        fx.answer(QStringLiteral("GET"), QStringLiteral("base/price/level"), refusal("报价类型加载失败"));
        fx.answer(QStringLiteral("GET"), kBillConfig, refusal("稍后再试"));
        QVERIFY(QCoro::waitFor(Firm::initConfigData()));
        QVERIFY(fx.settle());
        QVERIFY(Firm::priceLevelList.isEmpty());
        QVERIFY(Firm::billConfigList.isEmpty());
        // Looks for each text separately, because the order of the two toasts is not fixed.
        QVERIFY(fx.toasts.texts().contains(QStringLiteral("报价类型加载失败")));
        // The bill configuration puts its own words and a comma before the server's message, while
        // the price levels show the message alone.
        QVERIFY(fx.toasts.texts().contains(QStringLiteral("单据配置信息加载失败,稍后再试")));
    }
};
KELVO_TEST_CLASS(TestFirmInit);

// Single loads and their edge cases.
class TestFirmLoads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The copy of the id texts into the login record.
    void idTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("three") << "1,2,3" << QList<int>{1, 2, 3};
        QTest::newRow("zero") << "0" << QList<int>{0};
        QTest::newRow("empty text gives no ids") << "" << QList<int>{};
        // The text splits into "2", "", "x" and "3". The empty piece and the letter are dropped
        // instead of becoming 0, which leaves [2, 3].
        QTest::newRow("empty and non-numeric pieces") << "2,,x,3" << QList<int>{2, 3};
    }
    // The same text goes into four members of the reply, so one row checks that all four lists are
    // converted by the same rule.
    void idTexts() {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        FirmSandbox fx;
        const std::string t = text.toStdString();
        fx.answer(QStringLiteral("GET"), kInfo,
                  firmInfoWith({{"attr_list", t}, {"tp_label_list", t}, {"whse_list", t}, {"shop_list", t}}));
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QCOMPARE(Firm::data.attrIdList, ids);
        QCOMPARE(Firm::data.tpLabelIdList, ids);
        QCOMPARE(Firm::data.whseIdList, ids);
        QCOMPARE(Firm::data.shopIdList, ids);
    }

    // Which warehouse new bills start from.
    void warehouseScope_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("whseList");
        QTest::addColumn<QString>("asked"); // the id asked of the warehouse list; "" none
        QTest::addColumn<int>("warehouse"); // the default warehouse after the load
        // The firm's default warehouse is 1.
        QTest::newRow("administrator outside the list") << true << "2" << "" << 1;
        // The list [3, 1] contains the default 1, so its position in the list does not matter and
        // no request is needed.
        QTest::newRow("default inside the list") << false << "3,1" << "" << 1;
        QTest::newRow("default outside: the first of the list") << false << "3,2" << "3" << 3;
        QTest::newRow("list [0] asks id 0, finds none") << false << "0" << "0" << 1;
        QTest::newRow("empty list asks nothing") << false << "" << "" << 1;
        // The text is not empty but yields no ids, so it has to act like the empty list and not
        // like a restriction.
        QTest::newRow("only empty pieces ask nothing") << false << ",," << "" << 1;
    }
    // Three loads in a needed order: the firm information gives the admin flag and the list, the
    // configuration gives the default id, and the last load combines them. With "3,2" the default
    // 1 is missing from [3, 2], so id 3 is asked for and becomes the default. With "0" id 0 is
    // asked for, nothing is found and 1 stays.
    void warehouseScope() {
        QFETCH(bool, admin);
        QFETCH(QString, whseList);
        QFETCH(QString, asked);
        QFETCH(int, warehouse);
        FirmSandbox fx(kStaff);
        fx.answer(QStringLiteral("GET"), kInfo, firmInfoWith({{"admin", admin}, {"whse_list", whseList.toStdString()}}));
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QVERIFY(QCoro::waitFor(Firm::loadFirmConfig()));
        QCoro::waitFor(Firm::loadBillDefaultInfo());
        const auto *whse = fx.lastRequest(QStringLiteral("base/warehouse/list"));
        // A missing request becomes a null QString, which compares equal to the empty text used in
        // the rows.
        QCOMPARE(whse ? whse->queryValue(QStringLiteral("id")) : QString(), asked);
        QCOMPARE(Firm::defaultWarehouse->id, Opt<int>(warehouse));
    }

    // The customer is null and the other three keys are missing. Both cases must leave a
    // default-constructed record in the store, not an empty optional, so that screens can read the
    // defaults after this load.
    void defaultsWhenKeysAreAbsent() {
        FirmSandbox fx;
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QVERIFY(QCoro::waitFor(Firm::loadFirmConfig()));
        fx.answer(QStringLiteral("GET"), QStringLiteral("other/config/default_bill_info"),
                  Json{{"retCode", 0}, {"data", {{"customer", nullptr}}}});
        QCoro::waitFor(Firm::loadBillDefaultInfo());
        QCOMPARE(*Firm::defaultCustomer, TpData());
        QCOMPARE(*Firm::defaultSupplier, TpData());
        QCOMPARE(*Firm::defaultWarehouse, WhseData());
        QCOMPARE(*Firm::defaultOwner, OwnerData());
    }

    // Loads three times: the full list, a reply with two types, and a refusal. Entries are merged
    // by type id, so 16 types stay 16 after types 4 and 13 arrive again.
    void billConfigMergeKeepsEarlierTypes() {
        FirmSandbox fx;
        QCoro::waitFor(Firm::loadBillConfig());
        QCOMPARE(Firm::billConfigList.size(), 16);
        // Copied before the second load, to show afterwards that a type missing from that reply is
        // left as it was.
        const BillConfigData purchase = Firm::billConfigList.value(1);
        fx.answer(QStringLiteral("GET"), kBillConfig,
                  Json{{"retCode", 0},
                       {"data", {{{"type_id", 4}, {"type_name", "零售单"}, {"prefix", "LS"}},
                                 {{"type_id", 13}, {"type_name", "付款单"}, {"prefix", "FK"}}}}});
        QCoro::waitFor(Firm::loadBillConfig());
        QCOMPARE(Firm::billConfigList.size(), 16);
        QCOMPARE(*Firm::billConfigList.value(4).typeName, QStringLiteral("零售单"));
        // The second reply has no status name for type 4. The old one must not shine through, as
        // an entry is replaced and not merged member by member.
        QCOMPARE(Firm::billConfigList.value(4).statusName, Opt<QString>()); // replaced whole
        QCOMPARE(Firm::billConfigList.value(1), purchase);

        fx.answer(QStringLiteral("GET"), kBillConfig, refusal("网络繁忙"));
        QCoro::waitFor(Firm::loadBillConfig());
        // A refused reload keeps the earlier configuration; the failure is visible only in the
        // toast.
        QCOMPARE(Firm::billConfigList.size(), 16);
        QCOMPARE(fx.toasts.shown.size(), 1);
        QCOMPARE(fx.toasts.shown[0].text, QStringLiteral("单据配置信息加载失败,网络繁忙"));
        QCOMPARE(fx.toasts.shown[0].durationMs, 4000);
    }

    void priceLevelDefault_data() {
        QTest::addColumn<int>("defaultId");
        QTest::addColumn<QString>("name"); // "" none
        QTest::newRow("retail") << 2 << "零售价";
        QTest::newRow("VIP") << 4 << "VIP价";
        QTest::newRow("no level has the id") << 99 << "";
    }
    // The configuration has to be loaded first, because it holds the id by which the default is
    // picked from the price levels.
    void priceLevelDefault() {
        QFETCH(int, defaultId);
        QFETCH(QString, name);
        FirmSandbox fx;
        Json config = kelvo::test::loadSandboxData(QStringLiteral("other/config_system.json"));
        // Changes one member of the sandbox's own reply, so the rest of the configuration loads as
        // usual.
        config["data"]["default_price_level_id"] = defaultId;
        fx.answer(QStringLiteral("GET"), kSystem, config);
        QVERIFY(QCoro::waitFor(Firm::loadFirmConfig()));
        // Sets a default beforehand so that the row with id 99 means something: the load must
        // clear an old default when no level matches, not just leave it.
        Firm::defaultPriceLevel = Firm::priceLevelList.value(0); // from an earlier firm
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        QCOMPARE(Firm::priceLevelList.size(), 4);
        QCOMPARE(Firm::defaultPriceLevel ? *Firm::defaultPriceLevel->name : QString(), name);
    }

    void initFirm_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reply"); // a chosen reply; "" the sandbox's own
        QTest::addColumn<bool>("wiped");
        QTest::newRow("the main phone number") << kAdmin << kAdmin << "" << true;
        QTest::newRow("another number") << kAdmin << "13900000000" << "" << false;
        QTest::newRow("not the administrator") << kStaff << kStaff << "" << false;
        // Only retCode 0 counts as done here; a positive code with a message still returns false.
        QTest::newRow("retCode 1 is no wipe") << kAdmin << kAdmin << R"({"retCode":1,"msg":"已提交"})" << false;
        QTest::newRow("retCode 0") << kAdmin << kAdmin << R"({"retCode":0})" << true;
    }
    // The request must have been sent in every row, the refused ones included. The answer about
    // the number and the account thus comes from the server and not from a check before the call.
    void initFirm() {
        QFETCH(QString, account);
        QFETCH(QString, code);
        QFETCH(QString, reply);
        QFETCH(bool, wiped);
        FirmSandbox fx(account);
        if (!reply.isEmpty())
            fx.answer(QStringLiteral("POST"), QStringLiteral("sys/firm/init"), Json::parse(reply.toStdString()));
        QCOMPARE(QCoro::waitFor(Firm::initFirm(code)), wiped);
        const auto *sent = fx.lastRequest(QStringLiteral("sys/firm/init"));
        QVERIFY(sent);
        // The number travels encrypted.
        QVERIFY(!sent->body.contains(code.toUtf8()));
    }

    void firmChanges() {
        FirmSandbox fx;
        // Only two members are set. The comparison with the whole body below shows that unset
        // members are left out of the request.
        UpdateFirmArgs name{.name = QStringLiteral("锦绣服饰旗舰店"), .userName = QStringLiteral("王总")};
        QVERIFY(QCoro::waitFor(Firm::updateFirm(name)));
        QVERIFY((fx.lastRequest(QStringLiteral("sys/firm/update"))->jsonBody() == Json{{"name", "锦绣服饰旗舰店"}, {"user_name", "王总"}}));
        QCOMPARE(Firm::data.firmName, QString()); // the firm page updates it, not the call
        // An empty name is set, which is not the same as leaving it out: it is sent as a change
        // and refused.
        UpdateFirmArgs empty{.name = QString()};
        QVERIFY(!QCoro::waitFor(Firm::updateFirm(empty)));
        QVERIFY(QCoro::waitFor(Firm::updateFirmTrade(2)));
        QVERIFY(!QCoro::waitFor(Firm::updateFirmTrade(999)));
        // The sandbox remembers the accepted update, so a fresh load brings the new names into the
        // store.
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QCOMPARE(Firm::data.firmName, QStringLiteral("锦绣服饰旗舰店"));
        QCOMPARE(Firm::data.userName, QStringLiteral("王总"));

        QCoro::waitFor(Firm::loadTradeList());
        QCOMPARE(Firm::tradeList.size(), 4);
        QCOMPARE(*Firm::tradeList[1].name, QStringLiteral("食品饮料"));

        QCoro::waitFor(Firm::saveBlockList({202, 101}));
        QVERIFY((fx.lastRequest(QStringLiteral("home/block/list"))->jsonBody() == Json{{"id_list", {202, 101}}}));
    }

    void refreshConfigAwaitsTheConfiguration() {
        FirmSandbox fx;
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        // Drops the request of the preparing load, so that the lists below start with
        // refreshConfig() itself.
        fx.server().clearRequests();
        QCoro::waitFor(Firm::refreshConfig());
        QCOMPARE(fx.paths(), QStringList{kSystem}); // the rest is only started
        QVERIFY(fx.settle());
        // Skips the awaited configuration. The remaining three run at the same time, so they are
        // sorted before the comparison.
        QStringList rest = fx.paths().mid(1);
        rest.sort();
        QCOMPARE(rest, (QStringList{QStringLiteral("other/config/default_bill_info"),
                                    QStringLiteral("other/config/default_goods_info"), kInfo}));
    }

    void lookups() {
        FirmSandbox fx;
        QCOMPARE(QCoro::waitFor(Firm::loadSysClassType()).size(), 4);
        const auto license = QCoro::waitFor(Firm::loadLicense());
        QVERIFY(license && license->state == Opt<int>(1));
        // A successful reply without a state does not count as a license, so the lookup returns
        // nothing.
        fx.answer(QStringLiteral("GET"), QStringLiteral("sys/firm/license"),
                  Json{{"retCode", 0}, {"data", {{"firm_id", 10001}}}});
        QVERIFY(!QCoro::waitFor(Firm::loadLicense()));
        fx.answer(QStringLiteral("GET"), QStringLiteral("sys/firm/goods_class"), refusal("失败"));
        QVERIFY(QCoro::waitFor(Firm::loadSysClassType()).isEmpty());
        fx.answer(QStringLiteral("GET"), QStringLiteral("base/attr/type"), Json{{"retCode", 0}});
        // Puts one entry in place first, so that the empty list afterwards proves the load
        // replaced it even though the reply has no data.
        Firm::attrTypeList = {AttrTypeData()};
        QCoro::waitFor(Firm::initAttrType());
        QVERIFY(Firm::attrTypeList.isEmpty());
    }
};
KELVO_TEST_CLASS(TestFirmLoads);

#include "tst_firm_loads.moc"
