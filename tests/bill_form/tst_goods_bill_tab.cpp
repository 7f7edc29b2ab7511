/*
 * Drives a goods bill form the way a user does and compares three views of the result: the form's
 * model f->bm, the rows its grid shows, and the bill held by the sandbox server. Tests open a form
 * by bill type, with a stored id where one is wanted, and press buttons found by their caption.
 * Where lines are needed they are put straight into f->bm, and showLines brings the grid into
 * step. Saves, loads and panels finish through the event loop, so such results are awaited with
 * waitUntil or QTRY_ checks.
 */
#include "print/print_label_form.h"
#include "forms/bill/bill_list_form.h"
#include "bill_form_fixture.h"
#include "forms/bill/common/bill_save_ok_widget.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/editor/text_editor.h"
#include "support/test_registry.h"
#include "widgets/ex_icon.h"

using namespace billform;

// The goods bill form on a real tab over HTTP: new, opened, posted, viewed,
// turned back into a draft and deleted.
class TestGoodsBillTab : public QObject {
    Q_OBJECT
private slots:
    void newSaleOpensWithDefaults() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        QCOMPARE(h.tabTexts().last(), QString("销售单"));
        QCOMPARE(f->bm.tp.id, std::optional<int>(1));
        // A new bill has no lines yet, so its single row is the entry row. auto_id 0 marks that
        // row in the other tests too.
        const QList<Json> rows = rowsOf(f->gridController);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["auto_id"].get<int>(), 0);
        QVERIFY(columnShown(f->gridController, "stock_qty"));
        QVERIFY(!f->toolButton(BillFormState::previous)->isEnabled());
        QVERIFY(!f->toolButton(BillFormState::next)->isEnabled());
        // Code point 0 means no stamp is drawn. A stored draft carries 59010 and a posted bill
        // 59013.
        QCOMPARE(f->stateImage()->codePoint(), 0);
        QVERIFY(f->findChild<QWidget *>("barcodeInput")->isVisible());
        QCOMPARE(captions(f->buttonRow()), (QStringList{"打印", "导出excel", "excel导入", "存草稿", "下单", "发货"}));
    }

    // One row per SKU, or per batch of a SKU with batches, in line order.
    void savedDraftShowsARowPerSkuOrBatch() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        QVERIFY(id > 0);
        GoodsBillForm *f = h.open(1, {.billId = id});
        QVERIFY(f);
        const QList<Json> rows = rowsOf(f->gridController);
        QCOMPARE(rows.size(), 5); // four and the entry row
        QStringList batches;
        for (const Json &r : rows.mid(0, 4))
            batches << QString::fromStdString(r["batch_code"].get<std::string>());
        QCOMPARE(batches, (QStringList{"P2501", "P2502", "P2503", "P2504"}));
        // Rows 1 to 3 are batches of one SKU and row 0 is another SKU's only batch, which makes
        // four rows out of two SKUs.
        QVERIFY(rows[1]["sku_auto_id"] == rows[3]["sku_auto_id"]);
        QVERIFY(rows[0]["sku_auto_id"] != rows[1]["sku_auto_id"]);
        QCOMPARE(rows[4]["auto_id"].get<int>(), 0);
        QVERIFY(!rows[0].contains("item_list"));
        QVERIFY(columnShown(f->gridController, "batch_code"));
        QVERIFY(!columnShown(f->gridController, "color_name"));
        QCOMPARE(f->stateImage()->codePoint(), 59010);
        QCOMPARE(f->stateImage()->color(), BillColor::stampDraft());
        QVERIFY(f->toolButton(BillFormState::previous)->isEnabled());
    }

    // Posting a new sale, viewing it, turning it back into a draft.
    void postViewAndBackToDraft() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        QCOMPARE(rowsOf(f->gridController).size(), 3);
        clickButton(button(f, "下单"));
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<BillSaveOkWidget *>(); }));
        const int id = f->bm.effectBill.id.value_or(0);
        QVERIFY(id > 0);
        QCOMPARE(h.bills().find(id)["status"].get<int>(), 1);
        QVERIFY(pressDialogButton(" 查看单据"));
        // The same form loads the saved bill instead of a new tab doing so. The id alone could
        // match before the load is over, so the wait also asks for loadCount 2; the return to a
        // draft below takes it to 3.
        QVERIFY(waitUntil([&] { return f->bm.id == id && f->loadCount() >= 2; }));
        QTRY_COMPARE(rowsOf(f->gridController).size(), 2); // no entry row
        const QList<Json> rows = rowsOf(f->gridController);
        QVERIFY(!columnShown(f->gridController, "stock_qty"));
        // isVisibleTo(f) asks whether the widget would show inside the form, whatever covers or
        // hides the form itself.
        QVERIFY(!f->findChild<QWidget *>("barcodeInput")->isVisibleTo(f));
        QVERIFY(f->findChild<QWidget *>("sumCaption")->isVisibleTo(f));
        QCOMPARE(f->stateImage()->color(), RGB::primary);
        QCOMPARE(f->stateImage()->codePoint(), 59013);
        QVERIFY(!ExIcon::glyph(f->stateImage()->codePoint()).isNull());
        QCOMPARE(captions(f->buttonRow()), (QStringList{"打印", "导出excel", "改为草稿", "发货"}));

        h.dialogs.questions.clear();
        clickButton(button(f, "改为草稿"));
        QVERIFY(waitUntil([&] { return h.bills().find(id)["status"].get<int>() == 0; }));
        QCOMPARE(h.dialogs.questions, QStringList{"改为草稿后\n收支账务将进行还原!\n确认进行处理吗？"});
        // A form opened for a new bill reports the rollback with the result panel.
        QVERIFY(pressDialogButton(" 查看单据"));
        QVERIFY(waitUntil([&] { return f->loadCount() >= 3; }));
        QCOMPARE(f->bm.status, 0);
        QVERIFY(f->bm.editable);
    }

    void toDraftNeedsTheRight() {
        BillFormHost h;
        const int id = postedSale(h.sb);
        GoodsBillForm *f = h.open(4, {.billId = id});
        QVERIFY(f);
        // The right is withdrawn with the form already open, so it has to be looked up when the
        // button is clicked. The stored status staying 1 shows that the refusal came before any
        // change.
        Firm::data.modifyBill = false;
        clickButton(button(f, "改为草稿"));
        QCOMPARE(h.toasts.texts().last(), QString("你没有权限修改为草稿"));
        QCOMPARE(h.bills().find(id)["status"].get<int>(), 1);
    }

    void deleteDraftReportsTwo() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        // Collects the codes reported to whoever opened the form: 2 after a deletion, 1 when a
        // stored bill is saved again, 0 on leaving after a new save. Comparing the list, not its
        // last value, would also show a doubled report.
        QList<int> heard;
        GoodsBillForm *f = h.open(1, {.billId = id, .onSavedBill = [&](int code) { heard << code; }});
        QVERIFY(f);
        QPointer<GoodsBillForm> guard(f);
        clickButton(button(f, "删除单据"));
        QVERIFY(waitUntil([&] { return !heard.isEmpty(); }));
        QCOMPARE(heard, QList<int>{2});
        QVERIFY(!h.bills().contains(id));
        QVERIFY(h.dialogs.questions.contains("警告！单据删除后将不可恢复\n确认删除吗？"));
        QVERIFY(h.toasts.texts().contains("单据删除成功！"));
        QCOMPARE(h.tabs->count(), 1);
    }

    // A stored bill saved again closes its tab and reports 1.
    void savingAStoredBillReportsOne() {
        BillFormHost h;
        const int id = purchaseDraft(h.sb);
        QList<int> heard;
        GoodsBillForm *f = h.open(1, {.billId = id, .onSavedBill = [&](int code) { heard << code; }});
        QVERIFY(f);
        // No result panel is answered here, unlike after a new bill: the report and the closing
        // follow the save directly.
        clickButton(button(f, "存草稿"));
        QVERIFY(waitUntil([&] { return !heard.isEmpty(); }));
        QCOMPARE(heard, QList<int>{1});
        QCOMPARE(h.tabs->count(), 1);
    }

    // After saving a new bill: continue, bill centre or leave.
    void saveResultChoices_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QList<int>>("heard");
        // The leading space belongs to the button's caption and is compared again in the test
        // body. Continuing and going to the bill centre report nothing to the opener; leaving
        // reports 0.
        QTest::newRow("continue") << " 继续开单" << QStringList{FormTabHost::kHomeTitle, "销售单"} << QList<int>{};
        QTest::newRow("bill centre") << " 单据中心" << QStringList{FormTabHost::kHomeTitle, "单据中心"} << QList<int>{};
        QTest::newRow("leave") << " 退出" << QStringList{FormTabHost::kHomeTitle} << QList<int>{0};
    }
    void saveResultChoices() {
        QFETCH(QString, choice);
        QFETCH(QStringList, tabs);
        QFETCH(QList<int>, heard);
        BillFormHost h;
        QList<int> got;
        GoodsBillForm *f = h.open(4, {.onSavedBill = [&](int code) { got << code; }});
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        clickButton(button(f, "存草稿"));
        QVERIFY(pressDialogButton(choice));
        QVERIFY(waitUntil([&] { return h.tabTexts() == tabs; }));
        // QTRY_COMPARE passes at the first match, and an empty list matches at once where nothing
        // is expected. The pause gives an unwanted report time to arrive first.
        QTest::qWait(50);
        QTRY_COMPARE(got, heard);
        if (choice == " 继续开单") {
            // Continuing empties the form in place: the pointer stays, the id falls back to 0, the
            // default customer 1 returns and the entry row is alone again.
            GoodsBillForm *same = h.current();
            QCOMPARE(same, f);
            QVERIFY(waitUntil([&] { return rowsOf(f->gridController).size() == 1; }));
            QCOMPARE(f->bm.id, 0);
            QCOMPARE(f->bm.tp.id, std::optional<int>(1));
        }
        if (choice == " 单据中心") {
            auto *centre = qobject_cast<BillListForm *>(h.tabs->page(1));
            QVERIFY(centre);
            QCOMPARE(centre->formArgs().typeIdList, std::optional<QList<int>>(QList<int>{4}));
        }
    }

    // What a new bill starts with shows in its head: the default customer,
    // warehouse and staff on opening, and after 继续开单 the customer's
    // history as the saved bill left it.
    void headShowsTheNewBill() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        // A picker that is not found reads as "?", so the comparison fails with a readable text
        // instead of following a null pointer.
        const auto shown = [f](auto *picker) { return picker ? picker->selector()->editor()->text() : QStringLiteral("?"); };
        auto *customer = f->findChild<ComboCustomer *>();
        QTRY_COMPARE(shown(customer), QStringLiteral("零售客户"));
        QCOMPARE(shown(f->findChild<ComboWarehouse *>()), QStringLiteral("总仓"));
        QCOMPARE(shown(f->findChild<ComboOwner *>()), QStringLiteral("王老板"));
        QTRY_COMPARE(customer->historyText()->text(), PartnerPicker::historyLine(PartnerPicker::Kind::customer, f->bm.tpAccount));
        const QString before = customer->historyText()->text();

        addColourLine(h.sb, f->bm);
        showLines(f);
        clickButton(button(f, "发货"));
        QVERIFY(pressDialogButton(" 继续开单"));
        QVERIFY(waitUntil([&] { return rowsOf(f->gridController).size() == 1 && f->bm.id == 0; }));
        // Looked up again because starting the next bill may rebuild the head, which would leave
        // the earlier pointer dangling.
        customer = f->findChild<ComboCustomer *>();
        QTRY_COMPARE(shown(customer), QStringLiteral("零售客户"));
        QTRY_COMPARE(customer->historyText()->text(), PartnerPicker::historyLine(PartnerPicker::Kind::customer, f->bm.tpAccount));
        // The check above only proves that label and model agree; this one proves that the saved
        // bill moved the customer's account.
        QVERIFY2(customer->historyText()->text() != before, qPrintable(before));
    }

    // A bill of the world's year opens as it was written: each SKU's colour
    // and size in columns shown, its price, discounted price and amount, and
    // the line totals adding up to the bill's.
    void generatedBillOpensWhole_data() {
        QTest::addColumn<int>("typeId");
        QTest::newRow("sale") << 4;
        QTest::newRow("purchase") << 1;
    }
    void generatedBillOpensWhole() {
        QFETCH(int, typeId);
        BillFormHost h;
        const SandboxBills &store = SandboxBills::of(h.sb.server());
        int id = 0;
        // Takes the first posted bill of the type, without a cart_total, that has a row of at
        // least two details, the first with a colour. Setting id ends the outer loop; the inner
        // one runs on but can only set the same key.
        for (auto it = store.stored().cbegin(); it != store.stored().cend() && !id; ++it)
            if (it->value("type_id", 0) == typeId && it->value("status", 0) == 1 && !it->contains("cart_total"))
                for (const Json &row : it->value("rows", Json::array()))
                    if (row["details"].size() >= 2 && row["details"][0].value("color_id", 0) > 0)
                        id = it.key();
        QVERIFY2(id, "the world has no generated bill of colour × size lines");
        const Json stored = store.find(id);
        GoodsBillForm *f = h.open(typeId, {.billId = id});
        QVERIFY(f);
        QTRY_VERIFY(!rowsOf(f->gridController).isEmpty());
        for (const char *field : {"color_name", "size_name", "sku_cart_price", "sku_cart_total"})
            QVERIFY2(columnShown(f->gridController, QString::fromLatin1(field)), field);
        QList<Json> want;
        for (const Json &row : stored["rows"])
            for (const Json &d : row["details"])
                want << Json{{"color", d["color_name"]}, {"size", d["size_name"]}, {"qty", d["qty"]},
                             {"price", d["price"]}, {"amount", d["total"]}};
        QList<Json> shown;
        double sum = 0;
        for (const Json &r : rowsOf(f->gridController)) {
            if (r.value("auto_id", 0) == 0)
                continue; // the entry row of an editable bill
            shown << Json{{"color", r["color_name"]}, {"size", r["size_name"]}, {"qty", r["sku_qty"]},
                          {"price", r["sku_cart_price"]}, {"amount", r["sku_cart_total"]}};
            sum += r.value("sku_cart_total", 0.0);
        }
        // The grid need not list rows in the stored order, so both sides are sorted by their JSON
        // text. Object keys are dumped in sorted order, so equal content gives equal text.
        const auto byKey = [](const Json &a, const Json &b) { return a.dump() < b.dump(); };
        std::sort(want.begin(), want.end(), byKey);
        std::sort(shown.begin(), shown.end(), byKey);
        // Comparing text is strict about number types too: an integer 2 dumps as 2 and a double as
        // 2.0.
        QCOMPARE(QString::fromStdString(Json(shown).dump()), QString::fromStdString(Json(want).dump()));
        // Adding doubles drifts: 0.1 + 0.2 gives 0.30000000000000004, which times 100 rounds to 30
        // and comes back as 0.3.
        QCOMPARE(std::round(sum * 100) / 100, stored.value("total", 0.0));
    }

    void unloadableBillClosesItsTab() {
        BillFormHost h;
        // waitFor runs the event loop until the route's coroutine ends. The tab opened for the
        // missing id must then close, leaving the home tab.
        QCoro::waitFor(FormRoutes::goBillForm(4, {.billId = 987654}));
        QVERIFY(waitUntil([&] { return h.tabs->count() == 1; }));
        QVERIFY(h.toasts.texts().contains("单据加载失败"));
    }

    // A refused save keeps every row and the bill.
    void refusedSaveKeepsTheRows() {
        BillFormHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        // The supplier goes into the model past the picker, with an id meant to match nobody,
        // which is what gets the save refused.
        TpData unknown;
        unknown.id = 99999;
        unknown.name = QStringLiteral("不存在的供应商");
        f->bm.tp = unknown;
        const QList<Json> before = rowsOf(f->gridController);
        clickButton(button(f, "存草稿"));
        QVERIFY(waitUntil([&] { return !f->isSaving(); }));
        // isSaving() has already turned false; the pause lets a late result panel appear before
        // its absence is checked.
        QTest::qWait(50);
        QTRY_VERIFY(!ModalRoute::top());
        QVERIFY(rowsOf(f->gridController) == before);
        QCOMPARE(f->bm.cartGoodsList.size(), 1);
        QCOMPARE(h.tabs->count(), 2);
    }

    // The purchase labels: 500 units print, 501 are too many.
    void labelLimit_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<bool>("prints");
        QTest::newRow("500") << 500.0 << true;
        QTest::newRow("501") << 501.0 << false;
    }
    void labelLimit() {
        QFETCH(double, qty);
        QFETCH(bool, prints);
        BillFormHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        clickButton(button(f, "打印标签"));
        QCOMPARE(h.toasts.texts().last(), QString("没有单据明细"));
        const Json &g = plainGoods(h.sb);
        auto line = addLine(f->bm, idOf(g));
        // showLines is not called here: the labels are made from the model, not from the grid's
        // rows.
        addSku(*line, firstSpec(g), 0, 0, qty);
        f->bm.refreshTotal();
        clickButton(button(f, "打印标签"));
        if (prints) {
            QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<PrintLabelForm *>(); }));
            auto *form = ModalRoute::top()->findChild<PrintLabelForm *>();
            // 500 units are one label entry with qty 500, not 500 entries.
            QCOMPARE(form->labels().size(), 1);
            QCOMPARE(form->labels().first()->qty, qint64(qty));
        } else {
            QVERIFY(waitUntil([&] { return h.dialogs.shown.contains("tips:一次打印的标签太多，不能进行处理，请减少商品或商品数量"); }));
            QVERIFY(!ModalRoute::top());
        }
    }
};

KELVO_TEST_CLASS(TestGoodsBillTab);
#include "tst_goods_bill_tab.moc"
