// The report frame through the stock list: it follows bills and F5, its total
// row and count are the whole result's, its figures are painted whole, and
// its export is the grid.
#include "stock_report/frame_checks.h"
#include "stock_report/stock_fixture.h"

#include "forms/bill/bill_list_form.h"
#include "forms/report/finance/finance_form.h"
#include "forms/report/stock/stock_query_form.h"
#include "model/excel/xlsx_reader.h"
#include "sandbox/books_http.h"
#include "sandbox_bills.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/state_notify.h"
#include "widgets/button/switch_button.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>

using namespace stocktest;
using namespace framecheck;

namespace frametest {

// The desktop window's size as the program opens it.
constexpr QSize kWindow(1280, 800);

StockQueryForm *openStockList(FirmHost &h) {
    h.main.win->resize(kWindow);
    QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("StockQueryForm")));
    StockQueryForm *form = tabOf<StockQueryForm>(h);
    if (form)
        waitFor([&] { return !form->controller()->rows().isEmpty() && !form->controller()->isLoading(); }, 160000);
    return form;
}

// The shown row of a goods, -1 when not shown.
int rowOfGoods(FormGridController *c, int goodsId) {
    const auto rows = c->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (stock_columns::intOf(*rows[i], "id") == goodsId)
            return i;
    return -1;
}

// A goods of the loaded rows with stock in a warehouse, and that warehouse.
std::pair<int, int> goodsInStock(const SandboxWorld &w, FormGridController *c) {
    for (const MosraRowPtr &row : c->rows()) {
        const int id = stock_columns::intOf(*row, "id");
        for (const SandboxStock::Sku &s : w.stock().skus(0, id))
            if (s.qty >= 2)
                return {id, s.key.whseId};
    }
    return {0, 0};
}

} // namespace frametest

using namespace frametest;
using framecheck::clippedTexts;
using framecheck::figure;
using framecheck::shownRound;

class TestReportFrame : public QObject {
    Q_OBJECT

    // The large firm's one sandbox and window with its stock list, opened by
    // the first test that needs it and kept to the class's end: making the
    // firm is the slow part (a second opening would replace the tab).
    std::unique_ptr<FirmHost> large_;
    QPointer<StockQueryForm> largeList_;
    StockQueryForm *largeStockList() {
        if (!large_) {
            TestSandbox::nextFirm = QStringLiteral("large");
            large_ = std::make_unique<FirmHost>();
            // the firm's own bill types, as the sign-in loads them
            QCoro::waitFor(Firm::loadBillConfig());
            largeList_ = openStockList(*large_);
        }
        return largeList_;
    }

private Q_SLOTS:
    void init() {
        // a sandbox of another firm points the client at itself: the large one goes first
        static const QList<QByteArray> ofLargeFirm{"figuresPaintedWhole", "billCentreRows", "shots"};
        if (!ofLargeFirm.contains(QTest::currentTestFunction()))
            large_.reset();
    }
    void cleanupTestCase() { large_.reset(); }
    void cleanup() {
        custscreen::useLook(false);
        MosraGrid::drawTextsPlainForTest(false);
    }

