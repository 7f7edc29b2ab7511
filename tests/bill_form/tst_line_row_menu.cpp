#include "line_dialog_fixture.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "model/price_track_model.h"
#include "model/stock_model.h"
#include "pages/base/goods/goods_info_page.h"
#include "util/pub_function.h"
#include "pages/report/price/price_track_edit_page.h"
#include "sandbox_world.h"
#include "support/test_registry.h"

using namespace linedialogs;

// The goods grid's row menu: goods card, stock detail, gift and price tracking;
// and the two report calls the line dialogs make.
namespace {

QStringList queryKeys(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "timestamp" && k != "sign")
            out << k;
    return out;
}
const SandboxRequest *lastRequest(TestSandbox &sb, const QString &path) {
    const SandboxRequest *found = nullptr;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            found = &r;
    return found;
}

const QStringList kEntries{"货品详情", "库存详情", "贈送", "价格跟踪"};

TpData partner(int id, int type) {
    TpData tp;
    tp.id = id;
    tp.type = type;
    tp.name = QStringLiteral("杭州四季青服饰批发部");
    return tp;
}

} // namespace

class TestLineRowMenu : public QObject {
    Q_OBJECT
private slots:
    // On the entry row each entry closes the menu and does nothing else.
    void entryRow() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        const int tabs = h.tabs->count();
        for (const QString &text : kEntries) {
            rightClick(f, "code", 0);
            QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
            const QStringList shown = menuCaptions(ctl(f));
            for (const QString &e : kEntries)
                QVERIFY2(shown.contains(e), qPrintable(e));
            QCOMPARE(shown.mid(shown.indexOf("货品详情"), 4), kEntries);
            pressMenu(ctl(f), text);
            QTRY_VERIFY(!ctl(f)->menuSheet()->isShown());
            QTest::qWait(30);
            QTRY_VERIFY(!ModalRoute::top());
            QCOMPARE(h.tabs->count(), tabs);
        }
        QVERIFY(h.toasts.texts().isEmpty());
        QVERIFY(f->bm.cartGoodsList.isEmpty());
    }

    // "贈送" makes the row a gift at price 0 and lowers the total; the next
    // menu offers "取消贈送", which restores the list price at discount 1.
    void gift() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = lineOf(f, h.sb, "W2403");
        GoodsSku *sku = addSku(*line, 34, 0, 0, 2);
        sku->setDiscount(0.8);
        showLines(f);
        const double listPrice = sku->price;
        const double before = f->bm.finalTotal;
        QVERIFY(before > 0);
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "贈送");
        QCOMPARE(cell(ctl(f), 0, "sku_cart_state").toInt(), 1);
        QCOMPARE(cell(ctl(f), 0, "sku_cart_price").toDouble(), 0.0);
        QCOMPARE(f->bm.finalTotal, before - sku->qty() * listPrice * 0.8);
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        QVERIFY(menuCaptions(ctl(f)).contains("取消贈送"));
        pressMenu(ctl(f), "取消贈送");
        QCOMPARE(sku->cartState, 0);
        QCOMPARE(sku->cartPrice(), listPrice);
        QCOMPARE(sku->discount(), 1.0);
        QCOMPARE(cell(ctl(f), 0, "sku_cart_price").toDouble(), listPrice);
    }

    // A SKU switched to the kind of a twin of its key joins the twin.
    void giftJoinsItsTwin() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = lineOf(f, h.sb, "W2403");
        addSku(*line, 34, 0, 0, 2);
        line->cartState = 1; // a gift SKU of the same key beside it
        addSku(*line, 34, 0, 0, 1);
        line->cartState = 0;
        showLines(f);
        QCOMPARE(rowsOf(ctl(f)).size(), 3);
        rightClick(f, "name", 1);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "取消贈送");
        QCOMPARE(line->skuList.size(), 1);
        QCOMPARE(line->skuList[0]->qty(), 3.0);
        QCOMPARE(line->skuList[0]->cartState, 0);
        QCOMPARE(rowsOf(ctl(f)).size(), 2);
        QCOMPARE(cell(ctl(f), 0, "sku_qty").toDouble(), 3.0);
        QCOMPARE(f->bm.qty, 3.0);
    }

    // The goods card opens over the window with the row's stock and closes on a
    // tap outside; the stock detail opens as a tab; without a warehouse no tab.
    void cardAndStock() {
        BillFormHost h;
        const Json stockModule{{"id", 401}, {"name", "库存查询"}, {"form_names", "StockQueryForm,StockQueryInfoForm"},
                               {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(401, ModuleData::fromJson(stockModule));
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto line = lineOf(f, h.sb, "W2403");
        addSku(*line, 34, 0, 0, 2);
        line->whseId.reset();
        showLines(f);
        const int tabs = h.tabs->count();
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "库存详情");
        QTest::qWait(30);
        QTRY_COMPARE(h.tabs->count(), tabs); // the line has no warehouse of its own

        line->whseId = 1;
        f->updateCartGoodsRow(ctl(f), *line);
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "库存详情");
        QTRY_COMPARE(h.tabs->count(), tabs + 1);
        auto *stock = qobject_cast<StockQueryInfoForm *>(h.tabs->page(h.tabs->currentIndex()));
        QVERIFY(stock);
        QCOMPARE(stock->goodsId(), line->id);
        QCOMPARE(stock->whseId(), 1);
        QCOMPARE(h.tabs->tabText(h.tabs->currentIndex()), QString("库存查询")); // the module's title

        for (int i = 0; i < h.tabs->count(); ++i)
            if (h.tabs->page(i) == f)
                h.tabs->setCurrentIndex(i);
        QTest::qWait(20);
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        const double rowStock = gridNum(ctl(f), 0, "stock_qty");
        pressMenu(ctl(f), "货品详情");
        auto *card = waitDialog<GoodsInfoPage>();
        QVERIFY(card);
        QCOMPARE(card->goodsId(), line->id);
        QTRY_VERIFY(card->loaded());
        const QString stockText = QStringLiteral("库存总数：") + roundToQty(rowStock);
        QTRY_VERIFY(drive::shows(card->findChild<QWidget *>(QStringLiteral("stockLine")), stockText));
        // A tap outside the card closes it.
        ModalRoute *route = ModalRoute::top();
        QVERIFY(route->args().barrierDismissible);
        const QPointer<GoodsInfoPage> alive(card);
        drive::click(route, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!alive || !ModalRoute::top() || !ModalRoute::top()->findChild<GoodsInfoPage *>());
    }

    // Without a partner: a toast; without tracked prices: the tips; else the
    // editor stand-in with the first record, the partner and the goods.
    void priceTracking() {
        BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto tee = lineOf(f, h.sb, "T2401");
        addSku(*tee, 1, 21, 11, 1, "M", "黑色");
        auto jeans = lineOf(f, h.sb, "J2402");
        addSku(*jeans, 3, 24, 14, 1, "26", "浅蓝");
        showLines(f);
        f->bm.tp = TpData();
        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "价格跟踪");
        QTRY_VERIFY(h.toasts.texts().contains("没有选择客户或供应商，无法查看跟踪价"));

        f->bm.tp = partner(2, 1);
        rightClick(f, "name", 1);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "价格跟踪");
        QTRY_VERIFY(h.dialogs.notices.contains("没有价格历史跟踪数据！"));

        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        pressMenu(ctl(f), "价格跟踪");
        auto *page = waitDialog<PriceTrackEditPage>();
        QVERIFY(page);
        // the first record of the partner's tracked prices of the line's goods
        const auto records = SandboxWorld::of(h.sb.server()).priceTrack().records(tee->id, 2);
        QVERIFY(!records.empty());
        QCOMPARE(page->trackData().tpId, std::optional<int>(2));
        QCOMPARE(page->trackData().goodsId, std::optional<int>(tee->id));
        QCOMPARE(page->trackData().detail.size(), qsizetype(records.front()->specs.size()));
        QCOMPARE(page->trackData().detail[0].price, std::optional<double>(62.0));
        QVERIFY(waitUntil([page] { return page->historyLoaded(); }));
        QCOMPARE(lastRequest(h.sb, "report/price_track/bill")->queryValue("goods_id"), QString::number(tee->id));
        const SandboxRequest *r = lastRequest(h.sb, "report/price_track/detail");
        QVERIFY(r);
        QCOMPARE(queryKeys(*r), QStringList({"page", "page_size", "tp_id", "tp_type", "goods_id"}));
        QCOMPARE(r->queryValue("page_size"), QString("1"));
    }

    // The two report calls over HTTP: their queries and what the store holds.
    void reportCalls() {
        BillFormHost h;
        const Json &steamer = goodsByCode(h.sb, "GT2401");
        const QStringList sns = QCoro::waitFor(StockModel::loadSnStock(idOf(steamer), {{SkuKey::spec, 61}}, 2));
        QCOMPARE(sns, SandboxStock::of(h.sb.server()).serials({2, idOf(steamer), 61, 0, 0}));
        QVERIFY(!sns.isEmpty());
        QCOMPARE(queryKeys(*lastRequest(h.sb, "report/stock/goods_sn")),
                 QStringList({"whse_id", "goods_id", "spec_id", "color_id", "size_id"}));
        QVERIFY(QCoro::waitFor(StockModel::loadSnStock(idOf(steamer), {{SkuKey::spec, 61}}, 3)).isEmpty());

        // as the store tracks them: the partner's records, then every record, a page at a time
        const SandboxPriceTrack &store = SandboxWorld::of(h.sb.server()).priceTrack();
        const size_t mine = store.records(0, 2).size();
        const QList<PriceTrackDetailData> all = QCoro::waitFor(PriceTrackModel::loadDetailData(std::nullopt, 1, 20, partner(2, 1)));
        QCOMPARE(all.size(), qsizetype(std::min<size_t>(20, mine)));
        QCOMPARE(all[0].tpId, std::optional<int>(2));
        QCOMPARE(all[0].goodsId, std::optional<int>(store.records(0, 2).front()->goodsId));
        QCOMPARE(queryKeys(*lastRequest(h.sb, "report/price_track/detail")), QStringList({"page", "page_size", "tp_id", "tp_type"}));
        const size_t pages = (mine + 19) / 20;
        QVERIFY(QCoro::waitFor(PriceTrackModel::loadDetailData(std::nullopt, int(pages) + 1, 20, partner(2, 1))).isEmpty());
        QCOMPARE(QCoro::waitFor(PriceTrackModel::loadDetailData(std::nullopt, 1, 20, std::nullopt)).size(), 20);
        QCOMPARE(queryKeys(*lastRequest(h.sb, "report/price_track/detail")), QStringList({"page", "page_size"}));
    }
};

KELVO_TEST_CLASS(TestLineRowMenu);
#include "tst_line_row_menu.moc"
