/*
 * Runs the bill editor's save from end to end against a sandbox service and checks what is sent,
 * stored, shown and left in the bill object. The save and read-back tests sign in, fill a bill,
 * call saveBill and then load it into a second object or ask the sandbox store what moved. The
 * checks table pairs a bill builder with the one toast or question expected, and its rows run
 * through a single test that declines questions. Recorders stand in for dialogs and toasts, so a
 * test sets the answer before it saves. Text snapshots of a bill taken before and after a save
 * show whether a stopped save altered it.
 */
#include "bill_save_fixture.h"
#include "clock/clock.h"
#include "sandbox_world.h"
#include "json/compact_json.h"
#include "model/tp_model.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"

#include <QTest>
#include <functional>

using namespace billtest;

namespace {


// The print map without the times the client and the service each stamp.
QString headText(const BM &bm) {
    // The map is a copy, so erasing keys here leaves the bill itself untouched.
    auto map = bm.toJson();
    map.erase("create_time");
    map.erase("account_time");
    return text(map);
}

// Everything of the bill the user typed or chose, as text.
QString typed(const BM &bm) {
    // The print map alone would miss a lost id, status, code or time, so these are added next to
    // it, and the lines, money rows and attachments follow one by one.
    QStringList parts{text(bm.toJson()), QString::number(bm.id), QString::number(bm.status), bm.code,
                      bm.createTime, bm.accountTime};
    for (const auto &line : bm.cartGoodsList)
        parts << text(line->toJson());
    for (const auto &item : bm.cash.items)
        parts << text(item->toJson());
    // A size of -1 marks a picture without bytes, which keeps it apart from an empty one with size
    // 0. A save that dropped the bytes would therefore change the text.
    for (const auto &img : bm.attachList)
        parts << QStringLiteral("%1|%2|%3").arg(img.path, img.name).arg(img.bytes ? img.bytes->size() : -1);
    return parts.join(u'\n');
}

TpData partner(int id, const QString &name) {
    TpData tp;
    tp.id = id;
    tp.name = name;
    return tp;
}

// A row with money counts as selected and a row of 0 does not, so cashItem(0) is a cash row the
// user left blank.
std::shared_ptr<SubjectItem> cashItem(double money) {
    auto item = std::make_shared<SubjectItem>();
    item->code = QStringLiteral("1001");
    item->name = QStringLiteral("现金");
    item->money = money;
    item->isSelect = money != 0;
    return item;
}

// A bill of the checks table: its type with a partner of the right kind, the
// default warehouse, and nothing else unless the case adds it.
void baseBill(BM &bm, int typeId) {
    // The type is set here, and the groups below use it to choose the partner. Cases that test a
    // missing partner or warehouse clear it after this call.
    bm.typeId = typeId;
    bm.warehouse = *Firm::defaultWarehouse;
    if (BillGroup::customerRequired.contains(typeId))
        bm.tp = partner(2, QStringLiteral("杭州四季青服饰批发部"));
    if (BillGroup::supplierRequired.contains(typeId))
        bm.tp = partner(301, QStringLiteral("广州新塘制衣厂"));
    // The blank cash row does not count as an entry: the case with nothing entered has it too and
    // is still refused for having no detail.
    bm.cash.items = {cashItem(0)};
}

// Replaces the blank row from baseBill, so it has to be called after it. The sum is refreshed
// because the rows are assigned directly.
void withCash(BM &bm, double money) {
    bm.cash.items = {cashItem(money)};
    bm.cash.refreshMoney();
}

// One row of the checks table. `build` fills an empty bill and `status` is what saveBill is asked
// for. An empty toast or question means that none may appear, and the test compares both.
struct Case {
    const char *name;
    std::function<void(BM &)> build;
    int status;
    const char *acName; // "" none
    const char *toast;
    const char *question;
};

// The list is built once and shared by the data function, which reads names and indexes, and the
// test, which runs the builder. The builders run only inside the test, after init() and the
// sign-in.
const QList<Case> &checkCases() {
    static const QList<Case> cases{
        {"seven attachments",
         [](BM &bm) {
             // Seven pictures are one more than the six allowed, and the bill is otherwise
             // complete, so the limit is what stops it.
             baseBill(bm, 1);
             addSocks(bm);
             for (int i = 0; i < 7; ++i)
                 bm.attachList << newPicture();
         },
         1, "", "单据附件文件不能超过6个", ""},
        {"six attachments and one taken away",
         [](BM &bm) {
             baseBill(bm, 1);
             addSocks(bm);
             for (int i = 0; i < 6; ++i)
                 bm.attachList << ImgData::fromName(QStringLiteral("attach/10001/a%1.png").arg(i));
             // The list holds seven entries, but the last has lost its path. The save goes on to
             // its closing question, so an entry without a path is not counted towards the six.
             bm.attachList << ImgData::fromName(QStringLiteral("attach/10001/gone.png"));
             bm.attachList.last().path.clear();
             // An id other than 0 makes this a stored bill, and a stored bill is asked to confirm
             // its action. With id 0 the closing question would not come.
             bm.id = 7;
         },
         1, "进货入库", "", "进货入库后 将更改库存  将产生往来账 确认进货入库吗？"},
        {"transfer within one warehouse",
         [](BM &bm) {
             baseBill(bm, 7);
             // Source and destination are both the default warehouse, which the transfer check
             // refuses before it looks at the lines.
             bm.setWarehouseEx(*Firm::defaultWarehouse);
             addSocks(bm);
         },
         1, "", "调拨单出货和入货仓不能相同!", ""},
        {"transfer without warehouses",
         [](BM &bm) {
             baseBill(bm, 7);
             // Neither side is set now, and two unset warehouses count as the same one, so the
             // message is that of the case above.
             bm.warehouse = WhseData();
             addSocks(bm);
         },
         1, "", "调拨单出货和入货仓不能相同!", ""},
        {"sale without customer",
         [](BM &bm) {
             baseBill(bm, 4);
             bm.tp = TpData();
             addSocks(bm);
         },
         1, "", "必须选择客户", ""},
        {"receipt without customer",
         [](BM &bm) {
             baseBill(bm, 14);
             bm.tp = TpData();
             withCash(bm, 100);
         },
         1, "", "必须选择客户", ""},
        {"purchase without supplier",
         [](BM &bm) {
             baseBill(bm, 1);
             // Saved with status 0, which shows that a draft needs its supplier too.
             bm.tp = TpData();
             addSocks(bm);
         },
         0, "", "必须选择供应商", ""},
        {"line without warehouse",
         [](BM &bm) {
             baseBill(bm, 4);
             // The bill keeps its warehouse and only the line loses its own: 0 counts as none. The
             // message names the goods so that the user can find the line.
             addTshirts(bm).whseId = 0;
         },
         0, "", "男士纯棉圆领T恤必须选择仓库", ""},
        {"transfer line without the warehouse it goes to",
         [](BM &bm) {
             baseBill(bm, 7);
             // The destination differs from the source, so the same-warehouse check passes.
             // Setting it on the bill does not fill it in on the line, and the line is what gets
             // refused.
             bm.setWarehouseEx(warehouse(2, QStringLiteral("中山路门店仓")));
             addSocks(bm);
         },
         1, "", "精梳棉船袜必须选择调入仓库", ""},
        {"quantity too large",
         [](BM &bm) {
             baseBill(bm, 9);
             // At a price of 0.1 the amount is only 1000000, so it is the quantity that stops the
             // bill.
             addSocks(bm, 10000000, 0.1);
         },
         1, "", "精梳棉船袜数量输入过大，无法保存", ""},
        {"amount too large",
         [](BM &bm) {
             baseBill(bm, 4);
             // The reverse of the case above: a quantity of 2 is harmless, but 2 × 50000000 gives
             // an amount of 100000000.
             addSocks(bm, 2, 50000000);
         },
         1, "", "精梳棉船袜金额输入过大，无法保存", ""},
        {"nothing entered", [](BM &bm) { baseBill(bm, 8); }, 1, "", "没有录入任何明细数据!", ""},
        {"sale paid above what is owed",
         [](BM &bm) {
             baseBill(bm, 4);
             // 10 × 12 makes 120 owed, and the 300 paid is more than that.
             addSocks(bm, 10, 12);
             withCash(bm, 300);
         },
         1, "", "", "收款金额大于欠款，确认继续吗？"},
        {"receipt above the debt",
         [](BM &bm) {
             baseBill(bm, 14);
             // A receipt has no goods, so the 300 is measured against the earlier debt of 100.
             bm.foreDebt = 100;
             withCash(bm, 300);
         },
         1, "", "", "收款金额大于欠款，确认继续吗？"},
        {"receipt above the debt asks before its write-offs",
         [](BM &bm) {
             baseBill(bm, 14);
             bm.foreDebt = 100;
             withCash(bm, 300);
             TpAcntBillData row;
             row.id = 70001;
             // 300 received against 200 written off would raise the write-off question as well.
             // Only the debt question is expected, which fixes the order of the two.
             row.writeMoney = 200;
             bm.writeOffBillList = {row};
         },
         1, "", "", "收款金额大于欠款，确认继续吗？"},
        {"payment not matching its write-offs",
         [](BM &bm) {
             baseBill(bm, 13);
             // The debt of 1000 is above the 300 paid, so the overpayment question stays away and
             // the difference between 300 and 200 written off is reached.
             bm.foreDebt = 1000;
             withCash(bm, 300);
             TpAcntBillData row;
             row.id = 70050;
             row.writeMoney = 200;
             bm.writeOffBillList = {row};
         },
         1, "", "", "付款金额不等于本次核销总额，确认继续吗？"},
        {"sale posted unpaid",
         [](BM &bm) {
             baseBill(bm, 4);
             addSocks(bm, 10, 12);
         },
         1, "下单", "",
         "本单没有收款结清？确认继续吗？\n\n提示：如果本单有收款，可底部收款处添加现金、微信支付等信息"},
        {"paid sale shipped without address",
         [](BM &bm) {
             baseBill(bm, 4);
             addSocks(bm, 10, 12);
             // Paying exactly 10 × 12 = 120 avoids both the unpaid and the overpaid question,
             // which leaves the missing address as the one to ask.
             withCash(bm, 120);
         },
         2, "发货", "", "没有选择客户地址？确认发货吗？"},
        {"purchase of money only",
         [](BM &bm) {
             baseBill(bm, 1);
             // The debt of 500 covers the 100 paid, so no overpayment is asked about. Money
             // without goods is allowed here once the user confirms it.
             bm.foreDebt = 500;
             withCash(bm, 100);
         },
         1, "", "", "没有选择货品, 确认下单吗？"},
        {"assembly without materials",
         [](BM &bm) {
             baseBill(bm, 11);
             // `expand` tells the two sides of an assembly apart: a line that has it counts as a
             // finished product, so this bill lacks materials.
             addSocks(bm).expand = true;
         },
         1, "", "", "没有选择原料出库货品, 确认下单吗？"},
        {"assembly without products",
         [](BM &bm) {
             baseBill(bm, 11);
             // The same line without `expand` counts as a material, so now the products are
             // missing.
             addSocks(bm);
         },
         1, "", "", "没有选择成品入库货品, 确认下单吗？"},
        {"stored stock loss posted",
         [](BM &bm) {
             baseBill(bm, 9);
             // The stored id brings the closing question. For a stock loss it speaks of stock
             // only, where a purchase speaks of stock and account.
             bm.id = 80123;
             addSocks(bm);
         },
         1, "报损出库", "", "报损出库后 将更改库存 确认报损出库吗？"},
        {"stored expense bill saved",
         [](BM &bm) {
             baseBill(bm, 15);
             // An expense bill moves no goods, so its closing question speaks of the account only.
             bm.id = 80124;
             auto rent = std::make_shared<SubjectItem>();
             rent->code = QStringLiteral("640301");
             rent->name = QStringLiteral("店铺房租");
             rent->money = 3000.0;
             bm.expenses.items = {rent};
             bm.expenses.refreshMoney();
         },
         1, "保存", "", "保存后 将产生往来账 确认保存吗？"},
    };
    return cases;
}

} // namespace

