// The dashboard blocks' own work: grouping 20,000 stock-distribution rows, and
// one trend reply of 30 days turned into its chart, laid out and painted.
#include "forms/home/block/block_sale.h"
#include "forms/home/block/block_stock.h"
#include "util/env.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// The fixed seed gives the same rows on every run, so timings can be compared. Names are drawn
// from 40 classes and 3 warehouses, so 20,000 rows fall into at most 120 pairs and keys repeat
// heavily.
QList<StockRatioData> stockRows(int n) {
    std::mt19937 rng(7);
    QList<StockRatioData> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        StockRatioData r;
        r.className = QStringLiteral("类别%1").arg(rng() % 40);
        r.whseName = QStringLiteral("仓库%1").arg(rng() % 3);
        r.stockQty = double(rng() % 500);
        // Whole cents turned into an amount: a draw of 12345 becomes 123.45, and the highest is
        // 999.99.
        r.stockTotal = double(rng() % 100000) / 100;
        rows.append(r);
    }
    return rows;
}

void BM_StockGrouping20k(benchmark::State &state) {
    const auto rows = stockRows(20000);
    for (auto _ : state) {
        auto g = groupStockRows(rows, QStringLiteral("total"), QStringLiteral("class"));
        benchmark::DoNotOptimize(g.total);
    }
}
BENCHMARK(BM_StockGrouping20k)->Unit(benchmark::kMillisecond);

// The reply is built once; each pass times the chart data, a new widget, its layout and painting,
// and its deletion when the unique_ptr goes out of scope.
void BM_TrendChartPainted(benchmark::State &state) {
    QList<SaleTrendData> reply;
    std::mt19937 rng(11);
    for (int i = 0; i < 30; ++i) {
        SaleTrendData d;
        d.saleTotal = double(rng() % 3000000) / 100;
        d.cashMoney = double(rng() % 3000000) / 100;
        reply.append(d);
    }
    QImage canvas(300, 280, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const SaleTrendChartData data = saleTrendChart(reply);
        std::unique_ptr<QWidget> view(saleTrendChartView(data));
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(300, 200);
        view->show();
        // Declared after the view, so it is destroyed first and releases the canvas before the
        // next pass opens another painter on it.
        QPainter p(&canvas);
        view->render(&p);
    }
}
BENCHMARK(BM_TrendChartPainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
