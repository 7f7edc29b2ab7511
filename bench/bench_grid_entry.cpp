// Typing into a goods bill on the real form, against the in-process sandbox,
// timed as the user waits: a quantity typed into the focused cell (a key event,
// then Return) until the grid's footer shows the new total and is painted; a
// scan of a known barcode (a different goods each time) until its line is on
// screen; a scan of a colour × size goods until its dialog is painted. Each at
// two sizes of bill, ten times apart, so compare.py prints the growth.
#include "bill_form/grid_entry_fixture.h"
#include "forms/bill/info/bill_select_sku_form.h"
#include "widgets/dialog/modal_route.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace gridentry;

// `lines` goods of `skus` SKUs each, priced and counted.
void fillLines(BM &bm, int lines, int skus) {
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 20000 + i;
        line->code = QStringLiteral("T%1").arg(2000 + i);
        line->name = QStringLiteral("纯棉圆领T恤%1号").arg(i);
        line->unitName = QStringLiteral("件");
        line->sizeCount = skus > 1 ? skus : 0;
        line->whseId = 1;
        for (int k = 0; k < skus; ++k) {
            auto sku = std::make_shared<GoodsSku>(line.get());
            sku->ids = {31, skus > 1 ? 21 + k : 0, 0};
            sku->names = {QStringLiteral("件"), skus > 1 ? QStringLiteral("码%1").arg(k) : QString(), QString()};
            sku->price = 38 + i % 7;
            sku->setCartPrice(sku->price);
            sku->setQty(1 + (i + k) % 9);
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
    bm.refreshTotal();
}

struct World {
    World(int lines, int skus) {
        form = host.open(4);
        fillLines(form->bm, lines, skus);
        QCoro::waitFor(form->gridController->buildGridData());
        settle();
    }
    BillFormHost host;
    GoodsBillForm *form = nullptr;
};

MosraColumnPtr columnOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

// Runs the event loop until `done` holds (false after 10 s), then once more,
// so that what the change marked dirty is painted.
bool runUntil(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return done();
}

void sendKey(int key, const QString &text = {}) {
    QWidget *to = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
}

// 500 lines of 1 SKU, then of 10 SKUs (ten times the rows): one digit typed into
// the focused quantity cell of a middle row and Return, until the footer's
// quantity total is the new one and painted (the editor the digit opens
// included).
void BM_QuantityKeystroke(benchmark::State &state) {
    World w(500, int(state.range(0)));
    FormGridController *c = w.form->gridController;
    MosraGrid *grid = w.form->goodsGrid()->grid();
    const MosraColumnPtr qty = columnOf(c, QStringLiteral("sku_qty"));
    const MosraRowPtr row = c->rows()[c->rows().size() / 2];
    QApplication::setActiveWindow(w.form->window());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // the cell the user comes back to, focused and not editing
        grid->setFocus();
        c->setFocusCell(QStringLiteral("sku_qty"), row);
        settle();
        const double before = row->cell(QStringLiteral("sku_qty"))->value().toDouble();
        const int typed = 2 + n++ % 7;
        const double expected = BillMath::round(grid->footerTotal(*qty) - before + typed, 6);
        state.ResumeTiming();
        // the digit opens the cell's editor holding it; Return there submits it
        sendKey(Qt::Key_0 + typed, QString::number(typed));
        if (!runUntil([&] { return grid->cellLineEdit() && grid->cellLineEdit()->text() == QString::number(typed); })) {
            state.SkipWithError("the digit opened no editor");
            return;
        }
        sendKey(Qt::Key_Return);
        if (!runUntil([&] { return BillMath::round(grid->footerTotal(*qty), 6) == expected; })) {
            state.SkipWithError("the footer never showed the new total");
            return;
        }
    }
    state.counters["rows"] = double(c->rows().size());
}
BENCHMARK(BM_QuantityKeystroke)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);

