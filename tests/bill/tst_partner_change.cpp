#include "bill_save_fixture.h"
#include "model/cust_address_model.h"
#include "model/tp_model.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"

#include <QTest>

using namespace billtest;

namespace {

const QString kSaleQuestion = QStringLiteral("重选了客户，货品单价会根据客户报价类型及历史跟踪价更新，确认更新吗？");

TpData customer(int id) { return *QCoro::waitFor(TpModel::loadTp(id)); }

// List and discounted price of the first SKU of each line, and the bill's amount.
QString prices(const BM &bm) {
    QStringList parts;
    for (const auto &line : bm.cartGoodsList)
        parts << doubleToStr(line->skuList.first()->price) + u'/' + doubleToStr(line->skuList.first()->cartPrice());
    parts << doubleToStr(bm.cartTotal);
    return parts.join(u' ');
}

// The query values of the price look-ups sent so far, as "tp_id:level".
QStringList priceAsks(TestSandbox &sb) {
    QStringList asks;
    for (const auto &r : sb.server().requests())
        if (r.path == "base/price/track")
            asks << r.queryValue("tp_id") + ":" + r.queryValue("tp_level_id");
    return asks;
}

} // namespace

class TestPartnerChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { setGarmentShop(); }

    // A sale follows its customer's price level, and a price tracked for
    // that customer before that; addresses and account follow the customer.
    void saleRepricedByItsCustomer() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        QVERIFY(!bm.tp.id);
        addTshirts(bm, 79);
        addSocks(bm, 10, 12);
        bm.refreshTotal();
        QCOMPARE(prices(bm), QString("79/79 12/12 1621"));

        // 批发价; no longer traded with, so the user is asked first (and says yes).
        QCoro::waitFor(bm.changeTp(customer(4)));
        QCOMPARE(dialogs.questions, (QStringList{BM::stoppedCustomerQuestion(customer(4)), kSaleQuestion}));
        QCOMPARE(dialogs.shown.mid(2), (QStringList{"loading:正在刷更新货品价格...", "progress:0/2:正在更新第0行数据...",
                                                    "progress:1/2:正在更新第1行数据...", "close"}));
        QCOMPARE(prices(bm), QString("60/60 9.5/9.5 1235"));
        const auto gift = bm.cartGoodsList[0]->skuList.last();
        QCOMPARE(gift->cartState, 1);
        QCOMPARE(gift->cartPrice(), 0.0); // a gift stays free
        QCOMPARE(bm.custAddressList.size(), QCoro::waitFor(CustAddressModel::loadAddressList(4)).size());
        QVERIFY(bm.tpAccount);
        QCOMPARE(bm.foreDebt, storedDebt(sb, 4));

        QCoro::waitFor(bm.changeTp(customer(3))); // VIP价
        QCOMPARE(prices(bm), QString("55/55 8.8/8.8 1133"));
        QCoro::waitFor(bm.changeTp(customer(2))); // 批发价, and a price tracked on its sales
        QCOMPARE(prices(bm), QString("62/58.9 9.5/9.5 1214.1"));
        QCOMPARE(bm.foreDebt, storedDebt(sb, 2));
        QCOMPARE(bm.custAddress.id, std::optional<int>(12)); // the customer's default address
        QCOMPARE(priceAsks(sb), (QStringList{"4:3", "4:3", "3:4", "3:4", "2:3", "2:3"}));
    }

    void answeringNoKeepsPrices() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        dialogs.answer = false;
        BM bm;
        QCoro::waitFor(bm.newBillData(4));
        addSocks(bm, 10, 12);
        bm.refreshTotal();
        QCoro::waitFor(bm.changeTp(customer(2)));
        QCOMPARE(dialogs.questions, QStringList{kSaleQuestion});
        QCOMPARE(prices(bm), QString("12/12 120"));
        QVERIFY(priceAsks(sb).isEmpty());
        QCOMPARE(bm.tp.id, std::optional<int>(2));
        QCOMPARE(bm.custAddress.id, std::optional<int>(12));
        QCOMPARE(bm.foreDebt, storedDebt(sb, 2));

        // The same customer again: nothing asked, nothing loaded.
        const TpData again = customer(2);
        sb.server().clearRequests();
        dialogs.questions.clear();
        QCoro::waitFor(bm.changeTp(again));
        QVERIFY(sb.server().requests().isEmpty());
        QVERIFY(dialogs.questions.isEmpty());
    }

    // A supplier without price level re-prices at the firm's default level;
    // on a new bill without lines the change alone is no change of the bill.
    void supplierWithoutLevel() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        BM empty;
        QCoro::waitFor(empty.newBillData(1));
        TpData other = customer(302);
        other.levelId.reset();
        QCoro::waitFor(empty.changeTp(other));
        QVERIFY(dialogs.questions.isEmpty());
        QVERIFY(!empty.isChanged());
        QVERIFY(empty.custAddressList.isEmpty()); // a purchase has no delivery addresses

        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        addSocks(bm, 10, 5);
        bm.refreshTotal();
        QCoro::waitFor(bm.changeTp(other));
        QCOMPARE(dialogs.questions, QStringList{"重选了供应商，货品单价会根据历史跟踪价更新，确认更新吗？"});
        QCOMPARE(priceAsks(sb), QStringList{"302:2"});
        QCOMPARE(prices(bm), QString("12/12 120")); // the retail price of the default level
    }

    void clearTpKeepsAddressesAndDebt() {
        TestSandbox sb;
        signInAdmin(sb);
        BM bm;
        QCoro::waitFor(bm.newBillData(4, 2));
        QCoro::waitFor(bm.refreshCustAddress());
        const auto addresses = bm.custAddressList.size();
        bm.clearTp();
        QVERIFY(!bm.tp.id);
        QCOMPARE(bm.tp.debt, std::optional<double>(0.0));
        QVERIFY(!bm.tpAccount);
        QCOMPARE(bm.custAddressList.size(), addresses);
        QCOMPARE(bm.foreDebt, storedDebt(sb, 2));
    }

    // The delivery address of a stored sale changes on the service only.
    void deliveryAddressOfAStoredSale() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        ToastRecorder toasts;
        BM bm;
        QCoro::waitFor(bm.newBillData(4, 2));
        bm.custAddress.id = 12;
        addSocks(bm, 10, 12);
        QVERIFY(QCoro::waitFor(bm.saveBill(0)));
        const int id = *bm.effectBill.id;

        QVERIFY(QCoro::waitFor(bm.modifyTpAddress(id, 11)));
        const auto body = sb.server().requests().last().jsonBody();
        QCOMPARE(QString::fromStdString(body.dump()), QString(R"({"bill_id":)" + QString::number(id) + R"(,"tp_addr_id":11})"));
        QCOMPARE(bm.custAddress.id, std::optional<int>(12)); // the model is not changed
        BM back;
        QVERIFY(QCoro::waitFor(back.loadBillInfo(id, 4)));
        QCOMPARE(back.custAddress.id, std::optional<int>(11));
        QVERIFY(storeOf(sb).stockMoves().isEmpty());

        QVERIFY(!QCoro::waitFor(bm.modifyTpAddress(99999, 11)));
        QCOMPARE(toasts.texts(), QStringList{"单据不存在：99999"});
    }
};

KELVO_TEST_CLASS(TestPartnerChange);
#include "tst_partner_change.moc"
