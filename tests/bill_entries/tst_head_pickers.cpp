/*
 * Works the pickers at the head of a goods bill with clicks and typed keys, then checks the bill
 * model, the grid and the requests the sandbox server received. Apart from the caption table, each
 * test builds its own EntriesHost and opens a form by bill type id, so no bill state passes
 * between tests. A choice travels from the picker to the model, then on to the lines, the grid and
 * the server. These steps finish later than the click, so results are polled. Where requests are
 * counted, the log is emptied just before the gesture being measured.
 */
#include "entries_fixture.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "sandbox_stock.h"
#include "support/test_registry.h"
#include "widgets/dialog/modal_route.h"

using namespace entries;

namespace {
// "没找到？" at the end of a picker's opened list, scrolled to it as the user does.
QWidget *notFoundEntry(ComboSelector *combo) {
    // The list has to be open before its scroll range and the entry mean anything. The result is
    // null when the drop-down holds no such entry, so callers check it before pressing.
    openList(combo);
    combo->list()->verticalScrollBar()->setValue(combo->list()->verticalScrollBar()->maximum());
    // Gives the event loop time to handle the scroll before the entry is looked up.
    QTest::qWait(30);
    return combo->dropDown()->findChild<QWidget *>(QStringLiteral("comboNotFound"));
}
} // namespace

