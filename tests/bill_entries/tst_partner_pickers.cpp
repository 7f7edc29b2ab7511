/*
 * Checks how a bill's partner is searched, chosen, cleared and kept, and when the rebuy button is
 * offered. Typed text leads to a list request, a choice from the answer sets the partner in the
 * bill model, and prices, totals and the history line follow from there. The tests compare these
 * stages with the query strings sent, the sandbox's own data and the text on screen. Replies come
 * asynchronously, so a test waits for one stage before it starts the next. The rebuy rule is first
 * checked on a hand-filled model, then on real forms.
 */
#include "forms/report/statement/statement_detail_form.h"
#include "entries_fixture.h"
#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "sandbox_world.h"
#include "util/theme.h"
#include "util/pub_function.h"
#include "support/held_clock.h"
#include "support/test_registry.h"

#include <QApplication>

using namespace entries;

// The partner pickers of the head, driven by keys and clicks over HTTP.
class TestPartnerPickers : public QObject {
    Q_OBJECT
private slots:
    // "四季青" typed: one search after the pause; choosing re-prices the rows;
    // the history line opens the statement; emptying the text drops the partner.
    void customerSearchChooseAndClear() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        auto *picker = entry<ComboCustomer>(f);
        QVERIFY(picker);
        h.clearRequests();
        {
            // No search before the pause, however long the machine takes.
            HeldClock clock;
            // Typed while the clock is held, so the search delay moves on by advance() and not
            // with the machine's speed.
            typeInto(picker->selector(), QStringLiteral("四季青"));
            clock.advance(ComboSelector::kSearchDelayMs - 1);
            // Lets the full delay pass in real time while the held clock stands 1 ms short of it.
            // No request may appear; the last advance(1) completes the delay and releases the
            // search.
            QTest::qWait(ComboSelector::kSearchDelayMs);
            QVERIFY(h.requests("GET", "base/customer/list").isEmpty());
            clock.advance(1);
            QVERIFY(waitUntil([&] { return !h.requests("GET", "base/customer/list").isEmpty(); }));
        }
        QVERIFY(waitUntil([&] { return picker->selector()->isListShown() && !picker->selector()->items().isEmpty(); }));
        const auto searches = h.requests("GET", "base/customer/list");
        // Three characters were typed, yet one search went out: the pause gathers the keystrokes.
        QCOMPARE(searches.size(), 1);
        QCOMPARE(queryOf(searches[0], "page"), QString("1"));
        QCOMPARE(queryOf(searches[0], "page_size"), QString("40"));
        QCOMPARE(queryOf(searches[0], "desc"), QString("create_time"));
        QCOMPARE(queryOf(searches[0], "q"), QString("四季青"));

        // Loads the customer's totals independently of the form, to be compared with what the bill
        // and the history line show after the choice.
        const std::optional<AcntTotalData> total = QCoro::waitFor(TpModel::loadAccountTotal(2));
        QVERIFY(total);
        QVERIFY(chooseRow(picker->selector(), QStringLiteral("杭州四季青服饰批发部")));
        // The partner and its totals must both be in, because the history line checked further
        // down is built from the totals.
        QVERIFY(waitUntil([&] { return f->bm.tp.id == 2 && f->bm.tpAccount == total; }));
        QVERIFY(h.dialogs.questions.size() >= 1); // the re-price question
        // Every filled row shows its SKU's price now.
        QVERIFY(waitUntil([&] {
            for (const MosraRowPtr &row : f->gridController->rows()) {
                const Json r = gridRowMap(*row);
                if (r.value("auto_id", 0) == 0)
                    continue;
                // The row and the model are matched by line id and SKU id together. A row with an
                // old price makes this pass false, so the check is repeated until the new prices
                // have reached the grid.
                const GoodsSku *sku = f->bm.findSkuFromId(r["auto_id"].get<int>(), r["sku_auto_id"].get<int>());
                if (!sku || std::abs(r.value("sku_cart_price", 0.0) - sku->cartPrice()) > 1e-9)
                    return false;
            }
            return true;
        }));
        // The history line holds the sandbox's totals of that customer.
        QVERIFY(waitUntil([&] {
            return picker->historyText()->text() == PartnerPicker::historyLine(PartnerPicker::Kind::customer, total);
        }));
        QCOMPARE(picker->historyText()->text(), PartnerPicker::historyLine(PartnerPicker::Kind::customer, total));
        // The debt stands between two ‡ marks. Without a partner the same place is empty and reads
        // ‡‡, as checked after the field is cleared.
        QVERIFY(picker->historyText()->text().contains(QStringLiteral("‡") + roundToTotal(*total->debt) + QStringLiteral("‡")));
        clickButton(picker->historyButton());
        QVERIFY(waitUntil([&] { return h.tabTexts().contains(QStringLiteral("杭州四季青服饰批发部对账明细")); }));
        // The statement opens as the current tab; the cast gives null if that page is of another
        // type.
        auto *statement = qobject_cast<StatementDetailForm *>(h.tabs->page(h.tabs->currentIndex()));
        QVERIFY(statement);
        QCOMPARE(statement->partnerType(), 1);
        QCOMPARE(statement->model().tpId, 2);

