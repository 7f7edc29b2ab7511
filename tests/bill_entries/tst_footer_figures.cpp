#include "entries_fixture.h"
#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "support/figures_whole.h"
#include "support/grid_figures.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"

using namespace entries;

// A bill of figures as a large firm's (a line of eight-digit pieces at four-digit
// prices, a customer's earlier debt, paid in part): the footer at the window's
// default size shows each of its figures whole, its sum, the debt and the cash
// among them, in both looks.
class TestFooterFigures : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { gallery::useLook(false); }

    void footerWhole_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("typeId");
        for (const gallery::Look &look : gallery::kLooks) {
            QTest::newRow(qPrintable(QStringLiteral("sale %1").arg(look.name))) << look.dark << 4;
            QTest::newRow(qPrintable(QStringLiteral("purchase %1").arg(look.name))) << look.dark << 1;
        }
    }
    void footerWhole() {
        QFETCH(bool, dark);
        QFETCH(int, typeId);
        gallery::useLook(dark);
        EntriesHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        GoodsBillForm *bill = h.open(typeId);
        QVERIFY(bill);
        if (typeId == 4)
            QCoro::waitFor(bill->bm.changeTp(*QCoro::waitFor(TpModel::loadTp(2))));
        auto line = addLine(bill->bm, idOf(plainGoods(h.sb)));
        GoodsSku *sku = addSku(*line, firstSpec(plainGoods(h.sb)), 0, 0, 12345678);
        sku->price = 9876.54;
        sku->setCartPrice(9876.54);
        showLines(bill);
        bill->bm.setBillDiscount(0.95);
        bill->bm.refreshTotal();
        // paid in part into the first account
        bill->bm.cash.setSelect(0, true, 0, bill->bm);
        bill->bm.cash.items.at(0)->money = 1234567.89;
        bill->bm.cash.refreshMoney();
        bill->bm.refreshTotal();
        bill->headProvider.refresh();
        bill->footerProvider.refresh();
        auto *cash = entry<BillCashWidget>(bill);
        QVERIFY(cash);
        // the sum and the debt of twelve digits are written in the cash entry
        QTRY_VERIFY(cash->value().contains(roundToTotal(bill->bm.cash.sum)) &&
                    cash->value().contains(roundToTotal(bill->bm.billDebt())));
        QVERIFY2(roundToTotal(bill->bm.billDebt()).size() >= 12, qPrintable(cash->value()));
        int checked = 0;
        QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(bill).isEmpty(),
                                  qPrintable(figures::cutFigures(bill).join(QStringLiteral("\n"))), 20000);
        (void)figures::cutFigures(bill, &checked);
        QVERIFY2(checked >= 2, qPrintable(QString::number(checked)));
        // the line's amount and the total row's in the grid
        MosraGrid::drawTextsPlainForTest(true);
        int inGrid = 0;
        const QStringList gridCut = figures::cutInGrid(bill->goodsGrid(), inGrid);
        MosraGrid::drawTextsPlainForTest(false);
        QVERIFY2(gridCut.isEmpty(), qPrintable(gridCut.join(QStringLiteral("\n"))));
        QVERIFY2(inGrid >= 4, qPrintable(QString::number(inGrid)));
        QTRY_VERIFY_WITH_TIMEOUT(DioUtils::pendingCalls() == 0, 20000);
        const QImage img = h.win->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(gallery::dir(QStringLiteral("headfoot")) +
                         QStringLiteral("/footer_figures_%1_%2.png").arg(typeId).arg(dark ? "dark" : "light")));
    }
};

KELVO_TEST_CLASS(TestFooterFigures);
#include "tst_footer_figures.moc"
