// The bill arithmetic on large bills: ./build/bench/bench_bill (Release build).
// Wall times swing with the machine's load; instruction counts of one refresh
// do not:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='BM::refreshTotal()'
//            ./bench_bill --benchmark_filter=RefreshTotal/2000/ --benchmark_min_time=0.001
#include "model/bill/bill_model.h"
#include "util/firm.h"

#include <benchmark/benchmark.h>

namespace {

void setFirm() {
    FirmDataConfig c;
    c.decimalQty = 2;
    c.decimalPrice = 2;
    c.decimalTotal = 2;
    c.decimalDiscount = 2;
    c.decimalEndZero = false;
    Firm::config = c;
    Firm::data.viewCostPrice = true;
}

// `lines` lines of `skus` SKUs each, priced like a garment shop's goods.
void fill(BM &bm, int lines, int skus) {
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 2000 + i;
        for (int k = 0; k < skus; ++k) {
            auto sku = std::make_shared<GoodsSku>(line.get());
            sku->ids[SkuKey::spec] = 31 + k % 2;
            sku->ids[SkuKey::color] = k;
            sku->unitRate = k % 2 ? 20 : 1;
            sku->price = 10 + (i * 7 + k * 13) % 900 / 100.0; // 10.00 … 18.99
            sku->setCartPrice(sku->price);
            if ((i + k) % 5 == 0)
                sku->setDiscount(0.85);
            sku->setQty(1 + (i + k) % 7 + (k % 3) * 0.5);
            sku->cartState = (i + k) % 17 == 0 ? 1 : 0;
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
}

// 2,000 and 20,000 lines of 10 SKUs, in one run: the time should grow with the lines.
void BM_RefreshTotal(benchmark::State &state) {
    setFirm();
    BM bm;
    bm.typeId = 4;
    fill(bm, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        bm.refreshTotal();
        benchmark::DoNotOptimize(bm.cartTotal);
    }
}
BENCHMARK(BM_RefreshTotal)->Args({2000, 10})->Args({20000, 10})->Unit(benchmark::kMillisecond);

// What the whole-bill discount entry runs: the rate, the rounding-off, the sums.
void BM_WholeBillDiscount_5000(benchmark::State &state) {
    setFirm();
    BM bm;
    bm.typeId = 4;
    fill(bm, 5000, 1);
    bool odd = false;
    for (auto _ : state) {
        bm.setBillDiscount(odd ? 0.9 : 0.88);
        bm.setBillRound(odd ? 3.21 : 1.23);
        bm.refreshTotal();
        odd = !odd;
        benchmark::DoNotOptimize(bm.cartTotal);
    }
}
BENCHMARK(BM_WholeBillDiscount_5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
