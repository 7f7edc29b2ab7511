// The SKU summary of the phone stock page: the all-warehouse merge and the
// groups of 60 colour × size SKUs in 3 warehouses and of 1,000 serial numbers,
// beside the same merge done by scanning the earlier rows for each row.
#include "pages/report/stock/stock_query_info_page.h"
#include "util/firm.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The id packs warehouse, colour and size: warehouse 2, colour 3, size 4 gives 20304. The spec is
// not part of it, so rows that differ only in spec share an id within a warehouse; pairwiseMerge
// compares spec, colour and size instead.
StockInfoDataWhseListDetail skuRow(int whse, int spec, int color, int size, double qty) {
    StockInfoDataWhseListDetail d;
    d.goodsId = 1;
    d.id = whse * 10000 + color * 100 + size;
    d.whseId = whse;
    d.specId = spec;
    d.colorId = color;
    d.colorName = QStringLiteral("颜色%1").arg(color);
    d.sizeId = size;
    d.sizeName = QStringLiteral("码%1").arg(size);
    d.qty = qty;
    d.total = qty * 35.5;
    d.unitRate = 1;
    return d;
}

// 3 warehouses of 60 SKUs each: 6 colours × 10 sizes.
StockInfoData colourSizeRecord() {
    StockInfoData info;
    info.goodsId = 1;
    info.colorCount = 6;
    info.sizeCount = 10;
    for (int w = 1; w <= 3; ++w) {
        StockInfoDataWhseList whse;
        whse.whseId = w;
        // Every warehouse repeats the same 60 SKUs under spec 1, so pairwiseMerge turns 180 rows
        // into 60. Colour 2, size 5 has 7 in each warehouse and merges to 21.
        for (int c = 1; c <= 6; ++c)
            for (int s = 1; s <= 10; ++s)
                whse.detail.append(skuRow(w, 1, c, s, c + s));
        info.whseList.append(whse);
    }
    return info;
}

// 1,000 serial numbers over 10 specs in 2 warehouses.
StockInfoData serialRecord() {
    StockInfoData info;
    info.goodsId = 1;
    info.snState = true;
    for (int w = 1; w <= 2; ++w) {
        StockInfoDataWhseList whse;
        whse.whseId = w;
        for (int spec = 1; spec <= 10; ++spec) {
            // Colour and size stay 0, so the spec alone tells the rows apart. The quantity of 50
            // matches the 50 serials added below; after merging, each of the 10 specs holds 100 of
            // both.
            StockInfoDataWhseListDetail d = skuRow(w, spec, 0, 0, 50);
            // skuRow has filled in names even for colour 0 and size 0; they are removed so that
            // only the spec is named.
            d.colorName.clear();
            d.sizeName.reset();
            d.specName = QStringLiteral("规格%1").arg(spec);
            for (int n = 0; n < 50; ++n) {
                StockInfoDataWhseListDetailSnList sn;
                // Warehouse 1, spec 3, n 7 gives SN1030007. With the warehouse in the code, no
                // serial repeats when the two lists are joined.
                sn.snCode = QStringLiteral("SN%1%2%3").arg(w).arg(spec, 2, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0'));
                d.snList.append(sn);
            }
            whse.detail.append(d);
        }
        info.whseList.append(whse);
    }
    return info;
}

// The merge as first written: each row looks for an earlier row of its SKU.
QList<StockInfoDataWhseListDetail> pairwiseMerge(const StockInfoData &info) {
    QList<StockInfoDataWhseListDetail> out;
    for (const StockInfoDataWhseList &w : info.whseList)
        for (const StockInfoDataWhseListDetail &row : w.detail) {
            bool merged = false;
            // Taken by reference so that the sums land in the result. The first row of a SKU is
            // copied in whole, so a merged row keeps the id and warehouse of the first warehouse
            // that listed it.
            for (StockInfoDataWhseListDetail &earlier : out)
                if (earlier.specId.get() == row.specId.get() && earlier.colorId.get() == row.colorId.get() &&
                    earlier.sizeId.get() == row.sizeId.get()) {
                    earlier.qty += row.qty;
                    earlier.total += row.total;
                    earlier.batchList.append(row.batchList);
                    earlier.snList.append(row.snList);
                    merged = true;
                    // The result holds at most one row per SKU, so no later entry can match.
                    break;
                }
            if (!merged)
                out.append(row);
        }
    return out;
}

// Grouping is timed along with either merge, so the difference between the two variants comes from
// the merge alone.
template <bool Hashed>
void summary(benchmark::State &state, const StockInfoData &info) {
    // A fixed day keeps the grouping's input the same whenever the benchmark is run.
    const QDate today(2026, 3, 16);
    for (auto _ : state) {
        const auto rows = Hashed ? StockQueryInfoPage::mergeWarehouses(info) : pairwiseMerge(info);
        auto groups = StockQueryInfoPage::groupSkus(info, rows, today);
        benchmark::DoNotOptimize(groups);
    }
}

void colourSize(benchmark::State &state, bool hashed) {
    // The library may call this function several times while it settles the iteration count; the
    // static record is built on the first call only, before the timed loop.
    static const StockInfoData info = colourSizeRecord();
    hashed ? summary<true>(state, info) : summary<false>(state, info);
}
void serials(benchmark::State &state, bool hashed) {
    static const StockInfoData info = serialRecord();
    hashed ? summary<true>(state, info) : summary<false>(state, info);
}

BENCHMARK_CAPTURE(colourSize, hashed, true)->Name("sku_summary_60x3/hashed_merge")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(colourSize, pairwise, false)->Name("sku_summary_60x3/pairwise_merge")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(serials, hashed, true)->Name("sku_summary_1000_serials/hashed_merge")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(serials, pairwise, false)->Name("sku_summary_1000_serials/pairwise_merge")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first;
    // the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FirmDataConfig config;
    config.decimalQty = 2;
    config.decimalPrice = 2;
    config.decimalTotal = 2;
    config.decimalEndZero = false;
    Firm::config = config;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