    // A bill posted elsewhere shows after F5 in the screen in front, and after
    // the bill event at once; a frame not shown waits until it is shown again.
    void followsBillsAndF5_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("bill event") << false;
    }
    void followsBillsAndF5() {
        QFETCH(bool, byKey);
        FirmHost h;
        StockQueryForm *form = openStockList(h);
        QVERIFY(form);
        SandboxWorld &w = world(h.sb);
        FormGridController *c = form->controller();
        const auto [goods, whse] = goodsInStock(w, c);
        QVERIFY(goods);
        const int row = rowOfGoods(c, goods);
        QVERIFY(row >= 0);
        GridDriver grid{form->grid()};
        // the goods' 库存 as shown; none while its row is not (a reload under way)
        const auto shownStock = [&]() -> std::optional<double> {
            const int at = rowOfGoods(c, goods);
            return at < 0 ? std::nullopt : std::optional<double>(figure(grid.shown("stock_qty", at)));
        };
        const double before = figure(grid.shown("stock_qty", row));
        QCOMPARE(before, baseQty(w, w.stock(), goods, 0));
        QVERIFY(postSale(goods, whse, 1, w));
        const double after = baseQty(w, w.stock(), goods, 0);
        QVERIFY(after < before);
        const qsizetype loads = custtest::sent(h.sb, "GET", "report/stock/list").size();
        if (byKey) {
            drive::click(grid.view(), Qt::LeftButton, {}, grid.cellCenter("name", row));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            StateNotify::inst().publish(kRefreshHomeBlock);
        }
        QTRY_VERIFY_WITH_TIMEOUT(custtest::sent(h.sb, "GET", "report/stock/list").size() > loads && !c->isLoading(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shownStock(), std::optional<double>(after), 60000);

        // hidden: no load until it shows again
        form->hide();
        QVERIFY(postSale(goods, whse, 1, w));
        const qsizetype hidden = custtest::sent(h.sb, "GET", "report/stock/list").size();
        StateNotify::inst().publish(kRefreshHomeBlock);
        QCoreApplication::processEvents();
        QCOMPARE(custtest::sent(h.sb, "GET", "report/stock/list").size(), hidden);
        form->show();
        QTRY_COMPARE_WITH_TIMEOUT(shownStock(), std::optional<double>(baseQty(w, w.stock(), goods, 0)), 60000);
    }

    // Before any scrolling (one page loaded), 合计 under 库存 and 金额 is the
    // stock and value of every goods in the books and the last row counts
    // every goods listed; without zero stock, the goods in stock.
    void totalsOfTheWholeResult() {
        FirmHost h;
        StockQueryForm *form = openStockList(h);
        QVERIFY(form);
        GridDriver grid{form->grid()};
        grid.settle();
        const SandboxWorld &w = world(h.sb);
        const WholeStock whole = wholeStock(w);
        const MosraColumnPtr qty = columnOf(form->controller(), "stock_qty");
        const MosraColumnPtr total = columnOf(form->controller(), "stock_total");
        const qsizetype goods = qsizetype(w.goods().all().size());
        QVERIFY(goods > 40);
        QCOMPARE(form->controller()->rows().size(), 40);
        QCOMPARE(figure(grid.view()->footerText(*qty)), shownRound(*qty, whole.qty));
        QCOMPARE(figure(grid.view()->footerText(*total)), shownRound(*total, whole.total));
        QCOMPARE(grid.view()->lastRowText(), QStringLiteral("  共%1条数据").arg(goods));
        drive::press(form->zeroBox()->button());
        QTRY_VERIFY_WITH_TIMEOUT(!form->controller()->isLoading() &&
                                     grid.view()->lastRowText() == QStringLiteral("  共%1条数据").arg(whole.held),
                                 60000);
        grid.settle();
        QCOMPARE(figure(grid.view()->footerText(*qty)), shownRound(*qty, whole.qty));
        QCOMPARE(figure(grid.view()->footerText(*total)), shownRound(*total, whole.total));
    }

    // "导出excel" from the grid's menu writes the grid: its headings, every row
    // in its order, each cell as shown, then the total row; wide enough to read.
    void exportIsTheGrid() {
        FirmHost h;
        UiRecorder dialogs;
        QTemporaryDir dir;
        dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
        StockQueryForm *form = openStockList(h);
        QVERIFY(form);
        GridDriver grid{form->grid()};
        drive::click(grid.view(), Qt::RightButton, {}, grid.cellCenter("name", 1));
        QWidget *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(form->controller()->menuSheet()->card() &&
                                     (entry = form->controller()->menuSheet()->card()->findChild<QWidget *>(
                                          QStringLiteral("导出excel"))),
                                 60000);
        drive::press(entry);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(*dialogs.savePath), 60000);
        QCOMPARE(dialogs.suggested.last(), QStringLiteral("库存查询.xlsx"));
        const auto sheet = XlsxReader::readFirstSheetFile(*dialogs.savePath);
        QVERIFY(sheet);
        QCOMPARE(framecheck::sheetDiffers(*sheet, form->grid()), QStringList());
    }

    // In the large firm at the window's size, every figure (and goods number)
    // painted in the rows shown and the total row is its whole text, unclipped:
    // the stock list and both sides of the profit statement.
    void figuresPaintedWhole() {
        MosraGrid::drawTextsPlainForTest(true);
        StockQueryForm *form = largeStockList();
        QVERIFY(form);
        // a page, not the catalogue of 100,000 goods
        QVERIFY(custtest::sent(large_->sb, "GET", "report/stock/list").size() <= 2);
        QVERIFY(form->controller()->rows().size() <= 80);
        int checked = 0;
        QCOMPARE(clippedTexts(form->grid(), {QStringLiteral("code")}, checked), QStringList());
        QVERIFY(checked > 30);

        auto *profit = new FinanceForm(QStringLiteral("利润表"));
        QCoro::waitFor(FormRoutes::newTab(profit, QStringLiteral("FinanceForm"), {.arguments = Json{{"title", "利润表"}}}));
        QTRY_VERIFY_WITH_TIMEOUT(!profit->leftController()->rows().isEmpty() && !profit->leftController()->isLoading() &&
                                     !profit->rightController()->rows().isEmpty() && !profit->rightController()->isLoading(),
                                 160000);
        checked = 0;
        QCOMPARE(clippedTexts(profit->leftGrid(), {}, checked), QStringList());
        QCOMPARE(clippedTexts(profit->rightGrid(), {}, checked), QStringList());
        QVERIFY(checked > 6);
    }

    // The bill centre of the large firm names the type of every bill kind on
    // its first page (stock checks and the other stock bills among them), and
    // its bills, kept without a discounted amount, show no discount.
    void billCentreRows_data() {
        QTest::addColumn<std::optional<QList<int>>>("types");
        QTest::addColumn<int>("kind"); // a kind the page must hold, 0 for any
        QTest::newRow("every kind") << std::optional<QList<int>>() << 0;
        QTest::newRow("stock bills and returns") << std::optional<QList<int>>(QList<int>{10, 12, 8, 2, 5}) << 10;
    }
    void billCentreRows() {
        QFETCH(std::optional<QList<int>>, types);
        QFETCH(int, kind);
        largeStockList();
        // a bill of the kind today, so that the first page (newest first)
        // holds one whatever day it is (the world checks stock on the 28th)
        if (kind) {
            Json bill = books_http::billBody(kind, books_http::plainSku(SandboxWorld::of(large_->sb.server())), 1, 0,
                                             Clock::today());
            if (kind == 10)
                bill["goods"][0]["item_list"][0]["diff_qty"] = 1.0;
            QVERIFY(books_http::post(QStringLiteral("bill/info"), bill).ok);
        }
        auto *bills = new BillListForm(BillListFormArgs{.typeIdList = types});
        QCoro::waitFor(FormRoutes::newTab(bills, QStringLiteral("BillListForm")));
        FormGridController *c = bills->gridController();
        QTRY_VERIFY_WITH_TIMEOUT(c->isInited() && !c->isLoading() && !c->rows().isEmpty(), 160000);
        const MosraColumnPtr type = columnOf(c, QStringLiteral("type_id"));
        const MosraColumnPtr discount = columnOf(c, QStringLiteral("preference_total"));
        QVERIFY(type && discount);
        const SandboxWorld &w = SandboxWorld::of(large_->sb.server());
        const SandboxBills &store = SandboxBills::of(large_->sb.server());
        QSet<int> kinds;
        QStringList wrong;
        for (const MosraRowPtr &row : c->rows()) {
            const int id = stock_columns::intOf(*row, "id");
            const int typeId = stock_columns::intOf(*row, "type_id");
            kinds.insert(typeId);
            const QString name = QString::fromStdString(w.billType(typeId).value("type_name", std::string()));
            if (type->formattedValueForDisplay(row->cell(type->field)) != name || name.isEmpty())
                wrong << QStringLiteral("type %1 of bill %2").arg(typeId).arg(id);
            const Json bill = store.find(id);
            const double off = bill.value("total", 0.0) - bill.value("cart_total", bill.value("total", 0.0));
            const QString shown = discount->formattedValueForDisplay(row->cell(discount->field));
            if (typeId <= 6 && std::abs(figure(shown) - off) > 0.005)
                wrong << QStringLiteral("discount %1 of bill %2 (%3 off)").arg(shown).arg(id).arg(off);
        }
        QCOMPARE(wrong, QStringList());
        QVERIFY(kind == 0 || kinds.contains(kind));
    }

    // The stock list, the profit statement and the bill centre of the large
    // firm at the window's size, light and dark, for the gallery.
    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        // opened again, the list is built under this look (the tab is replaced)
        QPointer<StockQueryForm> before = largeStockList();
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("StockQueryForm")));
        QTRY_VERIFY_WITH_TIMEOUT(!before, 20000);
        StockQueryForm *form = tabOf<StockQueryForm>(*large_);
        QVERIFY(form);
        largeList_ = form;
        QTRY_VERIFY_WITH_TIMEOUT(!form->controller()->rows().isEmpty() && !form->controller()->isLoading(), 160000);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        custscreen::shot(form, QStringLiteral("stock_list_large_") + look, gallery::dir(QStringLiteral("stock")));

        // the profit statement and the bill centre of the same firm
        auto *profit = new FinanceForm(QStringLiteral("利润表"));
        QCoro::waitFor(FormRoutes::newTab(profit, QStringLiteral("FinanceForm"),
                                          {.arguments = Json{{"title", "利润表"}}}));
        QTRY_VERIFY_WITH_TIMEOUT(!profit->leftController()->rows().isEmpty() && !profit->leftController()->isLoading() &&
                                     !profit->rightController()->isLoading(),
                                 160000);
        custscreen::shot(profit, QStringLiteral("profit_large_") + look, gallery::dir(QStringLiteral("finance")));
        auto *bills = new BillListForm(BillListFormArgs{});
        QCoro::waitFor(FormRoutes::newTab(bills, QStringLiteral("BillListForm")));
        QTRY_VERIFY_WITH_TIMEOUT(bills->gridController()->isInited() && !bills->gridController()->isLoading() &&
                                     !bills->gridController()->rows().isEmpty(),
                                 160000);
        custscreen::shot(bills, QStringLiteral("bill_centre_large_") + look, gallery::dir(QStringLiteral("bill_centre")));
    }
};

KELVO_TEST_CLASS(TestReportFrame);
#include "tst_report_frame.moc"
