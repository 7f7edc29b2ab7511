#include "line_dialog_fixture.h"
#include "network/dio_utils.h"
#include "support/test_registry.h"
#include "util/pub_function.h"

using namespace linedialogs;

// The colour × size grid of a goods line of one spec: a row per colour, a
// column per size, hands, steps, copy and paste.
namespace {

// 女士高腰牛仔裤 on the bill with 3, 1, 2, 0 in 浅蓝 (sizes 26…29), and its dialog.
struct JeansDialog {
    explicit JeansDialog(BillFormHost &h, int type = 4) : host(h) {
        form = h.open(type);
        QVERIFY(form);
        line = lineOf(form, h.sb, "J2402");
        const double qty[] = {3, 1, 2, 0};
        const char *sizes[] = {"26", "27", "28", "29"};
        for (int i = 0; i < 4; ++i)
            if (qty[i] != 0)
                addSku(*line, 3, 24 + i, 14, qty[i], sizes[i], "浅蓝");
        showLines(form);
        doubleClickCell(form, "color_name", 0);
        dialog = waitDialog<BillSelectSkuForm>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->gridController()->isInited());
        QTRY_COMPARE(dialog->gridController()->rows().size(), 2);
    }
    FormGrid *grid() const { return dialog->grid(); }
    FormGridController *c() const { return dialog->gridController(); }
    QList<double> sizes(int row) const {
        QList<double> out;
        for (int id = 24; id <= 27; ++id)
            out << gridNum(c(), row, QStringLiteral("size_%1").arg(id));
        return out;
    }
    double item(int colorId, int sizeId) const {
        for (const BillGoodsItem &i : dialog->items())
            if (i.ids[SkuKey::color] == colorId && i.ids[SkuKey::size] == sizeId)
                return i.qty;
        return -99;
    }
    BillFormHost &host;
    GoodsBillForm *form = nullptr;
    std::shared_ptr<CartGoods> line;
    BillSelectSkuForm *dialog = nullptr;
};

} // namespace

class TestLineSkuDialog : public QObject {
    Q_OBJECT
private slots:
    // One spec, 2 colours, 4 sizes on a garment firm: the grid, 820 wide (less
    // on a narrow window), rows by ascending colour id, sizes in the goods' order.
    void opens() {
        BillFormHost h;
        JeansDialog j(h);
        QCOMPARE(windowOf(j.dialog)->windWidth, 820.0);
        QCOMPARE(j.c()->rows().size(), 2);
        QVERIFY(gridRowMap(*j.c()->rows()[0])["color_name"] == "浅蓝");
        QVERIFY(gridRowMap(*j.c()->rows()[1])["color_name"] == "深蓝");
        QCOMPARE(j.sizes(0), QList<double>({3, 1, 2, 0}));
        QCOMPARE(gridNum(j.c(), 0, "row_qty"), 6.0);
        QStringList titles;
        for (const MosraColumnPtr &col : j.c()->columns())
            if (!col->hide && !col->sys)
                titles << col->title;
        QCOMPARE(titles, QStringList({"颜色", "26", "27", "28", "29", "合计", "减", "手", "加", "复制", "粘贴"}));
        // the price of the line's first SKU
        QCOMPARE(j.dialog->priceEditor()->editor()->text(), roundToPrice(j.line->skuList[0]->cartPrice()));
        // the first size cell takes the keyboard half a second later
        QTRY_COMPARE(currentField(j.c()), QString("size_24"));
        QCOMPARE(GoodsBillForm::skuDialogWidth(*j.line, 900), 750.0);
    }

    // A cell clicked before the first size cell's half second keeps the keyboard.
    void earlyClickKeepsTheCell() {
        BillFormHost h;
        JeansDialog j(h);
        clickGridCell(j.grid(), "hand_qty", 1);
        QCOMPARE(currentField(j.c()), QString("hand_qty"));
        QTest::qWait(600); // past the dialog's late focus
        QTRY_COMPARE(currentField(j.c()), QString("hand_qty"));
        QCOMPARE(currentRow(j.c()), 1);
        QTest::keyClicks(focused(), "2");
        settle();
        key(Qt::Key_Tab);
        QCOMPARE(j.sizes(1), QList<double>({2, 2, 2, 2}));
        QCOMPARE(j.sizes(0), QList<double>({3, 1, 2, 0}));
    }

