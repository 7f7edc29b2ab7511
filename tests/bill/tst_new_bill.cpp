/*
 * Tests what a bill holds after newBillData() for the types 1 to 16, and how its partner account,
 * addresses, open bills and write-offs are loaded afterwards. Known defaults are written to static
 * Firm fields, which outlive a test, so init() sets them again before each case. The network tests
 * create a sandbox and sign in before awaiting a call on the bill. Expected values come from the
 * fixed defaults, from a separate call to the same sandbox, or from the requests it recorded, so
 * requests made by a test's own checks count as well.
 */
#include "bill_fixture.h"
#include "clock/clock.h"
#include "model/cust_address_model.h"
#include "model/tp_model.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

using namespace billtest;

namespace {

// The garment shop's defaults for new bills.
void setFirmDefaults() {
    WhseData whse;
    whse.id = 1;
    whse.name = QStringLiteral("四季青总仓");
    whse.address = QStringLiteral("杭州市上城区"); // the model takes id and name only
    Firm::defaultWarehouse = whse;
    OwnerData owner;
    owner.id = 3;
    owner.name = QStringLiteral("林店长");
    // Set so that the tests can tell a copy of id and name from the full record: the bill's owner
    // must come out without it.
    owner.tel = QStringLiteral("13800000003");
    Firm::defaultOwner = owner;
    TpData customer;
    customer.id = 2;
    Firm::defaultCustomer = customer;
    // The inserts below replace only the keys 1 to 16, so clearing first drops any other entry a
    // real load may have left.
    Firm::billConfigList.clear();
    // The empty first entry lets the type number serve as the index. Types 7 to 16 get no short
    // name and so test the fallback.
    const QStringList shortNames{"", "进货", "退货", "订货", "销售", "退货", "订货"};
    for (int type = 1; type <= 16; ++type) {
        BillConfigData c;
        c.typeId = type;
        if (type <= 6)
            c.shortName = shortNames[type];
        // Action numbers index this comma-separated list from 0. Type 5 has two entries, so its
        // action 2 has no name.
        c.statusName = type == 5 ? QStringLiteral("存草稿,退货") : QStringLiteral("存草稿,下单,发货");
        Firm::billConfigList.insert(type, c);
    }
}

int requestsTo(TestSandbox &sb, const QString &path) { return nettest::countRequests(sb, path); }

// The customer's default address, else the first; none without addresses.
std::optional<int> defaultAddressId(const QList<CustomerAddressData> &list) {
    // A missing default flag counts as not default, and the first flagged address wins. The tests
    // use this to work out the expected id instead of fixing one.
    for (const auto &a : list)
        if (a.defAddress.value_or(false))
            return a.id;
    return list.isEmpty() ? std::nullopt : list.first().id;
}

} // namespace