// QTest runs each private slot as a test, except init() and the slots ending in _data, which
// supply the rows for the test of the same name. Q_OBJECT in a .cpp needs the moc include after
// the class.
class TestBillSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test and before each data row, so no row starts with shop data
    // changed by another.
    void init() { setGarmentShop(); }

    // A purchase of three goods (colours × sizes, batches, one spec) posted,
    // read back line by line, and its stock and supplier account moved.
    void purchaseSavedAndReadBack() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        ToastRecorder toasts;
        // The supplier may already be owed money, so the later check compares with this figure
        // plus the bill's unpaid part.
        const double debtBefore = *QCoro::waitFor(TpModel::loadAccountTotal(301))->debt;
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        QCOMPARE(bm.tp.id, std::optional<int>(301));
        addTshirts(bm);
        addJeans(bm);
        addSocks(bm);
        bm.comment = QStringLiteral("秋款补货");
        bm.deliveryName = QStringLiteral("德邦物流");
        bm.courierNo = QStringLiteral("DPK330198");
        payCash(bm, 500);

        // Read before the save, because saving uses the number up.
        const int nextPurchase = SandboxWorld::of(sb.server()).billType(1).value("max_number", 0);
        QVERIFY(QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        QVERIFY(dialogs.questions.isEmpty()); // a new bill is not asked to confirm its action
        QCOMPARE(dialogs.shown, (QStringList{"loading:正在保存单据数据...", "close"}));
        QCOMPARE(requestsTo(sb, "POST", "bill/info"), 1);
        // The save's POST is the last request so far. Any call made between the save and this line
        // would put another body here.
        const auto body = sb.server().requests().last().jsonBody();
        QCOMPARE(QString::fromStdString(body["summary"].get<std::string>()), QString("广州新塘制衣厂 男士纯棉圆领T恤等"));
        QCOMPARE(text(body["subject"]), QString(R"([{"name":"现金","code":"1001","money":500.0,"link_id":1,"is_select":true}])"));

        const QString day = Clock::today().toString(QStringLiteral("MMdd"));
        QVERIFY(bm.effectBill.id.value_or(0) > 0);
        // the firm's next purchase number, as its numbering stood before the save
        QCOMPARE(bm.effectBill.code, std::optional<QString>("JH" + day + QStringLiteral("%1").arg(nextPurchase, 5, 10, QChar(u'0'))));
        QCOMPARE(bm.effectBill.typeId, std::optional<int>(1));
        QCOMPARE(bm.effectBill.tips, std::optional<QString>("进货入库成功!"));
        QCOMPARE(bm.effectBill.status, std::optional<int>(1));
        // 500 of 3782 is paid, which gives 1. The receipt test below, where everything is written
        // off, expects 2.
        QCOMPARE(bm.effectBill.settle, std::optional<int>(1));
        QCOMPARE(bm.effectBill.summary, std::optional<QString>("广州新塘制衣厂 男士纯棉圆领T恤等"));
        // 20 shirts with the gift, 30 jeans and 100 socks make 150.
        QCOMPARE(bm.effectBill.qty, std::optional<double>(150));
        // 19 shirts at 38 make 722, the gift shirt adds nothing, the jeans make 2640 and 100 socks
        // at 4.2 make 420: together 3782.
        QCOMPARE(bm.effectBill.finalTotal, std::optional<double>(3782));
        // The saved object does not take on the new id. Code that needs the stored bill has to use
        // effectBill.id, as the read-back below does.
        QCOMPARE(bm.id, 0);
        QVERIFY(bm.saved);
        QCOMPARE(bm.status, 1);
        QCOMPARE(bm.code, *bm.effectBill.code);
        QVERIFY(!bm.createTime.isEmpty());
        QCOMPARE(bm.accountTime, bm.createTime);

        // A fresh object, so that what is compared came from the service and not from the bill
        // that was typed.
        BM back;
        QVERIFY(QCoro::waitFor(back.loadBillInfo(*bm.effectBill.id, 1)));
        QCOMPARE(back.id, *bm.effectBill.id);
        QCOMPARE(back.typeId, 1);
        QCOMPARE(back.status, 1);
        QVERIFY(!back.editable);
        QCOMPARE(back.settle, 1);
        QCOMPARE(back.tp.id, std::optional<int>(301));
        QCOMPARE(back.tp.name, std::optional<QString>("广州新塘制衣厂"));
        QCOMPARE(back.tp.type, std::optional<int>(0));
        QCOMPARE(back.warehouse.id, bm.warehouse.id);
        QCOMPARE(back.warehouse.name, bm.warehouse.name);
        QCOMPARE(back.owner.id, bm.owner.id);
        QCOMPARE(back.shopId, bm.shopId);
        QCOMPARE(back.deliveryName, bm.deliveryName);
        QCOMPARE(back.courierNo, bm.courierNo);
        // The earlier debt is the one before this bill; the bill's own unpaid 3282 is not in it.
        QCOMPARE(back.foreDebt, debtBefore);
        QCOMPARE(back.cash.sum, 500.0);
        QCOMPARE(headText(back), headText(bm));
        QVERIFY(!back.createTime.isEmpty());
        QVERIFY(!back.accountTime.isEmpty());
        QVERIFY(!back.isChanged());
        // QCOMPARE leaves the test when it fails, so the loop below does not index past a short
        // list.
        QCOMPARE(back.cartGoodsList.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const CartGoods &sent = *bm.cartGoodsList[i];
            const CartGoods &read = *back.cartGoodsList[i];
            // Ids are left out because the typed lines had none from the service yet; they are
            // checked on their own below.
            QCOMPARE(text(withoutIds(read.toJson())), text(withoutIds(sent.toJson())));
            QVERIFY(read.autoId > 0); // the service's ids
            for (const auto &sku : read.skuList)
                QVERIFY(sku->autoId > 0);
        }
        const CartGoods &jeans = *back.cartGoodsList[1];
        QCOMPARE(jeans.skuList[0]->batchs.size(), 2);
        QCOMPARE(jeans.skuList[0]->batchs[1]->prodDate, QString("2024-10-08"));
        QVERIFY(jeans.skuList[0]->batchs[0]->id > 0);
        const CartGoods &socks = *back.cartGoodsList[2];
        QCOMPARE(socks.specList.size(), 1);
        QCOMPARE(*socks.specList[0].id, 41);
        QCOMPARE(socks.specList[0].name, QString("双"));
        QCOMPARE(socks.specList[0].price, std::optional<double>(4.2));

        // Stock in base units per SKU and batch, the gift included, all into the bill's warehouse.
        SandboxBills &store = storeOf(sb);
        // The arguments are goods, warehouse, spec, size and colour, with the batch last where
        // there is one.
        QCOMPARE(store.stockMoved(2051, 1, 1, 21, 11), 10.0);
        QCOMPARE(store.stockMoved(2051, 1, 1, 22, 11), 5.0);
        QCOMPARE(store.stockMoved(2051, 1, 1, 21, 12), 4.0);
        // This one piece is the gift: it costs nothing but still enters the stock.
        QCOMPARE(store.stockMoved(2051, 1, 1, 22, 12), 1.0);
        QCOMPARE(store.stockMoved(2107, 1, 35, 0, 0, QStringLiteral("B2409")), 20.0);
        QCOMPARE(store.stockMoved(2107, 1, 35, 0, 0, QStringLiteral("B2410")), 10.0);
        QCOMPARE(store.stockMoved(2160, 1, 41), 100.0);
        // Four shirt SKUs, two batches of jeans and one line of socks make seven, so nothing moved
        // beyond the amounts checked above.
        QCOMPARE(store.stockMoves().size(), 7);

        // The supplier is owed what was not paid, and the bill is open for payment.
        const auto account = QCoro::waitFor(TpModel::loadAccountTotal(301));
        // 3782 less the 500 paid leaves 3282. The sum is rounded to two places because doubles
        // would otherwise differ in the last digits.
        QCOMPARE(*account->debt, BillMath::round(debtBefore + 3282, 2));
        const auto open = QCoro::waitFor(TpModel::loadAccountBill(301, 1));
        const auto it = std::find_if(open.begin(), open.end(), [&](const TpAcntBillData &b) { return b.code == bm.code; });
        QVERIFY(it != open.end());
        QCOMPARE(it->finalTotal, 3782.0);
        QCOMPARE(it->cashMoney, 500.0);
        QVERIFY(toasts.shown.isEmpty());
    }

    // A stored draft moves nothing; posting it asks its closing question in
    // full and then moves stock and account once.
    void draftPostedAfterItsQuestion() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        const double debtBefore = *QCoro::waitFor(TpModel::loadAccountTotal(301))->debt;
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        addSocks(bm, 50);
        QVERIFY(QCoro::waitFor(bm.saveBill(0, {.acName = QStringLiteral("存草稿")})));
        QCOMPARE(bm.effectBill.tips, std::optional<QString>("存草稿成功!"));
        // Only posting stamps the account time. The purchase above, posted at once, has it equal
        // to its create time.
        QVERIFY(bm.accountTime.isEmpty());
        QVERIFY(storeOf(sb).stockMoves().isEmpty());
        QCOMPARE(*QCoro::waitFor(TpModel::loadAccountTotal(301))->debt, debtBefore);

        BM draft;
        QVERIFY(QCoro::waitFor(draft.loadBillInfo(*bm.effectBill.id, 1)));
        QVERIFY(draft.editable);
        const QString before = typed(draft);
        // Declining comes first, to show that a refused question sends nothing and changes
        // nothing. The same object is then saved again with a yes.
        dialogs.answer = false;
        QVERIFY(!QCoro::waitFor(draft.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        QCOMPARE(dialogs.questions, QStringList{"进货入库后 将更改库存  将产生往来账 确认进货入库吗？"});
        QCOMPARE(requestsTo(sb, "PUT", "bill/info"), 0);
        QCOMPARE(typed(draft), before);

        dialogs.answer = true;
        QVERIFY(QCoro::waitFor(draft.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        QCOMPARE(requestsTo(sb, "PUT", "bill/info"), 1);
        // The one POST is the draft's own save; posting the stored bill goes out as a PUT and
        // keeps its id and code.
        QCOMPARE(requestsTo(sb, "POST", "bill/info"), 1);
        QCOMPARE(draft.effectBill.id, bm.effectBill.id);
        QCOMPARE(draft.effectBill.code, bm.effectBill.code);
        // A stored bill also has its id set back to 0 after the save, so the object no longer
        // points at the stored bill.
        QCOMPARE(draft.id, 0);
        QVERIFY(draft.accountTime.isEmpty()); // the bill was not new: its times are the service's
        QCOMPARE(storeOf(sb).stockMoved(2160, 1, 41), 50.0);
        // 50 socks at 4.2 make 210, all of it unpaid.
        QCOMPARE(*QCoro::waitFor(TpModel::loadAccountTotal(301))->debt, BillMath::round(debtBefore + 210, 2));

        BM posted;
        QVERIFY(QCoro::waitFor(posted.loadBillInfo(*bm.effectBill.id, 1)));
        QCOMPARE(posted.status, 1);
        QVERIFY(!posted.editable);
        QCOMPARE(posted.code, *bm.effectBill.code);
        QCOMPARE(posted.cartGoodsList[0]->autoId, draft.cartGoodsList[0]->autoId); // the line kept its id
    }

    // A receipt writes off an open sale: the customer owes less and the sale is settled.
    void receiptSettlesOpenBill() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        BM bm;
        // The second argument picks customer 2, whose debt and open bills are filled in for the
        // receipt.
        QCoro::waitFor(bm.newBillData(14, 2));
        const double debtBefore = bm.foreDebt;
        QVERIFY(!bm.writeOffBillList.isEmpty());
        // Taken by reference, so that the write-off is entered in the bill's own list and is sent
        // with it.
        TpAcntBillData &row = bm.writeOffBillList.first();
        const double open = BillMath::round(row.finalTotal - row.cashMoney, 2);
        row.writeMoney = open;
        row.select = true;
        // The money received equals the amount written off, so no question about a difference
        // comes up.
        payCash(bm, open, QStringLiteral("1003"));
        // Negative because a receipt lowers what the customer owes.
        QCOMPARE(bm.billDebt(), -open);

        QVERIFY(QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("收款")})));
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(bm.effectBill.settle, std::optional<int>(2));
        QCOMPARE(*QCoro::waitFor(TpModel::loadAccountTotal(2))->debt, BillMath::round(debtBefore - open, 2));
        for (const auto &b : QCoro::waitFor(TpModel::loadAccountBill(2, 0)))
            if (b.id == row.id)
                QCOMPARE(b.cashMoney, b.finalTotal);

        BM back;
        QVERIFY(QCoro::waitFor(back.loadBillInfo(*bm.effectBill.id, 14)));
        // The loaded bill brings its write-off records in this list. The rows for display are in
        // writeOffBillList, which is checked after the refresh below.
        QCOMPARE(back.writeOffList.size(), 1);
        QCOMPARE(back.writeOffList[0].writeBillId, row.id);
        QCOMPARE(back.writeOffList[0].writeMoney, open);
        QCOMPARE(back.cash.sum, open);
        QCOMPARE(back.finalTotal, open);
        QCoro::waitFor(back.refreshWriteOffBill());
        QCOMPARE(back.writeOffBillList.size(), 1); // a posted receipt shows what it wrote off
        QCOMPARE(back.writeOffBillList[0].writeMoney, open);
    }

    // Whatever stops the save, the bill stays as the user left it. A refused
    // bill leaves no uploaded file behind; when the reply is lost the service
    // may hold the bill, so its files stay.
    void failedSaveKeepsWhatWasTyped_data() {
        // `failure` picks how the save is broken, `shown` is the beginning of the last dialog, and
        // `stored` says whether the service kept the bill all the same.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("stored");
        QTest::newRow("refused by the service") << "warehouse" << "tips:单据下单失败！\n仓库已停用：次品仓" << false;
        QTest::newRow("a system setting") << "setting"
                                          << "route:提示|当前系统设置不允许负库存出库|400|去系统设置|SysConfigPage"
                                          << false;
        // The expected text ends after the line break because only the beginning is compared; what
        // follows describes the broken connection.
        QTest::newRow("reply lost") << "drop" << "tips:单据下单失败！\n" << true;
    }
    void failedSaveKeepsWhatWasTyped() {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QFETCH(bool, stored);
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        ToastRecorder toasts;
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        if (failure == "warehouse") {
            bm.warehouse = warehouse(3, QStringLiteral("次品仓"));
        } else if (failure == "setting") {
            // The refusal with code -3 leads to the dialog that offers the settings page, where
            // the other refusal shows a plain tip.
            sb.server().answerNext("POST", "bill/info",
                                   SandboxReply::refusal(QStringLiteral("当前系统设置不允许负库存出库"), -3));
        } else {
            // The service handles the request and only its answer is lost, so the bill exists
            // although the save reports failure.
            sb.server().dropNext("POST", "bill/info");
        }
        addTshirts(bm);
        addSocks(bm);
        bm.comment = QStringLiteral("下周二前到货");
        bm.attachList << newPicture();
        payCash(bm, 100);
        // Taken after the last input and before the save, so any difference later was made by the
        // save.
        const QString before = typed(bm);

        QVERIFY(!QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        // One request only: a failed save is not repeated by itself, which after a lost reply
        // could store the bill twice.
        QCOMPARE(requestsTo(sb, "POST", "bill/info"), 1);
        QVERIFY(dialogs.shown.last().startsWith(shown));
        QCOMPARE(typed(bm), before);
        QVERIFY(!bm.saved);
        QVERIFY(!bm.effectBill.id);
        QVERIFY(!bm.effectBill.code);
        QCOMPARE(attachObjects(sb).size(), stored ? 1 : 0);
        QCOMPARE(storeOf(sb).stockMoves().isEmpty(), !stored);
        const int firstBill = 80001; // the first the store keeps
        QCOMPARE(storeOf(sb).contains(firstBill), stored);
        const auto kept = storeOf(sb).find(firstBill);
        if (stored)
            for (const auto &name : kept["attach_info"])
                QVERIFY(sb.cos().contains(QString::fromStdString(name.get<std::string>())));

        // Mended, the same bill saves.
        WhseData main = *Firm::defaultWarehouse;
        bm.warehouse = main;
        // The lines carry a warehouse of their own, so changing the one on the bill would not mend
        // them.
        for (const auto &line : bm.cartGoodsList)
            line->whseId = main.id;
        QVERIFY(QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        // The second save uploads the picture again. After a lost reply the first bill still holds
        // its file, which makes 2; after a refusal the first file is gone, which leaves 1.
        QCOMPARE(attachObjects(sb).size(), stored ? 2 : 1);
    }

    // Each check and question in its order: the first that stops the bill is
    // the only one shown, and nothing is sent.
    void checksAndQuestions_data() {
        // The rows carry only an index, and the test takes the builder and the expected texts from
        // the shared list.
        QTest::addColumn<int>("index");
        for (int i = 0; i < checkCases().size(); ++i)
            QTest::newRow(checkCases()[i].name) << i;
    }
    void checksAndQuestions() {
        QFETCH(int, index);
        const Case &c = checkCases()[index];
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        // Declining ends the save at the first question. A yes would let it go on to later
        // questions or to the service.
        dialogs.answer = false;
        ToastRecorder toasts;
        BM bm;
        c.build(bm);
        const QString acName = QString::fromUtf8(c.acName);
        BM::SaveBillArgs args;
        // Without a name the default of the arguments stays in place; the questions expected for
        // such cases speak of 下单.
        if (!acName.isEmpty())
            args.acName = acName;
        QVERIFY(!QCoro::waitFor(bm.saveBill(c.status, args)));
        const QString toast = QString::fromUtf8(c.toast);
        const QString question = QString::fromUtf8(c.question);
        QCOMPARE(toasts.texts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(dialogs.questions, question.isEmpty() ? QStringList() : QStringList{question});
        QVERIFY(sb.server().requests().isEmpty());
    }

    void summary_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("money"); // "code:name"
        QTest::addColumn<QString>("summary");
        // The partner, a space and the first goods' name. The cash row does not matter on a goods
        // bill.
        QTest::newRow("one goods") << 4 << 1 << QStringList{"1001:现金"} << "杭州四季青 精梳棉船袜";
        QTest::newRow("two goods") << 4 << 2 << QStringList() << "杭州四季青 精梳棉船袜等";
        // Without goods the summary of a goods bill is empty; it does not fall back on the money
        // row.
        QTest::newRow("goods bill without lines") << 4 << 0 << QStringList{"1001:现金"} << "";
        // A money bill puts a space after the subject's name as well, so the expected text ends in
        // one, and 等 comes after that space when there are more rows.
        QTest::newRow("one money line") << 14 << 0 << QStringList{"1003:微信收款"} << "杭州四季青 微信收款 ";
        QTest::newRow("two money lines") << 14 << 0 << QStringList{"1003:微信收款", "1001:现金"}
                                         << "杭州四季青 微信收款 等";
        // An expense bill skips the cash row and names the first expense, but both rows count,
        // which brings the 等.
        QTest::newRow("expense after cash") << 15 << 0 << QStringList{"1001:现金", "640303:物流运费"}
                                            << "杭州四季青 物流运费 等";
        // With only cash there is no expense to name, so the spaces on both sides of the empty
        // name remain.
        QTest::newRow("expense without subject") << 15 << 0 << QStringList{"1001:现金"} << "杭州四季青  ";
        QTest::newRow("money bill without lines") << 13 << 0 << QStringList() << "";
    }
    void summary() {
        QFETCH(int, typeId);
        QFETCH(int, lines);
        QFETCH(QStringList, money);
        BM bm;
        bm.typeId = typeId;
        bm.tp.name = QStringLiteral("杭州四季青");
        QList<std::shared_ptr<CartGoods>> goods;
        for (int i = 0; i < lines; ++i)
            goods << std::make_shared<CartGoods>(&bm);
        for (const auto &g : goods)
            g->name = QStringLiteral("精梳棉船袜");
        // Created as an array so that a row without money passes an empty list and not null.
        nlohmann::ordered_json subjects = nlohmann::ordered_json::array();
        // Splits at the first colon: "1003:微信收款" gives the code 1003 and the name 微信收款.
        for (const QString &m : money)
            subjects.push_back({{"name", m.section(':', 1).toStdString()}, {"code", m.section(':', 0, 0).toStdString()}});
        QTEST(bm.buildBillSummary(goods, subjects), "summary");
    }
};

KELVO_TEST_CLASS(TestBillSave);
#include "tst_bill_save.moc"
