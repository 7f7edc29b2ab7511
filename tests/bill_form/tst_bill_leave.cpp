/*
 * Checks when a bill form asks before it gives way and what each answer leads to. Stepping to
 * another bill, isExit, the tab's close button and opening a bill of the same kind again all end
 * in one question, found on the top route by its object name. 不退 keeps the form and its input, 放弃
 * lets it go, and 存为草稿 lets it go only if the draft could be saved. A tab count of 2 means the
 * bill is still open, as one other tab remains when it is closed.
 */
#include "bill_form_fixture.h"
#include "support/test_registry.h"
#include "model/goods_list_model.h"
#include "util/sp_util.h"

using namespace billform;

namespace {

// Looks at the top route only, so the answer is also false while another dialog lies over the
// question.
bool leaveQuestionShown() {
    return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("billLeaveQuestion");
}

// Gives the stored ids in their stored order; a list that was never stored reads as empty.
QList<int> storedSearchIds() {
    QList<int> ids;
    for (const Json &m : SpUtil::getObjectList("SearchGoods").value_or(QList<Json>()))
        ids << m["id"].get<int>();
    return ids;
}

} // namespace

// Stepping through the list and leaving a bill with or without unsaved input.
class TestBillLeave : public QObject {
    Q_OBJECT
private slots:
    void previousAndNext() {
        BillFormHost h;
        // A braced list is evaluated from left to right, so ids holds the drafts in the order they
        // were made.
        const QList<int> ids{purchaseDraft(h.sb), purchaseDraft(h.sb), purchaseDraft(h.sb)};
        QList<BillListItem> list;
        for (int id : ids)
            list << BillListItem{.id = id, .typeId = 1};
        GoodsBillForm *f = h.open(1, {.billId = ids[0], .nextBillList = list});
        QVERIFY(f);
        clickButton(f->toolButton(BillFormState::previous));
        QCOMPARE(h.toasts.texts().last(), QString("已经是列表第一张单据了"));
        // The pointer turns null when the form is deleted, so the wait below proves that the first
        // form is gone and not just covered. The tab count of 2 then shows that the step replaced
        // the tab and did not add one.
        QPointer<GoodsBillForm> first(f);
        clickButton(f->toolButton(BillFormState::next));
        QVERIFY(waitUntil([&] { return !first && h.current() && h.current()->bm.id == ids[1]; }));
        QCOMPARE(h.tabs->count(), 2);

        // Unsaved input on the middle bill is not dropped by stepping on.
        GoodsBillForm *middle = h.current();
        // The remark is set only after the bill has loaded, because a load that ends later could
        // overwrite it.
        QVERIFY(waitUntil([&] { return middle->loadCount() > 0; }));
        middle->bm.comment = QStringLiteral("客户要求加急");
        clickButton(middle->toolButton(BillFormState::next));
        QVERIFY(waitUntil(leaveQuestionShown));
        QVERIFY(pressDialogButton("不退"));
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        // Gives a step that should not happen the time to happen; checked at once, the middle bill
        // would still be current in any case.
        QTest::qWait(50);
        QTRY_COMPARE(h.current(), middle);
        clickButton(middle->toolButton(BillFormState::next));
        QVERIFY(pressDialogButton("放弃"));
        QVERIFY(waitUntil([&] { return h.current() && h.current() != middle && h.current()->bm.id == ids[2]; }));
        GoodsBillForm *last = h.current();
        QVERIFY(waitUntil([&] { return last->loadCount() > 0; }));
        clickButton(last->toolButton(BillFormState::next));
        QCOMPARE(h.toasts.texts().last(), QString("已经是列表最后一张单据了"));
        QCOMPARE(h.tabs->count(), 2);
    }

