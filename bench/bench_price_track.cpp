#include "sandbox_price_track.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

#include "bench_large_sandbox.h"

// The sandbox's price tracking answers on the large firm (100,000 goods, about
// 229,000 bills): the goods list page 1 by update time and by sale price, the
// tracked prices of one goods, and the list right after an edit (the index
// built again), beside the landed goods list page 1 in the same run.
namespace {

using Pair = QPair<QString, QString>;

void answer(benchmark::State &state, const SandboxRequest &request) {
    const SandboxReply reply = server().dispatch(request);
    if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
        state.SkipWithError("refused");
    benchmark::DoNotOptimize(reply.body.size());
}

void run(benchmark::State &state, const SandboxRequest &request) {
    answer(state, request); // the index of the books, built once before the timing
    for (auto _ : state)
        answer(state, request);
}

SandboxRequest listBy(const char *key) {
    return get(QStringLiteral("report/price_track/list"),
               {Pair("page", "1"), Pair("page_size", "40"), Pair("desc", QString::fromLatin1(key))});
}

void BM_PriceTrackListByTime(benchmark::State &state) { run(state, listBy("update_time")); }
BENCHMARK(BM_PriceTrackListByTime)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PriceTrackListBySale(benchmark::State &state) { run(state, listBy("sale_price")); }
BENCHMARK(BM_PriceTrackListBySale)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PriceTrackDetailOfGoods(benchmark::State &state) {
    const SandboxWorld &w = SandboxWorld::of(server());
    const int goodsId = w.goods().all()[size_t(w.goods().all().size() / 2)].value("id", 0);
    run(state, get(QStringLiteral("report/price_track/detail"),
                   {Pair("page", "1"), Pair("page_size", "40"), Pair("goods_id", QString::number(goodsId))}));
}
BENCHMARK(BM_PriceTrackDetailOfGoods)->Unit(benchmark::kMillisecond)->MinTime(2);

// Every iteration after an edit: the index of the books is built again.
void BM_PriceTrackListAfterEdit(benchmark::State &state) {
    SandboxWorld &w = SandboxWorld::of(server());
    const SandboxRequest request = listBy("update_time");
    const int goodsId = w.goods().all().front().value("id", 0);
    for (auto _ : state) {
        state.PauseTiming();
        w.priceTrack().edit(goodsId, 1, 2, {.specId = 0, .price = 1, .discount = 1, .finalPrice = 1});
        state.ResumeTiming();
        answer(state, request);
    }
}
BENCHMARK(BM_PriceTrackListAfterEdit)->Unit(benchmark::kMillisecond)->MinTime(2);

// The peer: the landed goods list, page 1.
void BM_GoodsListPage1(benchmark::State &state) {
    run(state, get(QStringLiteral("base/goods/list"), {Pair("page", "1"), Pair("page_size", "40")}));
}
BENCHMARK(BM_GoodsListPage1)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