    // A size of quantity 0 shows blank on a sale and "0" on a stock check, where
    // a zero is a count: the same cell carries more ink on the check.
    void stockCheckShowsZero() {
        const auto inkOfEmptySize = [](int type) {
            BillFormHost h;
            JeansDialog j(h, type);
            const QString field = QStringLiteral("size_27");
            [&] { QCOMPARE(gridNum(j.c(), 0, field), 0.0); }();
            settle();
            const auto cell = j.grid()->grid()->cellRect(gridColumnPos(j.c(), field), 0);
            if (!cell)
                return -1;
            const QImage img = j.grid()->grid()->grab(cell->toAlignedRect().adjusted(1, 1, -1, -1)).toImage();
            const QColor ground = img.pixelColor(1, 1);
            int ink = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ink += std::abs(img.pixelColor(x, y).lightness() - ground.lightness()) > 60;
            return ink;
        };
        const int sale = inkOfEmptySize(4), check = inkOfEmptySize(10);
        QVERIFY(sale >= 0 && check >= 0);
        QVERIFY2(check > sale + 5, qPrintable(QStringLiteral("%1 / %2").arg(sale).arg(check)));
    }

    // Rows go by colour id, not the goods' colour order; sizes keep its order.
    void order() {
        BillFormHost h;
        GoodsBillForm *f = h.open(10);
        QVERIFY(f);
        CartGoods line(&f->bm);
        BillGoodsDataSpec spec;
        spec.id = 33;
        spec.name = QStringLiteral("条");
        line.specList = {spec};
        for (auto [id, name] : {std::pair{12, "红色"}, std::pair{5, "蓝色"}}) {
            BillGoodsDataColor c;
            c.id = id;
            c.name = QString::fromUtf8(name);
            line.colorList.append(c);
        }
        for (auto [id, name] : {std::pair{3, "S"}, std::pair{1, "M"}, std::pair{2, "L"}}) {
            BillGoodsDataSize z;
            z.id = id;
            z.name = QString::fromUtf8(name);
            line.sizeList.append(z);
        }
        BillSelectSkuForm d(line, f->bm);
        QCOMPARE(d.rowList().size(), 2);
        QVERIFY(d.rowList()[0]["color_name"] == "蓝色");
        QVERIFY(d.rowList()[1]["color_name"] == "红色");
        QStringList keys;
        for (auto it = d.rowList()[0].begin(); it != d.rowList()[0].end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"spec_id", "spec_name", "color_id", "color_name", "hand_qty", "batch_dec", "batch_add",
                                    "batch_copy", "batch_paste", "size_3", "size_1", "size_2", "row_qty"}));
    }

    // "手" 2 gives every size 2; "加" on 3, 1, 2, 0 gives 4, 2, 3, 1 and "手" 1.
    void handsAndSteps() {
        BillFormHost h;
        JeansDialog j(h);
        typeGridCell(j.grid(), "hand_qty", 1, "2");
        QCOMPARE(j.sizes(1), QList<double>({2, 2, 2, 2}));
        QCOMPARE(gridNum(j.c(), 1, "row_qty"), 8.0);
        QCOMPARE(j.item(15, 26), 2.0);
        clickGridCell(j.grid(), "batch_add", 0);
        QCOMPARE(j.sizes(0), QList<double>({4, 2, 3, 1}));
        QCOMPARE(gridNum(j.c(), 0, "hand_qty"), 1.0);
        QCOMPARE(j.item(14, 27), 1.0);
        clickGridCell(j.grid(), "batch_dec", 0);
        clickGridCell(j.grid(), "batch_dec", 0);
        QCOMPARE(j.sizes(0), QList<double>({2, 0, 1, -1}));
        QCOMPARE(gridNum(j.c(), 0, "row_qty"), 2.0);
    }

    // A size typed into a cell; copy row 1, paste on row 2; Alt+S saves
    // everything into the line, a row of zeros taking its SKUs out.
    void copyPasteAndSave() {
        BillFormHost h;
        JeansDialog j(h);
        typeGridCell(j.grid(), "size_27", 0, "5");
        QCOMPARE(j.item(14, 27), 5.0);
        clickGridCell(j.grid(), "batch_copy", 0);
        QCOMPARE(j.sizes(1), QList<double>({0, 0, 0, 0})); // copying changes nothing
        clickGridCell(j.grid(), "batch_paste", 1);
        QCOMPARE(j.sizes(1), QList<double>({3, 1, 2, 5}));
        QCOMPARE(gridNum(j.c(), 1, "row_qty"), 11.0);
        QCOMPARE(j.item(15, 27), 5.0);
        altS();
        QVERIFY(noDialog());
        QCOMPARE(j.line->skuList.size(), 8);
        QCOMPARE(j.form->bm.qty, 22.0);
        QCOMPARE(rowsOf(ctl(j.form)).size(), 9);
    }

    // Alt+S saves from inside whatever editor has the keyboard, as a keyboard
    // sends it there: a quantity being typed, a hand being typed, the price.
    void altSFromAnEditor_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("a size cell being edited") << "size";
        QTest::newRow("the hand cell being edited") << "hand";
        QTest::newRow("the price being typed") << "price";
    }
    void altSFromAnEditor() {
        QFETCH(QString, where);
        BillFormHost h;
        JeansDialog j(h);
        QTRY_COMPARE(currentField(j.c()), QString("size_24")); // past the dialog's late focus
        if (where == "size") {
            clickGridCell(j.grid(), "size_27", 0);
            QTest::keyClicks(focused(), "5");
        } else if (where == "hand") {
            clickGridCell(j.grid(), "hand_qty", 1);
            QTest::keyClicks(focused(), "2");
        } else {
            QLineEdit *price = j.dialog->priceEditor()->editor()->field();
            QTest::mouseClick(price, Qt::LeftButton);
            price->selectAll();
            QTest::keyClicks(price, "99");
        }
        settle();
        QVERIFY(qobject_cast<QLineEdit *>(focused())); // still typing
        altS();
        QVERIFY(noDialog());
        double qty = 0;
        for (const auto &sku : j.line->skuList)
            qty += sku->qty();
        if (where == "size")
            QCOMPARE(qty, 11.0);
        else if (where == "hand")
            QCOMPARE(qty, 14.0);
        else
            for (const auto &sku : j.line->skuList)
                QCOMPARE(sku->cartPrice(), 99.0);
    }

    // Esc in the grid closes without a change.
    void escape() {
        BillFormHost h;
        JeansDialog j(h);
        typeGridCell(j.grid(), "hand_qty", 0, "9");
        QTRY_VERIFY(j.c()->stateManager()->currentCell());
        keyTo(focused(), Qt::Key_Escape);
        QVERIFY(noDialog());
        QCOMPARE(j.line->skuList.size(), 3);
        QCOMPARE(j.form->bm.qty, 6.0);
    }

    // Without the cost right a purchase shows "***", read only, and each SKU
    // keeps its own price on save ("***" read as a price would be 0).
    void maskedPrice() {
        BillFormHost h;
        Firm::data.viewCostPrice = false;
        JeansDialog j(h, 1);
        j.line->skuList[0]->setCartPrice(80);
        QVERIFY(j.dialog->priceMasked());
        QCOMPARE(j.dialog->priceEditor()->editor()->text(), QString("***"));
        QVERIFY(!j.dialog->priceEditor()->editor()->isEnabled());
        clickGridCell(j.grid(), "batch_add", 1);
        drive::press(j.dialog->findChild<ExIconButton *>("selectSave"));
        QVERIFY(noDialog());
        QCOMPARE(j.line->skuList.size(), 7);
        for (const auto &sku : j.line->skuList)
            QVERIFY(sku->cartPrice() > 0);
    }

    // A warehouse chip adds the stock of each size from the service; the last
    // of two quick picks wins; unmarking shows quantities only.
    void stock() {
        BillFormHost h;
        JeansDialog j(h);
        QTRY_VERIFY(j.dialog->head()->stockBar()->isLoaded());
        const SandboxStock &stock = SandboxStock::of(h.sb.server());
        h.sb.server().delayNext("GET", "report/stock/goods_detail", 400);
        j.dialog->head()->stockBar()->tapChip(2);
        j.dialog->head()->stockBar()->tapChip(1);
        // Both replies in, the slow first one too.
        QTRY_COMPARE_WITH_TIMEOUT(DioUtils::pendingCalls(), 0, kelvo::test::kPatienceMs);
        const auto showsTheFirstWarehouse = [&] {
            for (int color : {14, 15})
                for (int size = 24; size <= 27; ++size)
                    if (j.dialog->stockOf(color, size) != stock.qty({1, j.line->id, 3, size, color}))
                        return false;
            return true;
        };
        QTRY_VERIFY(showsTheFirstWarehouse());
        QCOMPARE(j.dialog->stockWhseId(), std::optional<int>(1));
        j.dialog->head()->stockBar()->tapChip(1);
        QCOMPARE(j.dialog->stockWhseId(), std::nullopt);
    }
};

KELVO_TEST_CLASS(TestLineSkuDialog);
#include "tst_line_sku_dialog.moc"
