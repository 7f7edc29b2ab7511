#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include "bench_large_sandbox.h"

// The sandbox's own answer to the goods sales totals of the large firm (about
// 200,000 bills a year): page 1 of a year and of a month, beside the report
// centre's sales of the same year grouped by goods, page 1, in the same run.
namespace {

using Pair = QPair<QString, QString>;

void run(benchmark::State &state, const SandboxRequest &request) {
    for (auto _ : state) {
        const SandboxReply reply = server().dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

void BM_GoodsSaleYear(benchmark::State &state) {
    run(state, get(QStringLiteral("report/goods_sale/list"),
                   {Pair("page", "1"), Pair("page_size", "50"), Pair("desc", "qty"), Pair("start_time", day(365)),
                    Pair("end_time", day(0))}));
}
BENCHMARK(BM_GoodsSaleYear)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GoodsSaleMonth(benchmark::State &state) {
    run(state, get(QStringLiteral("report/goods_sale/list"),
                   {Pair("page", "1"), Pair("page_size", "50"), Pair("desc", "qty"), Pair("start_time", day(30)),
                    Pair("end_time", day(0))}));
}
BENCHMARK(BM_GoodsSaleMonth)->Unit(benchmark::kMillisecond)->MinTime(2);

// The peer: the report centre's sales of the year by goods.
void BM_ReportCentreYearByGoods(benchmark::State &state) {
    run(state, get(QStringLiteral("report/center/bill"),
                   {Pair("page", "1"), Pair("page_size", "50"), Pair("type_id", "4"),
                    Pair("start_time", day(365) + " 00:00:00.000"), Pair("end_time", day(0) + " 23:59:59.000"),
                    Pair("grp_goods", "true")}));
}
BENCHMARK(BM_ReportCentreYearByGoods)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
