#include "grid_entry_fixture.h"
#include "support/test_registry.h"
#include "util/sp_util.h"
#include "forms/bill/info/bill_select_sku_form.h"
#include "forms/bill/info/bill_select_spec_form.h"
#include "network/dio_utils.h"
#include "support/drive.h"
#include "widgets/text/super_rich_text.h"

#include <QScreen>

using namespace gridentry;

// Typing a code or name into the entry row: the search, its list under the
// cell, and what a choice adds.
class TestGridEntrySearch : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SpUtil::remove(QStringLiteral("SearchGoods")); }

    // One search per burst of keys; the list under the cell; ↓ Enter adds.
    void typingSearchesOnceAndEnterAdds() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        h.sb.server().clearRequests();
        clickCell(f, "code", 0);
        // A click into the code cell asks for nothing: the list waits for the first key.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QVERIFY(goodsSearches(h.sb).isEmpty());
        QVERIFY(!f->overlay());
        typeText("W2");
        GoodsSearchOverlay *list = waitOverlay(f, "W2");
        QVERIFY(list);
        const auto searches = goodsSearches(h.sb);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches[0]->queryValue("q"), QString("W2"));
        QCOMPARE(searches[0]->queryValue("page_size"), QString("20"));
        QCOMPARE(list->entries().size(), 2);
        QVERIFY(list->entryTexts().contains("‡W2‡402-精梳棉船袜"));
        // under the cell, inside the window
        const QRect cellBox = gridOf(f)->grid()->cellRect(columnPos(f, "code"), 0)->toRect();
        const QPoint cellBottom = gridOf(f)->grid()->mapTo(h.win.get(), cellBox.bottomLeft());
        QVERIFY(qAbs(list->panelRect().top() - (cellBottom.y() + 8)) <= 2);
        QVERIFY(list->panelRect().bottom() <= h.win->height());

        // emptying the text searches for "" at once, without the settle
        h.sb.server().clearRequests();
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        QVERIFY(waitOverlay(f, QString()));
        QCOMPARE(goodsSearches(h.sb).size(), 1);
        QCOMPARE(goodsSearches(h.sb)[0]->queryValue("q"), QString());

        typeText("W2402");
        QVERIFY(waitOverlay(f, "W2402"));
        key(Qt::Key_Down);
        QCOMPARE(focused(), f->overlay()->entries().first());
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QVERIFY(!f->overlay());
        QCOMPARE(cell(ctl(f), 0, "id").toInt(), idOf(goodsByCode(h.sb, "W2402")));
        QCOMPARE(cell(ctl(f), 1, "auto_id").toInt(), 0);
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        QCOMPARE(currentRow(ctl(f)), 0);
        QCOMPARE(*f->searchGoodsList().first().id, idOf(goodsByCode(h.sb, "W2402")));
    }

    // A recent pick the server returns too stands first, once, with the
    // server's stock and price for this bill, not the stored ones.
    void recentPickFirstWithTheServersFigures() {
        BillFormHost h;
        const Json &g = goodsByCode(h.sb, "W2403");
        SpUtil::putObjectList(QStringLiteral("SearchGoods"),
                              {Json{{"id", idOf(g)}, {"code", "W2403"}, {"name", g["name"]}, {"price", 1.0}, {"stock_qty", 999.0}}});
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        typeText("W2");
        GoodsSearchOverlay *list = waitOverlay(f, "W2");
        QVERIFY(list);
        const QList<BillGoodsData> shown = list->goods();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(*shown[0].id, idOf(g));
        QCOMPARE(shown[1].code, QString("W2402"));
        QVERIFY(shown[0].price != 1.0);
        QVERIFY(shown[0].stockQty != 999.0);
    }

    // A reply to an older text comes after the newer one's and is dropped.
    void aLateReplyToAnOlderTextIsDropped() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        h.sb.server().clearRequests();
        h.sb.server().delayNext("GET", "bill/goods/list", 700);
        typeText("W");
        QVERIFY(waitUntil([&] { return goodsSearches(h.sb).size() == 1; }));
        typeText("2402");
        QVERIFY(waitOverlay(f, "W2402"));
        QCOMPARE(f->selectGoodsList().size(), 1);
        // the answer for "W" (several goods) arrives now and changes nothing
        QTest::qWait(900);
        QTRY_COMPARE(goodsSearches(h.sb).size(), 2);
        QVERIFY(f->overlay());
        QCOMPARE(f->overlay()->text(), QString("W2402"));
        QCOMPARE(f->selectGoodsList().size(), 1);
        // Enter on the code cell adds that list's one goods
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QCOMPARE(cell(ctl(f), 0, "code").toString(), QString("W2402"));
    }

    // Where the cursor goes after a pick.
    void cursorAfterAPick_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("field");
        QTest::newRow("batch on a purchase") << 1 << "HL2402" << "batch_code";
        QTest::newRow("batch on a sale") << 4 << "HL2402" << "sku_qty";
        QTest::newRow("serial on a sale") << 4 << "GT2401" << "sku_sn_list";
    }
    void cursorAfterAPick() {
        QFETCH(int, typeId);
        QFETCH(QString, code);
        QFETCH(QString, field);
        BillFormHost h;
        GoodsBillForm *f = h.open(typeId);
        QVERIFY(f);
        if (!f->bm.tp.id) {
            TpData supplier;
            supplier.id = 1;
            supplier.name = QStringLiteral("供应商");
            f->bm.tp = supplier;
        }
        clickCell(f, "code", 0);
        typeText(code);
        QVERIFY(waitOverlay(f, code));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QCOMPARE(currentField(ctl(f)), field);
        QCOMPARE(currentRow(ctl(f)), 0);
    }

    // A click on a hit, sent to the window where the user clicks, adds that
    // goods as Enter does and leaves the keyboard in the new row's quantity;
    // a goods of several specs or of colours and sizes opens its dialog instead.
    void aClickOnAHitAddsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hit");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("a hit of several specs") << "W2" << 0 << "spec";
        QTest::newRow("a hit of one spec") << "W2" << 1 << "";
        QTest::newRow("the one hit") << "W2402" << 0 << "";
        QTest::newRow("a goods of colours and sizes") << "J2402" << 0 << "sku";
    }
    void aClickOnAHitAddsIt() {
        QFETCH(QString, text);
        QFETCH(int, hit);
        QFETCH(QString, dialog);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        typeText(text);
        GoodsSearchOverlay *list = waitOverlay(f, text);
        QVERIFY(list);
        QVERIFY(list->entries().size() > hit);
        const int goodsId = *list->goods()[hit].id;
        QWidget *entry = list->entries()[hit];
        drive::click(h.win->windowHandle(), Qt::LeftButton, {}, entry->mapTo(h.win.get(), entry->rect().center()));
        settle();
        if (!dialog.isEmpty()) {
            QVERIFY(waitUntil([&] {
                ModalRoute *top = ModalRoute::top();
                return top && (dialog == "sku" ? top->findChild<BillSelectSkuForm *>() != nullptr
                                               : top->findChild<BillSelectSpecForm *>() != nullptr);
            }));
            QVERIFY(!f->overlay());
            QCOMPARE(rowsOf(ctl(f)).size(), 1); // nothing added until the dialog saves
            return;
        }
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QVERIFY(!f->overlay());
        QCOMPARE(cell(ctl(f), 0, "id").toInt(), goodsId);
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        QCOMPARE(currentRow(ctl(f)), 0);
        // the keyboard is in the quantity: what the user types goes there
        QVERIFY(focused() && (focused() == gridOf(f)->grid() || gridOf(f)->grid()->isAncestorOf(focused())));
        typeText("3");
        settle();
        key(Qt::Key_Tab);
        QCOMPARE(cell(ctl(f), 0, "sku_qty").toDouble(), 3.0);
    }

    // The window as it stands on screen after the list closed is the window
    // before it opened, but for the entry row the typing changed: the list
    // leaves nothing drawn behind (a line from its edge down the grid).
    void theListLeavesNoTrace() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        QTest::qWait(30);
        QWidget *win = h.win.get();
        // what the screen holds, not a fresh painting of it
        const auto shown = [&h, win] {
            h.toastHost->cancelAll();
            QTest::qWait(30);
            return win->screen()->grabWindow(win->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = shown();
        clickCell(f, "code", 0);
        typeText("W2");
        GoodsSearchOverlay *list = waitOverlay(f, "W2");
        QVERIFY(list);
        const QRect over = list->geometry();
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !f->overlay(); }));
        settle();
        QTest::qWait(30);
        const QImage after = shown();
        QCOMPARE(after.size(), before.size());
        const QRectF entryRow = *gridOf(f)->grid()->cellRect(columnPos(f, "code"), 0);
        const int rowTop = gridOf(f)->grid()->mapTo(win, QPoint(0, int(entryRow.top()))).y() - 1;
        const int rowBottom = gridOf(f)->grid()->mapTo(win, QPoint(0, int(entryRow.bottom()))).y() + 1;
        int differing = 0;
        QPoint first;
        for (int y = 0; y < after.height(); ++y) {
            if (y >= rowTop && y <= rowBottom)
                continue;
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3 (the list stood at %4,%5 %6×%7)")
                                                .arg(differing).arg(first.x()).arg(first.y())
                                                .arg(over.x()).arg(over.y()).arg(over.width()).arg(over.height())));
    }

    // Esc and ↑ close the list; a press beside it closes it and still reaches its target.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("esc") << "esc";
        QTest::newRow("up") << "up";
        QTest::newRow("press beside") << "press";
    }
    void closing() {
        QFETCH(QString, how);
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        typeText("W2");
        QVERIFY(waitOverlay(f, "W2"));
        if (how == "esc")
            key(Qt::Key_Escape);
        else if (how == "up")
            key(Qt::Key_Up);
        else {
            QLineEdit *input = f->barcodeInput(false)->field();
            QTest::mouseClick(input, Qt::LeftButton);
            settle();
            QCOMPARE(focused(), input);
        }
        QVERIFY(waitUntil([&] { return !f->overlay(); }));
        QVERIFY(f->selectGoodsList().isEmpty());
        QCOMPARE(rowsOf(ctl(f)).size(), 1);
    }

    // A pick on a sale without customer asks for one and keeps the list open.
    void aSaleWithoutCustomer() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        typeText("W2");
        QVERIFY(waitOverlay(f, "W2"));
        f->bm.tp = TpData();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        settle();
        QVERIFY(h.toasts.texts().contains("请先选择客户！"));
        QVERIFY(f->overlay());
        QCOMPARE(rowsOf(ctl(f)).size(), 1);
        QVERIFY(f->bm.cartGoodsList.isEmpty());
    }

    // A name typed into the entry row that matches no goods.
    void aNewName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("created");
        QTest::newRow("yes") << "全新测试款" << true << true;
        QTest::newRow("no") << "全新测试款" << false << false;
        QTest::newRow("exists") << "精梳棉船袜" << true << false;
    }
    void aNewName() {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(bool, created);
        BillFormHost h;
        h.dialogs.answer = yes;
        QCoro::waitFor(Firm::loadGoodsDefaultInfo());
        QVERIFY(Firm::defaultGoodsClass);
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const int before = int(SandboxGoods::of(h.sb.server()).all().size());
        clickCell(f, "name", 0);
        typeText(name);
        key(Qt::Key_Return); // before the list has settled
        const QString question = "货品资料无【" + name + "】，是否作为新品录入？";
        if (name == "精梳棉船袜") {
            QVERIFY(waitUntil([&] { return cell(ctl(f), 0, "name").isNull(); }));
            QVERIFY(!h.dialogs.questions.contains(question));
            QCOMPARE(rowsOf(ctl(f)).size(), 1);
            QCOMPARE(currentField(ctl(f)), QString("code"));
            return;
        }
        QVERIFY(waitUntil([&] { return h.dialogs.questions.contains(question); }));
        if (created) {
            QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
            QCOMPARE(int(SandboxGoods::of(h.sb.server()).all().size()), before + 1);
            QCOMPARE(cell(ctl(f), 0, "name").toString(), name);
            QVERIFY(cell(ctl(f), 0, "new_goods").toBool());
            QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
            QCOMPARE(currentRow(ctl(f)), 0);
        } else {
            QVERIFY(waitUntil([&] { return cell(ctl(f), 0, "name").isNull(); }));
            QCOMPARE(rowsOf(ctl(f)).size(), 1);
            QCOMPARE(int(SandboxGoods::of(h.sb.server()).all().size()), before);
            QCOMPARE(currentField(ctl(f)), QString("code"));
        }
    }

    // The recent list: newest first, each goods once, at most 50.
    void theRecentList() {
        BillFormHost h;
        QList<Json> stored;
        for (int i = 0; i < 50; ++i)
            stored << Json{{"id", 90000 + i}, {"name", "旧货"}, {"code", "OLD"}};
        stored[10] = Json{{"id", idOf(goodsByCode(h.sb, "W2403"))}, {"name", "加绒连帽卫衣"}, {"code", "W2403"}};
        SpUtil::putObjectList(QStringLiteral("SearchGoods"), stored);
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        QCOMPARE(f->searchGoodsList().size(), 50);
        for (const char *code : {"W2402", "W2403"}) {
            clickCell(f, "code", rowsOf(ctl(f)).size() - 1);
            typeText(code);
            QVERIFY(waitOverlay(f, code));
            key(Qt::Key_Down);
            key(Qt::Key_Return);
            QVERIFY(waitUntil([&] { return f->searchGoodsList().first().code == code; }));
            // the hoodie has several SKUs and opens its dialog (the socks one): closed unsaved
            if (QLatin1String(code) == QLatin1String("W2403")) {
                QVERIFY(waitUntil([] { return ModalRoute::top() != nullptr; }));
                ModalRoute::top()->dismiss();
                QVERIFY(waitUntil([] { return ModalRoute::top() == nullptr; }));
            }
        }
        QCOMPARE(f->searchGoodsList().size(), 50);
        QCOMPARE(f->searchGoodsList()[1].code, QString("W2402"));
        int w2403 = 0;
        for (const auto &g : f->searchGoodsList())
            w2403 += g.code == "W2403";
        QCOMPARE(w2403, 1);
        QCOMPARE(*f->searchGoodsList().last().id, 90048); // the oldest went
    }

    // The list opens when the user types, never by itself: not on a click into
    // the entry row, nor when the cursor comes back to it after a line is added.
    // However short the list, its key hint stands whole on one line.
    void theListOpensOnlyWhenTyped() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        clickCell(f, "code", 0);
        typeText("W2402");
        GoodsSearchOverlay *list = waitOverlay(f, "W2402");
        QVERIFY(list);
        QCOMPARE(list->entries().size(), 1);
        SuperRichText *hint = list->hint();
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->visibleLines(), QStringList{"按下键盘↓↑箭头选择，回车确认"});
        const QRect hintBox(hint->mapTo(h.win.get(), QPoint()), hint->size());
        QVERIFY(list->panelRect().contains(hintBox));
        QVERIFY(hint->width() >= hint->sizeHint().width());
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return rowsOf(ctl(f)).size() == 2; }));
        QCOMPARE(currentField(ctl(f)), QString("sku_qty"));
        typeText("2");
        key(Qt::Key_Return);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        h.sb.server().clearRequests();
        // Back into the entry row, by keys and by a click.
        key(Qt::Key_Down);
        clickCell(f, "code", 1);
        clickCell(f, "name", 1);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QVERIFY(goodsSearches(h.sb).isEmpty());
        QVERIFY(!f->overlay());
        typeText("W2");
        QVERIFY(waitOverlay(f, "W2"));
    }

    // Under the cell on a desktop, cut to the window in logical pixels; above it on a pad.
    void place_data() {
        QTest::addColumn<bool>("pad");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QRect>("place");
        // the entries and the hint's line under them
        QTest::newRow("room") << false << QPointF(106, 92) << 5 << QRect(100, 100, 500, 195);
        QTest::newRow("near the bottom") << false << QPointF(106, 692) << 20 << QRect(100, 700, 500, 95);
        QTest::newRow("no goods") << false << QPointF(106, 92) << 0 << QRect(100, 100, 500, 0);
        QTest::newRow("pad") << true << QPointF(106, 392) << 5 << QRect(100, 190, 500, 170);
        QTest::newRow("pad near the top") << true << QPointF(106, 92) << 20 << QRect(100, -40, 500, 100);
    }
    void place() {
        QFETCH(bool, pad);
        QFETCH(QPointF, offset);
        QFETCH(int, count);
        QFETCH(QRect, place);
        QCOMPARE(goodsSearchOverlayPlace(offset, count, 800, pad), place);
    }
};

KELVO_TEST_CLASS(TestGridEntrySearch);
#include "tst_grid_entry_search.moc"
