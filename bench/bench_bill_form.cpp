// The goods bill form at 1600 × 900 (offscreen) with a bill of 500 lines of
// 10 SKUs each: every grid row built from the bill and the grid shown, and
// every row rewritten after a whole-bill discount.
#include "forms/bill/goods_bill_form.h"
#include "util/firm.h"
#include "util/sp_util.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Fills the global firm settings that the form and the bill work with, so it must run before the
// form is made. Firm::data is replaced by a fresh one first and the rights are switched on
// afterwards; the other way round they would be lost.
void useFirm() {
    FirmDataConfig c;
    c.decimalQty = 2;
    c.decimalPrice = 2;
    c.decimalTotal = 2;
    c.decimalDiscount = 2;
    c.decimalEndZero = false;
    c.colorTypeName = QStringLiteral("颜色");
    c.sizeTypeName = QStringLiteral("尺码");
    c.specTypeName = QStringLiteral("规格");
    c.defaultSplId = 0;
    c.openBatch = false;
    c.openSn = false;
    Firm::config = c;
    Firm::data = FirmData();
    Firm::data.admin = true;
    Firm::data.viewCostPrice = true;
    WhseData whse;
    whse.id = 1;
    whse.name = QStringLiteral("总仓");
    Firm::defaultWarehouse = whse;
}

// 500 goods in 2 colours × 5 sizes, each SKU with its own quantity and price.
void fillBill(BM &bm) {
    const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
    const char *colours[] = {"黑色", "白色"};
    for (int i = 0; i < 500; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 20000 + i;
        line->code = QStringLiteral("T%1").arg(2000 + i);
        line->name = QStringLiteral("纯棉圆领T恤%1号").arg(i);
        line->unitName = QStringLiteral("件");
        line->specCount = 1;
        line->sizeCount = 5;
        line->colorCount = 2;
        line->whseId = 1;
        for (int k = 0; k < 10; ++k) {
            auto sku = std::make_shared<GoodsSku>(line.get());
            // The ids and the names follow the same order: unit, size, colour. For k = 7 the ids
            // are 31, 23 and 12, with the names 件, L and 白色. The sizes change fastest, so the
            // first five SKUs are one colour.
            sku->ids = {31, 21 + k % 5, 11 + k / 5};
            sku->names = {QStringLiteral("件"), QString::fromUtf8(sizes[k % 5]), QString::fromUtf8(colours[k / 5])};
            sku->price = 38 + i % 7;
            sku->setCartPrice(sku->price);
            sku->setQty(1 + (i + k) % 9);
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
    // The lines were appended straight to the list, so the totals are worked out once at the end.
    bm.refreshTotal();
}

// The form inside a shown window, filled with the bill and shared by both benchmarks. The layout
// makes the window the form's parent, so win owns it and form is only a plain pointer to it.
struct World {
    World() {
        useFirm();
        QCoro::waitFor(SpUtil::getInstance());
        win = std::make_unique<QWidget>();
        win->resize(1600, 900);
        auto *l = new QVBoxLayout(win.get());
        l->setContentsMargins(0, 0, 0, 0);
        form = new GoodsBillForm({.typeId = 8});
        l->addWidget(form);
        win->show();
        // The form finishes loading through the event loop, which is not running yet, so events
        // are handled by hand until it has loaded and its grid is ready, for at most 500 rounds.
        for (int i = 0; i < 500 && (form->loadCount() == 0 || !form->gridController->isInited()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        fillBill(form->bm);
    }
    std::unique_ptr<QWidget> win;
    GoodsBillForm *form = nullptr;
};

// Made on first use, because widgets need the QApplication that main() creates. As a global it
// would outlive that application, so main() has to empty it.
std::unique_ptr<World> g_world;
World &world() {
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

void BM_BuildAndShowRows(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        QCoro::waitFor(w.form->gridController->buildGridData());
        // Grabbing the grid makes it paint, so the time covers drawing as well as building the
        // rows.
        const QImage shown = w.form->goodsGrid()->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["rows"] = double(w.form->gridController->rows().size());
}
BENCHMARK(BM_BuildAndShowRows)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DiscountRewrite(benchmark::State &state) {
    World &w = world();
    // The rows must exist before a discount can rewrite them; building them stays outside the
    // timed loop.
    QCoro::waitFor(w.form->gridController->buildGridData());
    bool odd = false;
    for (auto _ : state) {
        // The two settings alternate, 0.8 with 0 and then 0.9 with 10, so each round has new
        // figures to write.
        w.form->changeBillDiscount(odd ? 0.9 : 0.8, odd ? 10 : 0);
        odd = !odd;
        const QImage shown = w.form->goodsGrid()->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["rows"] = double(w.form->gridController->rows().size());
}
BENCHMARK(BM_DiscountRewrite)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The form keeps its recent goods in the preferences: a folder of its own.
    QTemporaryDir home;
    // Both variables are set before the application and the form start, so that the preferences
    // are looked up in the temporary folder.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world.reset(); // before the application goes
    return 0;
}
