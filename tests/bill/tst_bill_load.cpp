/*
 * Checks what loading a bill does to a model that already holds something: a bad reply must change
 * nothing, and a good one must replace the old figures. Tests either save a real sale in the
 * sandbox and load it back, or queue a handmade reply for the next bill/info request. Loading
 * comes in two steps, loadBillInfo() for the bill itself and then loadBillExtraInfo() for the
 * partner's addresses and account, and the last test checks the model after each.
 */
#include "bill_save_fixture.h"
#include "json/compact_json.h"
#include "model/cust_address_model.h"
#include "model/tp_model.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"

#include <QTest>

using namespace billtest;

namespace {

using Json = nlohmann::ordered_json;


// What a load may replace, as text.
QString state(const BM &bm) {
    // Attachments count by number only; the other parts go in as values, so a difference in any of
    // them changes the text.
    QStringList parts{text(bm.toJson()), QString::number(bm.id), QString::number(bm.typeId), bm.code,
                      QString::number(bm.editable), QString::number(bm.attachList.size())};
    // Lines are added in list order, so a dropped, added or reordered line shows up as well.
    for (const auto &line : bm.cartGoodsList)
        parts << text(line->toJson());
    return parts.join(u'\n');
}

// A sale of customer 2 (120, paid or not) saved in the sandbox with the given status; its id, 0 when refused.
int saveSale(int status, std::optional<int> addressId = {}, bool paid = true) {
    // Status 0 gives a draft and 1 a posted bill. The 0 returned on refusal lets callers test for
    // success with id > 0.
    BM bm;
    QCoro::waitFor(bm.newBillData(4, 2));
    // Set after newBillData() has finished, so that the new bill's own setup cannot replace the
    // address asked for.
    if (addressId)
        bm.custAddress.id = addressId;
    // 10 times 12 makes the 120 that is paid below; paying 0 instead leaves the whole 120 as the
    // customer's debt.
    addSocks(bm, 10, 12);
    payCash(bm, paid ? 120 : 0);
    return QCoro::waitFor(bm.saveBill(status)) ? bm.effectBill.id.value_or(0) : 0;
}

std::shared_ptr<SubjectItem> subject(const QString &code, const QString &name, double money, bool selected) {
    auto s = std::make_shared<SubjectItem>();
    s->code = code;
    s->name = name;
    s->money = money;
    s->isSelect = selected;
    return s;
}

} // namespace

class TestBillLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so each row starts from the
    // same shop setup.
    void init() { setGarmentShop(); }

    // A reply that cannot become a bill is refused with a message, and the
    // bill on screen stays as it was.
    void refusedReplyKeepsTheModel_data() {
        // The damage text picks the branch that spoils the reply, and tips is the one dialog
        // expected for it.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("tips");
        QTest::newRow("no date") << "no date" << "tips:单据加载失败,单据没有有效的业务日期";
        QTest::newRow("date that is no date") << "bad date" << "tips:单据加载失败,单据没有有效的业务日期";
        QTest::newRow("empty date") << "empty date" << "tips:单据加载失败,单据没有有效的业务日期";
        QTest::newRow("no code") << "no code" << "tips:单据加载失败,单据没有编号";
        QTest::newRow("no bill") << "no data" << "tips:单据加载失败,服务器没有返回单据数据";
        QTest::newRow("refused") << "refused" << "tips:单据加载失败,单据不存在";
    }
    void refusedReplyKeepsTheModel() {
        QFETCH(QString, damage);
        QFETCH(QString, tips);
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        const int id = saveSale(0);
        QVERIFY(id > 0);
        BM bm;
        QVERIFY(QCoro::waitFor(bm.loadBillInfo(id, 4)));
        // An unsaved picture makes the model differ from the stored bill, so a load that cleared
        // the attachments before checking the reply would be caught.
        bm.attachList << newPicture();
        const QString before = state(bm);

        // The reply starts as the valid stored bill with a different code. Without that change, a
        // load that copied fields before refusing would write back equal values and pass
        // unnoticed.
        Json doc = storeOf(sb).find(id);
        doc["code"] = "XS000000001";
        if (damage == "no date")
            doc.erase("date");
        else if (damage == "bad date")
            doc["date"] = "2024年3月4日";
        else if (damage == "empty date")
            doc["date"] = "";
        else if (damage == "no code")
            doc.erase("code");
        else if (damage == "no data")
            doc = nullptr;
        // For "refused" no branch above applies; the service's own message is used and the
        // document is ignored.
        sb.server().answerNext("GET", "bill/info",
                               damage == "refused" ? SandboxReply::refusal(QStringLiteral("单据不存在"))
                                                   : SandboxReply::ok(doc));
        // Earlier dialogs are dropped so the list can be compared whole, which also proves that
        // the failure is reported once.
        dialogs.shown.clear();
        QVERIFY(!QCoro::waitFor(bm.loadBillInfo(id, 4)));
        QCOMPARE(dialogs.shown, QStringList{tips});
        QCOMPARE(state(bm), before);
    }

    // Money lines land on the subjects the model has; unknown cash and
    // expense subjects are added, others dropped, and nothing of the bill
    // shown before stays.
    void moneyLinesOfALoadedBill() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        ToastRecorder toasts;
        BM bm;
        bm.typeId = 15;
        // The old amounts 50 and 20 and the selected 1002 are there to be cleared, since the reply
        // mentions neither 1002 nor 640302.
        bm.cash.items = {subject("1001", "现金", 0, false), subject("1002", "工商银行", 50, true)};
        bm.expenses.items = {subject("640301", "店铺房租", 0, false), subject("640302", "水电费", 20, false)};
        bm.attachList = {ImgData::fromName(QStringLiteral("attach/10001/kept.png"))};
        // Five money lines cover each case: 1001 and 640301 are known, 1009 and 640399 are new,
        // and 2202 is neither cash nor expense and must be dropped. Expenses arrive as negative
        // amounts.
        const Json doc = Json::parse(R"({
            "id": 81001, "type_id": 15, "status": 1, "settle": 2, "code": "FY030400009", "date": "2026-03-04",
            "tp_id": 301, "tp_name": "广州新塘制衣厂", "tp_type": 0, "tp_level_id": 1, "fore_debt": 18650.0,
            "whse_id": null, "owner_id": 1, "owner_name": "王老板", "shop_id": 1, "shop_name": "总店",
            "maker_name": "王老板", "create_time": "2026-03-04 09:12:40", "account_time": "2026-03-04 09:12:40",
            "summary": "广州新塘制衣厂 店铺房租 等", "comment": "三月房租",
            "subject": [
                {"id": 1, "name": "现金", "code": "1001", "money": 100.0, "link_id": 1},
                {"id": 2, "name": "备用金", "code": "1009", "money": 80.0, "link_id": 9},
                {"id": 3, "name": "店铺房租", "code": "640301", "money": -150.0, "link_id": null},
                {"id": 4, "name": "仓库租金", "code": "640399", "money": -30.0, "link_id": null},
                {"id": 5, "name": "应付账款", "code": "2202", "money": 66.0, "link_id": null}],
            "write_off": [], "rows": []})");
        sb.server().answerNext("GET", "bill/info", SandboxReply::ok(doc));
        QVERIFY(QCoro::waitFor(bm.loadBillInfo(81001, 15)));
        QCOMPARE(toasts.cancels, 1); // the caller's loading toast

        // Each item becomes one text, so order, amount and selection are checked together; cash
        // items end in 1 when selected.
        QStringList cash, expenses;
        for (const auto &i : bm.cash.items)
            cash << QStringLiteral("%1 %2 %3 %4").arg(*i->code, *i->name).arg(*i->money).arg(i->isSelect);
        for (const auto &i : bm.expenses.items)
            expenses << QStringLiteral("%1 %2 %3").arg(*i->code, *i->name).arg(*i->money);
        // 1001 takes 100 and becomes selected, 1002 falls back to 0 and unselected, and 1009 is
        // appended with 80, which gives the cash sum of 180.
        QCOMPARE(cash, (QStringList{"1001 现金 100 1", "1002 工商银行 0 0", "1009 备用金 80 1"}));
        // The items keep their sign, -150, 0 and -30, which add up to -180; only the sum is turned
        // positive.
        QCOMPARE(expenses, (QStringList{"640301 店铺房租 -150", "640302 水电费 0", "640399 仓库租金 -30"}));
        QCOMPARE(bm.cash.sum, 180.0);
        QCOMPARE(bm.expenses.sum, 180.0); // an expense bill shows its expenses as a positive sum
        QCOMPARE(bm.finalTotal, 180.0);
        // Index 2 is the appended 1009, whose link comes from the reply's link_id.
        QCOMPARE(bm.cash.items[2]->linkId, std::optional<int>(9));
        // Without "attach_info" the attachments stay, and count as loaded.
        QCOMPARE(bm.attachList.size(), 1);
        QCOMPARE(bm.originAttachList, bm.attachList);
        QCOMPARE(bm.date.date(), QDate(2026, 3, 4));
        // The reply has status 1, so the bill is posted and cannot be edited.
        QVERIFY(!bm.editable);
        QCOMPARE(bm.tp.levelId, std::optional<int>(1));
        QVERIFY(!bm.isChanged());
    }

    // The extras of a draft follow the partner's account now; a posted bill
    // keeps the debt it was saved with.
    void extrasOfDraftAndPostedBill() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        // The draft is paid in full and the posted sale not at all, so the two bills can end up
        // with different debts.
        const int draftId = saveSale(0, 11);
        const int postedId = saveSale(1, 11, false);
        QVERIFY(draftId > 0 && postedId > 0);
        // Read after both saves, so it already includes the 120 left unpaid by the posted sale.
        const double debtNow = *QCoro::waitFor(TpModel::loadAccountTotal(2))->debt;

        BM draft;
        QVERIFY(QCoro::waitFor(draft.loadBillInfo(draftId, 4)));
        QCOMPARE(draft.custAddress.id, std::optional<int>(11));
        // The first step brings only the address id; the contact is filled in by
        // loadBillExtraInfo().
        QVERIFY(!draft.custAddress.linkman);
        QCoro::waitFor(draft.loadBillExtraInfo());
        QCOMPARE(draft.custAddressList.size(), QCoro::waitFor(CustAddressModel::loadAddressList(2)).size());
        QCOMPARE(draft.custAddress.id, std::optional<int>(11)); // the bill's, not the default one
        QCOMPARE(draft.custAddress.linkman, std::optional<QString>("陈老板"));
        QVERIFY(draft.tpAccount);
        QCOMPARE(draft.foreDebt, debtNow);
        // Taking over the current debt and the address details must not count as an edit by the
        // user.
        QVERIFY(!draft.isChanged());

        BM posted;
        QVERIFY(QCoro::waitFor(posted.loadBillInfo(postedId, 4)));
        // Kept before the extras load, which would be the step to overwrite it.
        const double savedWith = posted.foreDebt;
        // With a current debt of 500, for example, the posted bill must show 380. Rounding to two
        // places removes binary noise from the subtraction.
        QCOMPARE(savedWith, BillMath::round(debtNow - 120, 2)); // what was owed before this sale
        QCoro::waitFor(posted.loadBillExtraInfo());
        // The account is loaded for a posted bill too, so the unchanged debt below is not due to
        // missing data.
        QVERIFY(posted.tpAccount);
        QCOMPARE(posted.foreDebt, savedWith);
        QVERIFY(!posted.editable);
    }
};

KELVO_TEST_CLASS(TestBillLoad);
#include "tst_bill_load.moc"