class TestNewBill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row too, so a test may overwrite or reset the Firm fields without
    // affecting the next one.
    void init() {
        setFirmDecimals();
        setUser();
        setFirmDefaults();
    }

    // The head of a new bill of every type, from the firm's defaults and the
    // sandbox's partners, accounts and addresses.
    void headOfEachType_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("tpId");           // 0: no partner
        QTest::addColumn<bool>("goodsWarehouse"); // the default warehouse
        QTest::addColumn<bool>("productWarehouse");
        QTest::addColumn<QString>("cashParent");
        QTest::addColumn<QString>("expenseParent");
        QTest::addColumn<QStringList>("stateNames");
        // Expected for the types whose configuration has no short name: the first state falls back
        // to the sale wording, and the gift state stays second.
        const QStringList sold{"销售", "赠送"};
        // Types 1 to 3 start with partner 301 and types 4 to 6 with customer 2. From type 7 on a
        // new bill has no partner.
        QTest::newRow("1 purchase") << 1 << 301 << true << false << "10" << "" << QStringList{"进货", "赠送"};
        QTest::newRow("2 purchase return") << 2 << 301 << true << false << "10" << "" << QStringList{"退货", "赠送"};
        QTest::newRow("3 purchase order") << 3 << 301 << true << false << "10" << "" << QStringList{"订货", "赠送"};
        QTest::newRow("4 sale") << 4 << 2 << true << false << "10" << "" << QStringList{"销售", "赠送"};
        QTest::newRow("5 sale return") << 5 << 2 << true << false << "10" << "" << QStringList{"退货", "赠送"};
        QTest::newRow("6 sale order") << 6 << 2 << true << false << "10" << "" << QStringList{"订货", "赠送"};
        QTest::newRow("7 transfer") << 7 << 0 << true << false << "" << "" << sold;
        QTest::newRow("8 stock gain") << 8 << 0 << true << false << "" << "" << sold;
        QTest::newRow("9 stock loss") << 9 << 0 << true << false << "" << "" << sold;
        QTest::newRow("10 stock check") << 10 << 0 << true << false << "" << "" << sold;
        // Assembly is the one row here that also fills the second warehouse, from the same default
        // as the first.
        QTest::newRow("11 assembly") << 11 << 0 << true << true << "" << "" << sold;
        QTest::newRow("12 stock") << 12 << 0 << true << false << "" << "" << sold;
        QTest::newRow("13 payment") << 13 << 0 << false << false << "10" << "" << sold;
        QTest::newRow("14 receipt") << 14 << 0 << false << false << "10" << "" << sold;
        // Types 15 and 16 load a second subject list under their own parent code besides the cash
        // list. Types 7 to 12 load neither list.
        QTest::newRow("15 expense") << 15 << 0 << false << false << "10" << "6403" << sold;
        QTest::newRow("16 other income") << 16 << 0 << false << false << "10" << "6003" << sold;
    }
    void headOfEachType() {
        QFETCH(int, typeId);
        QFETCH(int, tpId);
        QFETCH(bool, goodsWarehouse);
        QFETCH(bool, productWarehouse);
        QFETCH(QString, cashParent);
        QFETCH(QString, expenseParent);
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        // Waits for the whole call, including the requests it makes, so everything below reads a
        // finished bill.
        QCoro::waitFor(bm.newBillData(typeId));

        QCOMPARE(bm.typeId, typeId);
        QTEST(bm.cartStateNames, "stateNames");
        QVERIFY(bm.editable);
        QVERIFY(!bm.saved);
        QCOMPARE(bm.id, 0);
        QCOMPARE(bm.status, 0);
        // The bill takes its own reading of the clock, so the two times can differ slightly; qAbs
        // covers a difference in either direction.
        QVERIFY(qAbs(bm.date.secsTo(Clock::now())) < 60);
        QCOMPARE(bm.makerName, QString("林店长"));
        QCOMPARE(bm.shopId, std::optional<int>(1));
        QCOMPARE(bm.owner.id, std::optional<int>(3));
        QCOMPARE(bm.owner.name, std::optional<QString>("林店长"));
        QVERIFY(!bm.owner.tel); // a copy of id and name, not the firm's record

        QCOMPARE(bm.warehouse.id, goodsWarehouse ? std::optional<int>(1) : std::nullopt);
        QVERIFY(!bm.warehouse.address);
        QCOMPARE(bm.warehouseEx().id, productWarehouse ? std::optional<int>(1) : std::nullopt);
        QCOMPARE(bm.warehouseEx().name, productWarehouse ? std::optional<QString>("四季青总仓") : std::nullopt);

        QCOMPARE(bm.cash.parCode, cashParent);
        // A subject list has rows exactly when a parent code is expected; an empty code means the
        // list was not loaded.
        QCOMPARE(bm.cash.items.isEmpty(), cashParent.isEmpty());
        QCOMPARE(bm.expenses.parCode, expenseParent);
        QCOMPARE(bm.expenses.items.isEmpty(), expenseParent.isEmpty());

        // Without a partner the debt must be 0 and not absent, and the service must not be asked
        // for an account. The remaining checks need a partner, so the case ends here.
        if (tpId == 0) {
            QVERIFY(!bm.tp.id);
            QCOMPARE(bm.tp.debt, std::optional<double>(0.0));
            QVERIFY(!bm.tpAccount);
            QCOMPARE(requestsTo(sb, "report/account/total"), 0);
            return;
        }
        QCOMPARE(bm.tp.id, std::optional<int>(tpId));
        // Reads the expected debt from the same sandbox, so no figure is fixed here. It sends its
        // own account request, which is why the request count is checked only in the branch above.
        const auto account = QCoro::waitFor(TpModel::loadAccountTotal(tpId));
        QVERIFY(bm.tpAccount);
        QCOMPARE(bm.foreDebt, account->debt.value_or(0));
        // On a new bill both stored figures equal the previous debt, as the bill has not added
        // anything yet.
        QCOMPARE(bm.originJson["fore_debt"].get<double>(), bm.foreDebt);
        QCOMPARE(bm.originJson["total_debt"].get<double>(), bm.foreDebt);
        // Sale types also load the customer's addresses and pick one. The other types with a
        // partner must leave the list empty and send no address request.
        if (BillGroup::isSale(typeId)) {
            const auto addresses = QCoro::waitFor(CustAddressModel::loadAddressList(tpId));
            QCOMPARE(bm.custAddressList.size(), addresses.size());
            QCOMPARE(bm.custAddress.id, defaultAddressId(addresses));
        } else {
            QVERIFY(bm.custAddressList.isEmpty());
            QCOMPARE(requestsTo(sb, "base/customer/address"), 0);
        }
    }

    // The defaults as the firm store loads them from the sandbox after login.
    void defaultsLoadedByTheFirm() {
        TestSandbox sb;
        nettest::signIn(sb, QStringLiteral("13800138000"));
        // These loads replace what init() wrote. The configuration is needed as well as the
        // defaults, since type 1 takes its supplier from it further down.
        QVERIFY(QCoro::waitFor(Firm::loadFirmConfig()));
        QCoro::waitFor(Firm::loadBillDefaultInfo());
        QCoro::waitFor(Firm::loadBillConfig());
        // These are dereferenced below; a failed QVERIFY leaves the function, so they are not read
        // while empty.
        QVERIFY(Firm::defaultCustomer && Firm::defaultWarehouse && Firm::defaultOwner);
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        QCOMPARE(bm.tp.id, Firm::defaultCustomer->id);
        QCOMPARE(bm.tp.name, std::optional<QString>("零售客户"));
        QCOMPARE(bm.cartStateNames, (QStringList{*Firm::billConfigList[4].shortName, "赠送"}));
        QCOMPARE(bm.warehouse.id, Firm::defaultWarehouse->id);
        QCOMPARE(bm.warehouse.name, Firm::defaultWarehouse->name);
        QCOMPARE(bm.owner.id, Firm::defaultOwner->id);
        QVERIFY(!bm.custAddress.id); // the walk-in customer has no address
        QCOMPARE(bm.foreDebt, 0.0);
        // Reuses the bill that was a sale, so the customer, debt and state names of the first call
        // must all be replaced.
        QCoro::waitFor(bm.newBillData(1));
        QCOMPARE(bm.tp.id, std::optional<int>(*Firm::config->defaultSplId));
        QCOMPARE(bm.foreDebt, storedDebt(sb, 301));
        QCOMPARE(bm.cartStateNames, (QStringList{*Firm::billConfigList[1].shortName, "赠送"}));
        // Puts the fixed defaults back, since the loads above changed fields shared with other
        // tests.
        setFirmDefaults();
    }

    // Subjects load once per model.
    void subjectsLoadOnce() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        QCoro::waitFor(bm.newBillData(15));
        bm.expenses.setMoney(0, 88);
        // The second call on the same bill must keep the two loaded lists but drop the 88 entered
        // on one of them.
        QCoro::waitFor(bm.newBillData(15));
        QCOMPARE(requestsTo(sb, "base/subject/list"), 2); // cash "10" and expenses "6403"
        QCOMPARE(*bm.expenses.items[0]->money, 0.0);       // cleared by the new bill
    }

    // A given partner; a money bill then loads the partner's open bills.
    void givenPartnerOnMoneyBills_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("tpId");
        QTest::addColumn<QString>("cashOrPay");
        QTest::newRow("receipt") << 14 << 2 << "0";
        QTest::newRow("payment") << 13 << 301 << "1";
    }
    void givenPartnerOnMoneyBills() {
        QFETCH(int, typeId);
        QFETCH(int, tpId);
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        QCoro::waitFor(bm.newBillData(typeId, tpId));
        QCOMPARE(bm.tp.id, std::optional<int>(tpId));
        QCOMPARE(requestsTo(sb, "report/account/bill"), 1);
        // Other requests may come after this one, so the whole record is searched instead of
        // reading the last entry.
        for (const auto &r : sb.server().requests())
            if (r.path == "report/account/bill")
                QTEST(r.queryValue("cash_or_pay"), "cashOrPay");
        const auto open = QCoro::waitFor(TpModel::loadAccountBill(tpId, typeId == 14 ? 0 : 1));
        QCOMPARE(bm.writeOffBillList.size(), open.size());
        QVERIFY(bm.custAddressList.isEmpty()); // only a sale's default customer brings addresses
        // The debt after the receipt of the whole previous debt is zero.
        QVERIFY(!bm.cash.items.isEmpty());
        // With no amount given, the row takes the partner's whole debt. If that is 100, billDebt()
        // becomes -100 and the sum checked below is exactly 0.
        bm.cash.setSelect(0, true, 0, bm);
        QCOMPARE(bm.foreDebt + bm.billDebt(), 0.0);
    }

    // A partner the service does not return leaves the one there was.
    void unknownPartnerKeepsPrevious() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        QCOMPARE(bm.tp.id, std::optional<int>(2));
        // The bill already has customer 2 from the first call; a lookup that finds nobody must not
        // clear it.
        QCoro::waitFor(bm.newBillData(4, 99999));
        QCOMPARE(bm.tp.id, std::optional<int>(2));
        Firm::defaultCustomer.reset();
        // A payment has no default partner, so the customer left on the same bill must now be
        // gone.
        QCoro::waitFor(bm.newBillData(13));
        QVERIFY(!bm.tp.id);
    }

    void actionNames() {
        // Needs no sandbox: the names are read from the status text that init() put in the
        // configuration.
        BM bm;
        bm.typeId = 5;
        QCOMPARE(bm.getActionName(0), QString("存草稿"));
        QCOMPARE(bm.getActionName(1), QString("退货"));
        QCOMPARE(bm.getActionName(2), QString());
        // A type without a configuration entry gives an empty name.
        bm.typeId = 99;
        QCOMPARE(bm.getActionName(0), QString());
    }

    void addressChoice_data() {
        QTest::addColumn<int>("tpId");
        QTest::addColumn<int>("pick"); // -1: none given, -2: an id that is not there, else the index
        QTest::newRow("default") << 2 << -1;
        QTest::newRow("by id") << 2 << 1;
        // An id that is given but not found falls back to the first address, not to the one marked
        // default.
        QTest::newRow("unknown id: the first") << 2 << -2;
        QTest::newRow("no addresses") << 11 << -1;
    }
    void addressChoice() {
        QFETCH(int, tpId);
        QFETCH(int, pick);
        TestSandbox sb;
        nettest::signIn(sb);
        // Loaded before the bill refreshes, so that an index in the data row can be turned into a
        // real id. Picking index 1 needs at least two addresses for this customer.
        const auto list = QCoro::waitFor(CustAddressModel::loadAddressList(tpId));
        BM bm;
        bm.typeId = 4;
        bm.tp.id = tpId;
        std::optional<int> id;
        std::optional<int> expected;
        if (pick >= 0) {
            id = list[pick].id;
            expected = id;
        } else if (pick == -2) {
            id = 987654;
            expected = list.first().id;
        } else {
            expected = defaultAddressId(list);
        }
        // Passing no id asks for the default address; the other two cases pass one.
        QCoro::waitFor(bm.refreshCustAddress(id));
        QCOMPARE(bm.custAddressList.size(), list.size());
        QCOMPARE(bm.custAddress.id, expected);
    }

    // Without a customer nothing is asked: the service would answer every address.
    void noCustomerNoAddresses() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 4;
        // A leftover entry makes the check meaningful: the list must be cleared, not merely stay
        // empty.
        bm.custAddressList.append(CustomerAddressData());
        QCoro::waitFor(bm.refreshCustAddress());
        QVERIFY(bm.custAddressList.isEmpty());
        QCOMPARE(requestsTo(sb, "base/customer/address"), 0);
    }

    // A posted bill keeps the previous debt it was loaded with.
    void postedBillKeepsForeDebt() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 4;
        bm.tp.id = 2;
        // Status 1 stands for a posted bill and 0 for a draft. The account is still loaded here,
        // but the 12.5 must survive and nothing may be written to originJson.
        bm.status = 1;
        bm.foreDebt = 12.5;
        QCoro::waitFor(bm.refreshTpAccount());
        QVERIFY(bm.tpAccount);
        QCOMPARE(bm.foreDebt, 12.5);
        QVERIFY(!bm.originJson.contains("fore_debt"));
        bm.typeId = 7; // no partner account on a transfer
        // Cleared so that the check below would notice if the refresh loaded an account for a
        // transfer.
        bm.tpAccount.reset();
        QCoro::waitFor(bm.refreshTpAccount());
        QVERIFY(!bm.tpAccount);
    }

    void failedAccountLeavesNone() {
        TestSandbox sb;
        nettest::signIn(sb);
        ToastRecorder toasts;
        BM bm;
        bm.typeId = 1;
        bm.tp.id = 301;
        // Starts away from zero to show that a failed load resets the previous debt and does not
        // keep the old figure.
        bm.foreDebt = 9;
        // The refusal has to be queued before the refresh, because it answers the next request to
        // that path.
        sb.server().answerNext("GET", "report/account/total", SandboxReply::refusal("往来账户暂不可用"));
        QCoro::waitFor(bm.refreshTpAccount());
        QVERIFY(!bm.tpAccount);
        QCOMPARE(bm.foreDebt, 0.0);
        QCOMPARE(toasts.texts(), QStringList{"往来账户暂不可用"});
    }

    // A posted money bill shows its stored write-offs with nothing left to select.
    void postedReceiptWriteOffs() {
        TestSandbox sb;
        nettest::signIn(sb);
        BM bm;
        bm.typeId = 14;
        bm.tp.id = 2;
        bm.status = 1;
        BillInfoDataWriteOff w;
        w.id = 9;
        w.code = QStringLiteral("XS202605160001");
        // The stored figures belong together: 300 in total, less 100 in cash, leaves the 200
        // written off.
        w.finalTotal = 300;
        w.cashMoney = 100;
        w.writeMoney = 200;
        w.writeBillId = 70002;
        bm.writeOffList = {w};
        QCoro::waitFor(bm.refreshTpAccount());
        // The row is built from the stored write-off without asking for open bills. It keeps the
        // 200 but shows no cash and nothing open, although the stored entry has cash of 100.
        QCOMPARE(bm.writeOffBillList.size(), 1);
        QCOMPARE(bm.writeOffBillList[0].writeMoney, 200.0);
        QCOMPARE(bm.writeOffBillList[0].cashMoney, 0.0);
        QCOMPARE(bm.writeOffBillList[0].unTotal, 0.0);
        QVERIFY(!bm.writeOffBillList[0].select);
        QCOMPARE(requestsTo(sb, "report/account/bill"), 0);

        // A draft marks the stored write-off on the open bill it settles.
        bm.status = 0;
        const auto open = QCoro::waitFor(TpModel::loadAccountBill(2, 0));
        // The stored entry must carry the id of a bill that is really open, since that is how the
        // draft finds the row to mark.
        w.writeBillId = *open[0].id;
        // Writes off the whole open amount, total less cash, so the row must end with nothing left
        // and be selected.
        w.writeMoney = NumUtil::subtract(open[0].finalTotal, open[0].cashMoney);
        bm.writeOffList = {w};
        QCoro::waitFor(bm.refreshWriteOffBill());
        QCOMPARE(bm.writeOffBillList[0].writeMoney, w.writeMoney);
        QCOMPARE(bm.writeOffBillList[0].unTotal, 0.0);
        QVERIFY(bm.writeOffBillList[0].select);

        ToastRecorder toasts;
        // Without a partner the refresh asks the user to choose a customer first.
        bm.tp.id.reset();
        QCoro::waitFor(bm.refreshWriteOffBill());
        QCOMPARE(toasts.texts(), QStringList{"请先选择客户"});
    }
};

KELVO_TEST_CLASS(TestNewBill);
#include "tst_new_bill.moc"