    void leavingAsksOnlyForInput_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing") << "" << false;
        // Another warehouse alone does not count as input, so the form may go without a question.
        QTest::newRow("only the warehouse") << "warehouse" << false;
        QTest::newRow("a remark") << "remark" << true;
    }
    void leavingAsksOnlyForInput() {
        QFETCH(QString, change);
        QFETCH(bool, asks);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        if (change == "warehouse")
            f->bm.warehouse = billtest::warehouse(2, QStringLiteral("拱墅仓"));
        if (change == "remark")
            f->bm.comment = QStringLiteral("下午送货");
        // Started but not awaited: where the question comes, the task ends only after the test has
        // answered it.
        auto leaving = f->isExit();
        if (asks) {
            QVERIFY(waitUntil(leaveQuestionShown));
            auto *text = ModalRoute::top()->findChild<SuperRichText *>();
            QCOMPARE(text->text(), QString(BillFormState::kLeaveQuestion));
            QVERIFY(pressDialogButton("不退"));
        }
        QVERIFY(waitUntil([&] { return leaving.isReady(); }));
        // A question answered with 不退 gives false and a form that need not ask gives true, hence
        // the opposite of asks.
        QCOMPARE(QCoro::waitFor(leaving), !asks);
    }

    void draftWithoutCustomerStays() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        // Without a partner the draft is refused, while the remark below is the input that brings
        // up the question.
        f->bm.tp = TpData();
        f->bm.comment = QStringLiteral("未选客户");
        auto leaving = f->isExit();
        QVERIFY(pressDialogButton("存为草稿"));
        QVERIFY(waitUntil([&] { return leaving.isReady(); }));
        // A draft that could not be saved counts as not leaving: the task gives false, and the tab
        // and the typed remark stay.
        QVERIFY(!QCoro::waitFor(leaving));
        QVERIFY(h.toasts.texts().contains("必须选择客户"));
        QCOMPARE(h.tabs->count(), 2);
        QCOMPARE(f->bm.comment, QString("未选客户"));
    }

    // The tab's close button and a new tab of the same title ask the bill first.
    void tabCloseAndReplacementAsk() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        f->bm.comment = QStringLiteral("未保存");
        QPointer<GoodsBillForm> guard(f);
        // Index 1 is the bill's tab. The signal is sent by hand in place of a press on the close
        // button.
        Q_EMIT h.tabs->tabBar()->tabCloseRequested(1);
        QVERIFY(waitUntil(leaveQuestionShown));
        QVERIFY(pressDialogButton("不退"));
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        QTest::qWait(50);
        QTRY_COMPARE(h.tabs->count(), 2);

        // A second new sale would take the place of the open one, so it has to ask as well. After
        // 不退 the call still finishes, with the old form current and no tab added.
        auto opening = FormRoutes::goBillForm(4);
        QVERIFY(waitUntil(leaveQuestionShown));
        QVERIFY(pressDialogButton("不退"));
        QVERIFY(waitUntil([&] { return opening.isReady(); }));
        QCOMPARE(h.tabs->count(), 2);
        QCOMPARE(h.current(), f);

        Q_EMIT h.tabs->tabBar()->tabCloseRequested(1);
        QVERIFY(pressDialogButton("放弃"));
        QVERIFY(waitUntil([&] { return guard.isNull(); }));
        QCOMPARE(h.tabs->count(), 1);
    }

    // The recent goods: filtered for a salesperson by the goods they may
    // use, and stored again when the form closes.
    void recentGoodsFilteredAndStored() {
        BillFormHost h(QStringLiteral("13800138001"));
        // Cleared before the form opens, so that the recent goods are filtered as for a
        // salesperson.
        Firm::data.admin = false;
        // One goods the salesperson may use and one they may not, as the service tells.
        QList<int> all;
        for (const Json &g : SandboxGoods::of(h.sb.server()).all())
            all << idOf(g);
        const QList<int> usable = QCoro::waitFor(GoodsListModel::getPowerGoodsIdList(all));
        // Both kinds are needed: with no usable goods, or with all of them usable, one of the two
        // searches below would have nothing to find.
        QVERIFY(!usable.isEmpty() && usable.size() < all.size());
        const Json &allowed = goodsWhere(h.sb, [&](const Json &g) { return usable.contains(idOf(g)); });
        const Json &denied = goodsWhere(h.sb, [&](const Json &g) { return !usable.contains(idOf(g)); });
        // Both goods are stored, so the filter has one to keep and one to drop.
        SpUtil::putObjectList("SearchGoods", {Json{{"id", idOf(allowed)}, {"name", allowed["name"]}},
                                              Json{{"id", idOf(denied)}, {"name", denied["name"]}}});
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        QList<int> kept;
        for (const BillGoodsData &g : f->searchGoodsList())
            kept << *g.id;
        QCOMPARE(kept, QList<int>{idOf(allowed)});
        QPointer<GoodsBillForm> guard(f);
        FormRoutes::closeTab(f);
        QVERIFY(waitUntil([&] { return guard.isNull(); }));
        // The store is read only after the form is gone. It now holds the filtered list, so the
        // denied goods has left the store as well as the form.
        QCOMPARE(storedSearchIds(), QList<int>{idOf(allowed)});
    }
};

KELVO_TEST_CLASS(TestBillLeave);
#include "tst_bill_leave.moc"
