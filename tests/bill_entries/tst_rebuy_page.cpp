#include "entries_fixture.h"
#include "model/bill/rebuy_cart_model.h"
#include "model/tp_model.h"
#include "pages/bill/cart/bill_rebuy_page.h"
#include "support/test_registry.h"

using namespace entries;

namespace rebuy_test {

// The form of a type for 杭州四季青服饰批发部, after a posted sale of theirs.
GoodsBillForm *openFor(EntriesHost &h, int typeId) {
    GoodsBillForm *f = h.open(typeId);
    if (!f)
        return nullptr;
    QCoro::waitFor(f->bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
    f->headProvider.refresh();
    return f;
}

BillRebuyPage *pageOf(EntriesHost &h) {
    BillRebuyPage *page = nullptr;
    waitUntil([&] {
        page = dynamic_cast<BillRebuyPage *>(h.win->findChild<QWidget *>(QStringLiteral("BillRebuyPage")));
        return page && !page->isLoading && page->rowCount() > 0;
    });
    return page;
}

BillRebuyPage *openPage(EntriesHost &h, GoodsBillForm *f) {
    clickButton(entry<ComboCustomer>(f)->rebuyButton());
    return pageOf(h);
}

int rowsOfBill(BillRebuyPage *page, int billId) {
    int n = 0;
    for (const BillRebuyData &r : page->dataList)
        n += *r.billId == billId;
    return n;
}

// A sale to customer 2 with a line of −2 and a line holding a gift of 3.
int saleWithReturnsAndGifts(TestSandbox &sb) {
    return saveBill(4, 1, [&](BM &bm) {
        const Json &plain = plainGoods(sb);
        auto back = addLine(bm, idOf(plain));
        addSku(*back, firstSpec(plain), 0, 0, -2);
        const Json &colour = colourGoods(sb);
        auto line = addLine(bm, idOf(colour));
        addSku(*line, firstSpec(colour), idOf(colour["size"][0]), idOf(colour["color"][0]), 1, nameOf(colour["size"][0]),
               nameOf(colour["color"][0]));
        line->setCartState(1);
        addSku(*line, firstSpec(colour), idOf(colour["size"][1]), idOf(colour["color"][0]), 3, nameOf(colour["size"][1]),
               nameOf(colour["color"][0]));
        line->setCartState(0);
    }, 2);
}

} // namespace rebuy_test

class TestRebuyPage : public QObject {
    Q_OBJECT
private slots:
    // A sale return lists the customer's sales; unfolding twice asks once;
    // "整单退货" of a folded bill loads, unfolds and fills in one press.
    void returnByBill() {
        EntriesHost h;
        h.bills().forgetAll();
        const int first = postedSale(h.sb);
        const int second = postedSale(h.sb);
        GoodsBillForm *f = rebuy_test::openFor(h, 5);
        QVERIFY(f);
        h.clearRequests();
        BillRebuyPage *page = rebuy_test::openPage(h, f);
        QVERIFY(page);
        const auto lists = h.requests("GET", "bill/rebuy/bill");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(queryOf(lists[0], "type_id"), QString("4"));
        QCOMPARE(queryOf(lists[0], "tp_id"), QString("2"));
        QCOMPARE(queryOf(lists[0], "page_size"), QString("20"));
        QCOMPARE(page->rowCount(), 2);
        QCOMPARE(*page->dataList.first().billId, second); // newest first

        QCoro::waitFor(page->toggleBill(first));
        QCoro::waitFor(page->toggleBill(first));
        QCoro::waitFor(page->toggleBill(first));
        QCOMPARE(h.requests("GET", "bill/rebuy/goods").size(), 1);
        QCOMPARE(rebuy_test::rowsOfBill(page, first), 1); // one goods line, shown
        QVERIFY(*page->dataList.last().expand);

        QWidget *header = page->billHeader(second);
        QVERIFY(header);
        clickButton(header->findChild<ExIconButton *>(QStringLiteral("wholeBill")));
        QVERIFY(waitUntil([&] { return !page->cart().goodsList.isEmpty(); }));
        QCOMPARE(h.requests("GET", "bill/rebuy/goods").size(), 2);
        QVERIFY(*page->dataList.first().expand);
        const CartGoods &line = *page->cart().goodsList.first();
        QCOMPARE(line.skuList.size(), 2);
        QCOMPARE(page->cart().qty, 7.0); // 3 and 4 of the earlier sale
        QVERIFY(page->sumText()->text().contains(QStringLiteral("下单数量：┋7┋")));
    }