// Goods of one SKU with a barcode, so that each scan adds a line of its own.
QStringList plainBarcodes(TestSandbox &sb) {
    QStringList out;
    for (const Json &g : SandboxGoods::of(sb.server()).all())
        if (g.contains("barcode") && g["barcode"].is_string() && !g["barcode"].get<std::string>().empty() &&
            g["color"].empty() && g["size"].empty() && g.value("specs", Json::array()).size() <= 1 &&
            !g.value("batch_state", false) && !g.value("sn_state", false))
            out << QString::fromStdString(g["barcode"].get<std::string>());
    return out;
}

// A scan on a bill of 500 and of 5,000 lines: the barcode typed and Return, the
// service's lookup, the line and its row, until the row is on screen; a
// different goods each time. The line goes again between scans (not timed).
void BM_ScanAddsALine(benchmark::State &state) {
    World w(int(state.range(0)), 1);
    FormGridController *c = w.form->gridController;
    const QStringList barcodes = plainBarcodes(w.host.sb);
    if (barcodes.size() < 2) {
        state.SkipWithError("fewer than two plain goods with barcodes");
        return;
    }
    const int before = int(c->rows().size());
    int n = 0;
    for (auto _ : state) {
        const QString barcode = barcodes[n++ % barcodes.size()];
        TextEditor *input = w.form->barcodeInput(false);
        input->field()->setFocus();
        QTest::keyClicks(input->field(), barcode);
        QTest::keyClick(input->field(), Qt::Key_Return);
        if (!runUntil([&] { return c->rows().size() == before + 1 && input->text().isEmpty(); })) {
            state.SkipWithError("the scan added no line");
            return;
        }
        state.PauseTiming();
        // the next scan of this goods adds its line again
        const QList<MosraRowPtr> rows = c->rows();
        MosraRowPtr added = rows[rows.size() - 2];
        w.form->bm.deleteCartGoodsFromAutoId(added->cell(QStringLiteral("auto_id"))->value().toInt());
        c->deleteRow({added});
        w.form->bm.refreshTotal();
        w.host.sb.server().clearRequests();
        settle();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(c->rows().size());
    state.counters["barcodes"] = double(barcodes.size());
}
BENCHMARK(BM_ScanAddsALine)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2);

// A scan of a colour × size goods on a bill of 500 and of 5,000 lines: the
// lookup, the line and the colour × size dialog, until the dialog's grid is
// painted. The dialog is closed between scans, nothing taken.
void BM_ScanColourSizeGoods(benchmark::State &state) {
    World w(int(state.range(0)), 1);
    // one spec in colours × sizes: the colour × size grid of a garment firm
    const Json &g = goodsWhere(w.host.sb, [](const Json &x) {
        return !x["color"].empty() && !x["size"].empty() && x.value("specs", Json::array()).size() == 1;
    });
    if (!g.contains("barcode") || !g["barcode"].is_string()) {
        state.SkipWithError("the colour × size goods has no barcode");
        return;
    }
    const QString barcode = QString::fromStdString(g["barcode"].get<std::string>());
    for (auto _ : state) {
        TextEditor *input = w.form->barcodeInput(false);
        input->field()->setFocus();
        QTest::keyClicks(input->field(), barcode);
        QTest::keyClick(input->field(), Qt::Key_Return);
        BillSelectSkuForm *dialog = nullptr;
        if (!runUntil([&] {
                ModalRoute *top = ModalRoute::top();
                dialog = top ? top->findChild<BillSelectSkuForm *>() : nullptr;
                return dialog && dialog->gridController()->isInited() && !dialog->gridController()->rows().isEmpty() &&
                       dialog->grid()->isVisible();
            })) {
            state.SkipWithError("no colour × size dialog");
            return;
        }
        state.PauseTiming();
        ModalRoute::top()->dismiss();
        settle();
        w.host.sb.server().clearRequests();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanColourSizeGoods)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCoro::waitFor(SpUtil::getInstance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