        // Back to the bill: emptying the field empties partner and totals.
        h.tabs->setCurrentIndex(h.tabTexts().indexOf(Firm::billConfigList.value(4).typeName.value_or(QString())));
        // Selecting the whole text first lets one Backspace empty the field in a single change,
        // with no shorter search text in between.
        QLineEdit *field = picker->selector()->editor()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(waitUntil([&] { return !f->bm.tp.id; }));
        // Checked without waiting: once the partner id is gone, the totals must be gone too.
        QVERIFY(!f->bm.tpAccount);
        QCOMPARE(picker->historyText()->text(), PartnerPicker::historyLine(PartnerPicker::Kind::customer, std::nullopt));
        QVERIFY(picker->historyText()->text().contains(QStringLiteral("欠款 ‡‡ 元")));
        clickButton(picker->historyButton());
        QVERIFY(h.toasts.texts().contains(QStringLiteral("请先选择客户")));
    }

    void enterTakesTheHighlightedMatch_data() {
        QTest::addColumn<bool>("sellAnyway"); // the answer to the stopped-customer question
        QTest::newRow("sold to anyway") << true;
        QTest::newRow("declined") << false;
    }
    // A phone number typed by keys: its one customer stands highlighted first
    // and Enter takes it; that customer no longer trades, so the user is asked
    // first. Choosing the warehouse after it leaves the customer as it is.
    void enterTakesTheHighlightedMatch() {
        QFETCH(bool, sellAnyway);
        EntriesHost h;
        h.dialogs.answer = sellAnyway;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        // Kept for the declined case, in which the bill must end with the partner it started with.
        const std::optional<int> before = f->bm.tp.id;
        // The world's customer with that number, marked as no longer traded with.
        Json customer;
        // The partner is looked up by its number in the sandbox's data, so its name and id are not
        // written into the test. Type 1 restricts the search to customers.
        for (const Json &p : SandboxWorld::of(h.sb.server()).partners().all())
            if (p.value("type", -1) == 1 && QString::fromStdString(p.value("tel", std::string())).contains("1396666"))
                customer = p;
        QVERIFY(customer.is_object());
        // A missing status reads as 1 and fails here, so the customer must carry a status other
        // than 1.
        QVERIFY(customer.value("status", 1) != 1);
        const QString name = QString::fromStdString(customer["name"].get<std::string>());
        auto *picker = entry<ComboCustomer>(f);
        ComboSelector *combo = picker->selector();
        typeInto(combo, QStringLiteral("1396666"));
        QVERIFY(waitUntil([&] { return combo->isListShown() && !combo->items().isEmpty(); }, 20000));
        QCOMPARE(combo->items().size(), 1);
        // No arrow key was pressed: row 0 is highlighted by the search itself, which is why Enter
        // alone can take it.
        QCOMPARE(combo->highlighted(), 0);
        QWidget *row = combo->list()->rowWidget(0);
        QVERIFY(row);
        // Reads one pixel, 10 from the right edge at half height, to compare the row's background
        // with the highlight colour.
        QCOMPARE(row->grab().toImage().pixelColor(row->width() - 10, row->height() / 2), ThemeColor::selectedRow());
        QVERIFY(combo->editor()->field()->hasFocus());

        // The key goes to whichever widget has the focus, as a real key would, and not straight to
        // the picker.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString question = BM::stoppedCustomerQuestion(TpData::fromJson(customer));
        QVERIFY(question.contains(name));
        QVERIFY(waitUntil([&] { return h.dialogs.questions.contains(question); }, 20000));
        QVERIFY(!combo->isListShown());
        // Accepted, the bill takes the customer's id and the field shows the name. Declined, the
        // earlier id stays and the typed digits must give way to 零售客户.
        const std::optional<int> chosen = sellAnyway ? std::optional<int>(customer["id"].get<int>()) : before;
        const QString shown = sellAnyway ? name : QStringLiteral("零售客户");
        QVERIFY(waitUntil([&] { return f->bm.tp.id == chosen && combo->editor()->text() == shown; }, 20000));

        // Another warehouse: the customer stays.
        auto *warehouse = entry<ComboWarehouse>(f);
        openList(warehouse->selector());
        QVERIFY(chooseRow(warehouse->selector(), QStringLiteral("中山路门店仓")));
        QVERIFY(waitUntil([&] { return f->bm.warehouse.id == 2; }, 20000));
        // Waits until no call is pending, so that a late reply cannot change the customer after
        // the checks below.
        QTRY_COMPARE_WITH_TIMEOUT(DioUtils::pendingCalls(), 0, 20000);
        QCOMPARE(f->bm.tp.id, chosen);
        QCOMPARE(combo->editor()->text(), shown);
    }

    // Enter right after the last key, before the search has answered, takes
    // its first match once it comes; Tab away closes an open list.
    void enterBeforeTheListComes() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const std::optional<int> before = f->bm.tp.id;
        auto *picker = entry<ComboCustomer>(f);
        ComboSelector *combo = picker->selector();
        typeInto(combo, QStringLiteral("四季青"));
        QVERIFY(combo->editor()->field()->hasFocus());
        // Sent with no wait after typing. The picker has to remember the Enter and apply it when
        // the search answers.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !combo->items().isEmpty() && f->bm.tp.id != before; }, 20000));
        // The results are still held after the choice, so the first of them can be compared with
        // the partner taken.
        const Json first = combo->items().first();
        QCOMPARE(f->bm.tp.id, std::optional<int>(first["id"].get<int>()));
        QCOMPARE(combo->editor()->text(), QString::fromStdString(first["name"].get<std::string>()));
        QVERIFY(!combo->isListShown());

        // The form hands the keyboard to the lines once the customer is in.
        QTRY_COMPARE_WITH_TIMEOUT(DioUtils::pendingCalls(), 0, 20000);
        // isAncestorOf() is false for the grid itself, so the focus must be on a widget inside it.
        QTRY_VERIFY(f->goodsGrid()->isAncestorOf(QApplication::focusWidget()));
        typeInto(combo, QStringLiteral("温州"));
        QVERIFY(combo->editor()->field()->hasFocus());
        // An open list is not enough, because results of the earlier search may still be there;
        // the search text must be the new one.
        QVERIFY(waitUntil([&] { return combo->isListShown() && combo->searchText() == QStringLiteral("温州"); }, 20000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(waitUntil([&] { return !combo->isListShown(); }));
        // Tab closes the list without choosing, so the customer taken earlier stays although other
        // text was typed.
        QCOMPARE(f->bm.tp.id, std::optional<int>(first["id"].get<int>()));
    }

    // The supplier picker searches its list with "q" even empty; "往来单位："
    // both kinds, and changes the partner itself.
    void supplierAndPartnerLists() {
        EntriesHost h;
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        auto *supplier = entry<ComboSupplier>(f);
        QVERIFY(supplier);
        QVERIFY(!entry<ComboCustomer>(f));
        h.clearRequests();
        openList(supplier->selector());
        auto lists = h.requests("GET", "base/supplier/list");
        QCOMPARE(lists.size(), 1);
        // Tests that the key is present, since its value is empty when the list is opened without
        // typing.
        QVERIFY(lists[0].hasQuery("q"));
        QCOMPARE(queryOf(lists[0], "desc"), QString("create_time"));
        QCOMPARE(queryOf(lists[0], "page_size"), QString("40"));
        // Name and id are noted before the choice, while the first item is still the one on
        // display.
        const QString name = QString::fromStdString(supplier->selector()->items().first().value("name", std::string()));
        const int id = supplier->selector()->items().first().value("id", 0);
        QVERIFY(chooseRow(supplier->selector(), name));
        QVERIFY(waitUntil([&] { return f->bm.tp.id == id; }));
        clickButton(supplier->historyButton());
        QVERIFY(waitUntil([&] { return h.tabTexts().contains(name + QStringLiteral("对账明细")); }));
        auto *supplierStatement = qobject_cast<StatementDetailForm *>(h.tabs->page(h.tabs->currentIndex()));
        QVERIFY(supplierStatement);
        // Supplier statements carry partner type 0, where the customer's above carried 1.
        QCOMPARE(supplierStatement->partnerType(), 0);
        QCOMPARE(supplierStatement->model().tpId, id);

        BM bm;
        QCoro::waitFor(bm.newBillData(15));
        BillHeadProvider head;
        QList<TpData> told;
        // Built by hand on a bare BM, with no bill form around it, so a partner change in the
        // model can come only from the picker. The callback records what the picker reports.
        auto *tp = new ComboTp(15, bm, head, [&](TpData t) { told << t; }, h.win.get());
        tp->show();
        h.clearRequests();
        typeInto(tp->selector(), QStringLiteral("杭州"));
        QVERIFY(waitUntil([&] { return tp->selector()->isListShown() && !tp->selector()->items().isEmpty(); }));
        lists = h.requests("GET", "base/tp/list");
        QCOMPARE(lists.size(), 1);
        // Both partner types are asked for in one list, 0 for suppliers and 1 for customers.
        QCOMPARE(queryOf(lists[0], "type_list"), QString("0,1"));
        QCOMPARE(queryOf(lists[0], "q"), QString("杭州"));
        QVERIFY(!tp->historyButton());
        const QString first = QString::fromStdString(tp->selector()->items().first().value("name", std::string()));
        QVERIFY(chooseRow(tp->selector(), first));
        QVERIFY(waitUntil([&] { return told.size() == 1; }));
        QCOMPARE(bm.tp.name.value_or(QString()), first); // the picker changed the partner itself
        QCOMPARE(told.first().id, bm.tp.id);
        // The picker's parent is the window, which outlives bm, head and told because h was
        // declared before them. Deleting it here keeps it from holding references to destroyed
        // locals.
        delete tp;
    }

    void rebuyButton_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("levelId");
        QTest::addColumn<int>("billCount");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("shown");
        // This row meets every condition: type 4, level 3, five earlier bills, not just saved. The
        // hidden cases below each change one value of it, such as the level to 2 or the bill count
        // to 0, so a failure points at one condition.
        QTest::newRow("sale, wholesale level, earlier bills") << 4 << 3 << 5 << false << true;
        QTest::newRow("sale return") << 5 << 3 << 5 << false << true;
        QTest::newRow("retail level") << 4 << 2 << 5 << false << false;
        QTest::newRow("level not in the list") << 4 << 99 << 5 << false << false;
        QTest::newRow("no earlier bills") << 4 << 3 << 0 << false << false;
        QTest::newRow("just saved") << 4 << 3 << 5 << true << false;
        QTest::newRow("receipt") << 14 << 3 << 5 << false << false;
    }
    void rebuyButton() {
        QFETCH(int, typeId);
        QFETCH(int, levelId);
        QFETCH(int, billCount);
        QFETCH(bool, saved);
        QFETCH(bool, shown);
        EntriesHost h;
        // showsRebuy() is asked directly with a model filled by hand, so no form or server reply
        // takes part in the answer.
        BM bm;
        bm.typeId = typeId;
        bm.tp.id = 2;
        bm.tp.levelId = levelId;
        AcntTotalData a;
        a.billCount = billCount;
        bm.tpAccount = a;
        bm.saved = saved;
        QCOMPARE(PartnerPicker::showsRebuy(bm), shown);
    }

    // On the forms: "补货" on a sale, "按单退货" on a sale return, none for the walk-in customer.
    void rebuyCaptions() {
        // The posted sale is made for the bill it leaves in the sandbox, and its id is dropped.
        // Earlier bills are one of the conditions for the button.
        EntriesHost h;
        (void)postedSale(h.sb);
        for (int type : {4, 5}) {
            GoodsBillForm *f = h.open(type);
            QVERIFY(f);
            auto *picker = entry<ComboCustomer>(f);
            // isVisibleTo() tells whether the button would show if the picker did, so the answer
            // does not depend on the window being on screen.
            QVERIFY(!picker->rebuyButton()->isVisibleTo(picker)); // 零售客户: level "R"
            QCoro::waitFor(f->bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
            // The partner was changed in the model and not through the picker, so the head is told
            // to read it again before the button is checked.
            f->headProvider.refresh();
            QVERIFY(picker->rebuyButton()->isVisibleTo(picker));
            auto *caption = qobject_cast<SuperRichText *>(picker->rebuyButton()->textWidget());
            QCOMPARE(caption->text(), type == 4 ? QString("补货") : QString("按单退货"));
            // The tab is closed and the event loop given a turn before the next type opens; picker
            // and caption must not be used after this.
            FormRoutes::closeTab(f);
            QTest::qWait(20);
        }
    }
};

KELVO_TEST_CLASS(TestPartnerPickers);
#include "tst_partner_pickers.moc"
