// Typing into a goods bill of 500 lines on the real form, against the
// in-process sandbox: one quantity typed into a row (the totals, the footer
// and the row rewrite, then the grid painted), and one barcode scan of a known
// goods adding its line (the service's lookup, the line, the row on screen).
#include "bill_form/grid_entry_fixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace gridentry;

// 500 goods of `skus` SKUs each, priced and counted.
void fillLines(BM &bm, int skus) {
    for (int i = 0; i < 500; ++i) {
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
    explicit World(int skus) {
        form = host.open(4);
        fillLines(form->bm, skus);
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

void BM_QuantityKeystroke(benchmark::State &state) {
    World w(int(state.range(0)));
    FormGridController *c = w.form->gridController;
    const MosraColumnPtr qty = columnOf(c, QStringLiteral("sku_qty"));
    const MosraRowPtr row = c->rows()[c->rows().size() / 2];
    int n = 0;
    for (auto _ : state) {
        MosraCell *cell = row->cell(QStringLiteral("sku_qty"));
        const QVariant value = double(2 + n++ % 7);
        cell->setValue(value);
        w.form->onCellSubmit({qty, row, cell, value}, false);
        const QImage shown = w.form->goodsGrid()->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["rows"] = double(c->rows().size());
}
BENCHMARK(BM_QuantityKeystroke)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ScanAddsALine(benchmark::State &state) {
    World w(1);
    FormGridController *c = w.form->gridController;
    const QString barcode = QString::fromStdString(goodsByCode(w.host.sb, "W2402")["barcode"].get<std::string>());
    for (auto _ : state) {
        QCoro::waitFor(w.form->scanBarcode(false, barcode));
        const QImage shown = w.form->goodsGrid()->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
        state.PauseTiming();
        // the next scan adds the line again
        const QList<MosraRowPtr> rows = c->rows();
        MosraRowPtr added = rows[rows.size() - 2];
        if (added->cell(QStringLiteral("code"))->value().toString() != QStringLiteral("W2402"))
            state.SkipWithError("the scan added no line");
        w.form->bm.deleteCartGoodsFromAutoId(added->cell(QStringLiteral("auto_id"))->value().toInt());
        c->deleteRow({added});
        w.form->bm.refreshTotal();
        w.host.sb.server().clearRequests();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(c->rows().size());
}
BENCHMARK(BM_ScanAddsALine)->Unit(benchmark::kMillisecond)->MinTime(2);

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
