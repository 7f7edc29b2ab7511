// The select-all ids of a large firm: ./build/bench/bench_goods_list (Release build).
// An all_id_list reply of 100,000 goods ids, decoded and read into its record as
// GoodsListModel::getSelectGoodsId does (through DioUtils' typed road).
#include "entity/base/id_list_entity.h"
#include "network/base_entity.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace {

QByteArray allIdReply(int count) {
    QByteArray body = R"({"retCode":0,"msg":"","data":[)";
    body.reserve(count * 8 + 64);
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += QByteArray::number(100001 + i * 3);
    }
    body += "]}";
    return body;
}

void BM_AllIdList(benchmark::State &state) {
    const QByteArray bytes = allIdReply(int(state.range(0)));
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<IdListEntity>::generateOBJ(decoded);
        if (!entity || !entity->data || entity->data->size() != state.range(0))
            state.SkipWithError("ids not read");
        benchmark::DoNotOptimize(entity);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllIdList)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