    // Lines below 0 are named, gifts reported; "去下单 " fills the bill and
    // the grid and footer follow; doing it all again adds nothing twice.
    void fillAndPlaceTwice() {
        EntriesHost h;
        h.bills().forgetAll();
        const int bill = rebuy_test::saleWithReturnsAndGifts(h.sb);
        QVERIFY(bill);
        GoodsBillForm *f = rebuy_test::openFor(h, 4);
        QVERIFY(f);
        for (int round = 0; round < 2; ++round) {
            h.dialogs.notices.clear();
            BillRebuyPage *page = rebuy_test::openPage(h, f);
            QVERIFY(page);
            clickButton(page->billHeader(bill)->findChild<ExIconButton *>(QStringLiteral("wholeBill")));
            QVERIFY(waitUntil([&] { return h.dialogs.notices.size() == 2; }));
            QVERIFY(h.dialogs.notices[0].contains(QStringLiteral("有以下商品数量小于0，无法添加。")));
            QVERIFY(h.dialogs.notices[0].contains(nameOf(plainGoods(h.sb))));
            QCOMPARE(h.dialogs.notices[1], QStringLiteral("提示：有数量为 3 的赠品未参与。"));
            QCOMPARE(page->cart().goodsList.size(), 1);
            clickButton(page->orderButton());
            QVERIFY(waitUntil([&] { return !h.win->findChild<QWidget *>(QStringLiteral("BillRebuyPage")); }));
            QVERIFY(waitUntil([&] { return rowsOf(f->gridController).size() == 2; })); // the line's SKU and the entry row
            QCOMPARE(f->bm.cartGoodsList.size(), 1);
            QCOMPARE(f->bm.qty, 1.0);
            // The footer follows the bill: its cash entry reads the new total.
            QCOMPARE(entry<BillDiscountWidget>(f)->value(), BillDiscountWidget::summary(f->bm));
            QVERIFY(f->bm.finalTotal > 0);
        }
    }

    // Two bills made in the same second are two groups; a bill whose goods
    // cannot be had keeps its header, folded, and loads when asked again.
    void groupsAndFailedGoods() {
        EntriesHost h;
        h.bills().forgetAll();
        const int a = postedSale(h.sb);
        const int b = postedSale(h.sb);
        const QString same = QString::fromStdString(h.bills().find(a).value("create_time", std::string()));
        (*h.bills().edit(b))["create_time"] = same.toStdString();
        GoodsBillForm *f = rebuy_test::openFor(h, 4);
        QVERIFY(f);
        BillRebuyPage *page = rebuy_test::openPage(h, f);
        QVERIFY(page);
        QTest::qWait(50);
        QTRY_VERIFY(page->billHeader(a));
        QVERIFY(page->billHeader(b));

        h.sb.server().answerNext("GET", "bill/rebuy/goods", SandboxReply::refusal(QStringLiteral("单据不存在")));
        QCoro::waitFor(page->toggleBill(a));
        QCOMPARE(rebuy_test::rowsOfBill(page, a), 1);
        QVERIFY(!page->dataList[page->dataList.size() - 1].loadDetail);
        QVERIFY(page->billHeader(a));
        for (const BillRebuyData &r : page->dataList)
            QVERIFY(!r.loadDetail && !*r.expand);
        QCoro::waitFor(page->toggleBill(a));
        QVERIFY(waitUntil([&] {
            for (const BillRebuyData &r : page->dataList)
                if (*r.billId == a && r.loadDetail && *r.expand)
                    return true;
            return false;
        }));
        // An empty cart places nothing.
        clickButton(page->orderButton());
        QVERIFY(h.toasts.texts().contains(QStringLiteral("没有选择任何商品")));
    }
};

KELVO_TEST_CLASS(TestRebuyPage);
#include "tst_rebuy_page.moc"
