// Putting picked goods in front of a brochure's list, and a page of reply rows
// in the order asked, beside a plain copy of the same ids (the peer).
#include "model/mall_block_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

struct PickFixture {
    QList<int> picked;  // 1,000 picked ids, some already in the list
    QList<int> present; // 999 ids of the brochure
    QList<int> asked;   // a page of 20 ids
    QList<RawGoodsData> rows; // the reply to it, ascending as the service sends it

    PickFixture() {
        std::mt19937 rng(7);
        for (int i = 0; i < 999; ++i)
            present << 10000 + i * 3;
        for (int i = 0; i < 1000; ++i)
            picked << (i % 3 == 0 ? present[int(rng() % present.size())] : 20000 + i);
        for (int i = 0; i < 20; ++i)
            asked << present[int(rng() % present.size())];
        QList<int> sorted = asked;
        std::sort(sorted.begin(), sorted.end());
        for (int id : sorted) {
            RawGoodsData g;
            g.id = id;
            g.code = QStringLiteral("C%1").arg(id);
            g.name = QStringLiteral("货品%1").arg(id);
            g.price = 99.0;
            rows << g;
        }
    }
};

const PickFixture &fixture() {
    static const PickFixture f;
    return f;
}

void BM_PickedFirst(benchmark::State &state) {
    const auto &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(MallBlockModel::pickedFirst(f.picked, f.present));
}
BENCHMARK(BM_PickedFirst)->Unit(benchmark::kMicrosecond);

void BM_InOrderOf(benchmark::State &state) {
    const auto &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(MallBlockModel::inOrderOf(f.asked, f.rows));
}
BENCHMARK(BM_InOrderOf)->Unit(benchmark::kMicrosecond);

// The peer: the same ids only copied into one list.
void BM_PeerCopyIds(benchmark::State &state) {
    const auto &f = fixture();
    for (auto _ : state) {
        QList<int> out;
        out.reserve(f.picked.size() + f.present.size());
        out << f.picked << f.present;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PeerCopyIds)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