// The warehouse, transfer, salesman and shop pickers of the head.
class TestHeadPickers : public QObject {
    Q_OBJECT
private slots:
    // The captions are compared exactly, so the full-width colon counts: type 7 ends with it,
    // types 8 and 10 have none.
    void warehouseTitle_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("title");
        QTest::newRow("sale") << 4 << "出货仓：";
        QTest::newRow("sale return") << 5 << "出货仓：";
        QTest::newRow("purchase return") << 2 << "入货仓：";
        QTest::newRow("transfer") << 7 << "调出仓：";
        QTest::newRow("stock gain") << 8 << "仓库";
        QTest::newRow("stock check") << 10 << "仓库";
    }
    void warehouseTitle() {
        QFETCH(int, typeId);
        QFETCH(QString, title);
        QCOMPARE(ComboWarehouse::titleFor(typeId), title);
    }

    // Choosing a warehouse, even the same one, refreshes every line's stock
    // and the grid shows the new warehouse's id and stock.
    void warehouseMovesTheGrid() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        // A line must exist before the warehouse changes, otherwise there would be no row whose
        // stock could move.
        addColourLine(h.sb, f->bm);
        showLines(f);
        auto *picker = entry<ComboWarehouse>(f);
        QCOMPARE(picker->selector()->objectName(), QString("出货仓："));
        h.clearRequests();
        openList(picker->selector());
        // When page 1 is the last page, the || stops there and loadPage() is not called. A further
        // fetch would raise the count checked below above 1.
        QCOMPARE(h.requests("GET", "base/warehouse/list").size(), 1);
        // The whole list on page 1, nothing more after it.
        QVERIFY(picker->selector()->isLastPage() || QCoro::waitFor(picker->selector()->loadPage(false)));
        const int listed = int(picker->selector()->items().size());
        QCOMPARE(h.requests("GET", "base/warehouse/list").size(), 1);
        QVERIFY(chooseRow(picker->selector(), QStringLiteral("中山路门店仓")));
        // Two things are awaited because the model taking id 2 does not by itself show that the
        // stock was asked for again.
        QVERIFY(waitUntil([&] { return f->bm.warehouse.id == 2 && !h.requests("POST", "bill/goods/stock/detail").isEmpty(); }));
        QVERIFY(listed >= 3);
        // Every row shows its SKU's stock in the new warehouse, as the store holds it.
        const SandboxStock &stock = SandboxStock::of(h.sb.server());
        // The whole grid is examined again on each poll, since the stock reply fills the rows
        // after the choice. A row still showing the old warehouse or a quantity unlike its SKU's
        // ends this pass with false and the wait goes on.
        QVERIFY(waitUntil([&] {
            int held = 0;
            for (const Json &r : rowsOf(f->gridController)) {
                if (r.value("auto_id", 0) == 0)
                    continue;
                const GoodsSku *sku = f->bm.findSkuFromId(r["auto_id"].get<int>(), r["sku_auto_id"].get<int>());
                if (!sku || r.value("whse_id", 0) != 2 || r.value("stock_qty", 0.0) != sku->stockQty)
                    return false;
                const double inStore = stock.qty({.whseId = 2, .goodsId = r["id"].get<int>(), .specId = r["spec_id"].get<int>(),
                                                  .sizeId = r["size_id"].get<int>(), .colorId = r["color_id"].get<int>()});
                // Counts rows whose stock is positive and equal to the store's. With quantities 0,
                // 0 and 12 held becomes 1 and the check passes; with zeros throughout it stays 0,
                // so an unfilled grid is not accepted.
                held += inStore > 0 && inStore == sku->stockQty;
            }
            return held > 0;
        }));
        for (const auto &line : f->bm.cartGoodsList)
            QCOMPARE(line->whseId, std::optional<int>(2));
        // The same warehouse again still asks for the stock.
        h.clearRequests();
        // Warehouse 2 is already set, so the model cannot show that anything happened. The new
        // stock request in the freshly emptied log is the sign.
        openList(picker->selector());
        QVERIFY(chooseRow(picker->selector(), QStringLiteral("中山路门店仓")));
        QVERIFY(waitUntil([&] { return h.requests("POST", "bill/goods/stock/detail").size() == 1; }));
    }

    // "没找到？" opens the warehouse page: the saved 北仓 becomes the bill's
    // warehouse with every line's stock asked again; on a transfer the
    // in-warehouse takes it without a stock request.
    void newWarehouseFromTheList_data() {
        QTest::addColumn<int>("typeId");
        QTest::newRow("sale") << 4;
        QTest::newRow("transfer in") << 7;
    }
    void newWarehouseFromTheList() {
        QFETCH(int, typeId);
        EntriesHost h;
        GoodsBillForm *f = h.open(typeId);
        QVERIFY(f);
        addColourLine(h.sb, f->bm);
        showLines(f);
        // The two pickers are different types, so both are cast to their common base for the
        // conditional. A missing picker stays null through the cast and is caught by the next
        // check.
        WholeListPicker *picker = typeId == 7 ? static_cast<WholeListPicker *>(entry<ComboWarehouseEx>(f))
                                              : static_cast<WholeListPicker *>(entry<ComboWarehouse>(f));
        QVERIFY(picker);
        QWidget *notFound = notFoundEntry(picker->selector());
        QVERIFY(notFound);
        // Cleared after the lines were added and the list opened, so the stock requests counted
        // below come from the new warehouse.
        h.clearRequests();
        drive::press(notFound);
        WarehouseInfoPage *page = nullptr;
        // The poll also stores the page it finds. The top route is tested first because it is null
        // until the dialog is up.
        QVERIFY(waitUntil([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<WarehouseInfoPage *>()); }));
        QVERIFY(waitUntil([&] { return page->nameInput()->hasFocus(); }));
        drive::typeText(page->nameInput(), QStringLiteral("北仓"));
        drive::press(page->findChild<QWidget *>(QStringLiteral("checkAction")));
        QVERIFY(waitUntil([&] { return h.requests("POST", "base/warehouse/list").size() == 1; }));
        // Reads the warehouse anew at each call: the in-warehouse for type 7, the bill's own
        // otherwise.
        const auto taken = [&] { return typeId == 7 ? f->bm.warehouseEx() : f->bm.warehouse; };
        QVERIFY(waitUntil([&] { return taken().name.value_or(QString()) == QStringLiteral("北仓"); }));
        // An unset id becomes 0 and fails the check below.
        const int id = taken().id.value_or(0);
        QVERIFY(id > 3);
        if (typeId == 7) {
            for (const auto &line : f->bm.cartGoodsList)
                QCOMPARE(line->whseExId, std::optional<int>(id));
            // A request that should not come can be ruled out only after it has had time to
            // arrive, so the test waits before looking at the log.
            QTest::qWait(50);
            QTRY_VERIFY(h.requests("POST", "bill/goods/stock/detail").isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return h.requests("POST", "bill/goods/stock/detail").size() == 1; }));
            QVERIFY(waitUntil([&] {
                return std::all_of(f->bm.cartGoodsList.begin(), f->bm.cartGoodsList.end(),
                                   [id](const auto &line) { return line->whseId == std::optional<int>(id); });
            }));
        }
        QVERIFY(waitUntil([&] { return picker->selector()->editor()->text() == QStringLiteral("北仓"); }));
    }

    // The in-warehouse of a transfer moves every line, also those added earlier.
    void transferInWarehouse() {
        EntriesHost h;
        GoodsBillForm *f = h.open(7);
        QVERIFY(f);
        QVERIFY(entry<ComboWarehouseEx>(f));
        QVERIFY(!entry<ComboCustomer>(f) && !entry<ComboSupplier>(f));
        addColourLine(h.sb, f->bm);
        addLine(f->bm, idOf(plainGoods(h.sb)));
        showLines(f);
        auto *picker = entry<ComboWarehouseEx>(f);
        openList(picker->selector());
        QVERIFY(chooseRow(picker->selector(), QStringLiteral("中山路门店仓")));
        QVERIFY(waitUntil([&] { return f->bm.warehouseEx().id == 2; }));
        // Fixes the count at two, so the loop below covers both the coloured and the plain line.
        QCOMPARE(f->bm.cartGoodsList.size(), 2);
        for (const auto &line : f->bm.cartGoodsList)
            QCOMPARE(line->whseExId, std::optional<int>(2));
        QCOMPARE(picker->selector()->editor()->text(), QString("中山路门店仓"));
    }

    // "没找到？" of the shop picker names a new shop: it is posted and taken;
    // an empty name is refused by its message and changes nothing.
    void newShop() {
        EntriesHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto *picker = entry<ComboShop>(f);
        const QString before = f->bm.shopName;
        // The empty name goes first, so the second round also shows that the picker still works
        // after a refusal.
        for (const QString &name : {QString(), QStringLiteral("西湖店")}) {
            QWidget *last = notFoundEntry(picker->selector());
            QVERIFY(last);
            h.clearRequests();
            drive::press(last);
            QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<TextEditor *>(); }));
            auto *editor = ModalRoute::top()->findChild<TextEditor *>();
            QTRY_VERIFY(editor->field()->hasFocus());
            drive::typeText(editor->field(), name);
            QTest::keyClick(editor->field(), Qt::Key_Return);
            if (name.isEmpty()) {
                // The message is awaited first: it proves that Enter was handled, which gives the
                // missing POST and the unchanged name their meaning.
                QVERIFY(waitUntil([&] { return h.toasts.texts().contains(QStringLiteral("名称不能为空!")); }));
                QVERIFY(h.requests("POST", "base/shop/list").isEmpty());
                QCOMPARE(f->bm.shopName, before);
                continue;
            }
            QVERIFY(waitUntil([&] { return f->bm.shopName == name; }));
            const auto posts = h.requests("POST", "base/shop/list");
            QCOMPARE(posts.size(), 1);
            QCOMPARE(QString::fromStdString(posts[0].jsonBody().value("name", std::string())), name);
            QVERIFY(f->bm.shopId.has_value());
            QCOMPARE(picker->selector()->editor()->text(), name);
        }
    }

    // A posted bill's pickers take no input.
    void postedBillIsLocked() {
        EntriesHost h;
        const int id = postedSale(h.sb);
        GoodsBillForm *f = h.open(4, {.billId = id});
        QVERIFY(f);
        QVERIFY(!f->bm.editable);
        // QWidget::isEnabled() is also false when a parent is disabled. The history button checked
        // below therefore needs its whole parent chain enabled, and the lock has to sit on the
        // selectors.
        for (QWidget *w : QList<QWidget *>{entry<ComboCustomer>(f)->selector(), entry<ComboWarehouse>(f)->selector(),
                                           entry<ComboOwner>(f)->selector(), entry<ComboShop>(f)->selector()})
            QVERIFY(!w->isEnabled());
        // The history line still opens the statement.
        QVERIFY(entry<ComboCustomer>(f)->historyButton()->isEnabled());
        QVERIFY(!entry<BillCommentEditor>(f)->editor()->isEnabled());
    }
};

// A Q_OBJECT class declared in a .cpp needs its moc output included in that same file, after the
// class; without it the meta-object code is not found at link time.
KELVO_TEST_CLASS(TestHeadPickers);
#include "tst_head_pickers.moc"
