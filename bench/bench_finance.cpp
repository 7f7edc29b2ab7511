// The sandbox's finance reports on the large firm (about 229,000 bills, made
// once outside the timing): a year's profit statement and balance view
// (report/finance/total) and the cash-account report (report/cash/list, shops
// and accounts, and by day), beside the customer list's page 1 in the same run.
// The bookings are gathered once per state of the bills and books: the "AfterEdit"
// cases touch the bills first, so each query is the first after a change.
#include "sandbox_bills.h"
#include "clock/clock.h"
#include "sandbox_money.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include "bench_large_sandbox.h"

namespace {

using Pair = QPair<QString, QString>;

QString stampOf(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }
QString yearStart() { return stampOf(Clock::today().addDays(-365).startOfDay()); }
QString todayEnd() { return stampOf(QDateTime(Clock::today(), QTime(23, 59, 59))); }

SandboxRequest financeYear() {
    return get(QStringLiteral("report/finance/total"),
               {Pair("type", "1"), Pair("start_time", yearStart()), Pair("end_time", todayEnd())});
}

void BM_FinanceTotalYear(benchmark::State &state) { dispatchRounds(state, financeYear()); }
BENCHMARK(BM_FinanceTotalYear)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_FinanceTotalYearAfterEdit(benchmark::State &state) { dispatchRounds(state, financeYear(), true); }
BENCHMARK(BM_FinanceTotalYearAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first query after a sale is posted (a copy of today's last one, outside
// the timing): what moved the books and the money is taken in as well.
void postedRounds(benchmark::State &state, const SandboxRequest &request) {
    SandboxBills &bills = SandboxWorld::of(server()).bills();
    const SandboxBills::Json *sale = nullptr;
    for (const auto &b : bills.stored())
        if (b.value("type_id", 0) == 4 && b.value("status", 0) == 1)
            sale = &b;
    const SandboxBills::Json model = sale ? *sale : SandboxBills::Json();
    (void)server().dispatch(request);
    for (auto _ : state) {
        state.PauseTiming();
        SandboxBills::Json copy = model;
        copy["id"] = bills.newBillId();
        copy["date"] = Clock::today().toString(Qt::ISODate).toStdString();
        bills.store(std::move(copy));
        state.ResumeTiming();
        const SandboxReply reply = server().dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

void BM_FinanceTotalYearAfterPost(benchmark::State &state) { postedRounds(state, financeYear()); }
BENCHMARK(BM_FinanceTotalYearAfterPost)->Unit(benchmark::kMillisecond)->Iterations(5);

// The desktop form's first request: the last 30 days by shop and account; and by day too.
SandboxRequest cashList(bool byDay) {
    QList<Pair> q{Pair("page", "1"), Pair("page_size", "50"),
                  Pair("start_time", stampOf(Clock::today().addDays(-30).startOfDay())),
                  Pair("end_time", todayEnd()), Pair("grp_shop", "true"), Pair("grp_sub", "true")};
    if (byDay)
        q.append(Pair("grp_date", "true"));
    return get(QStringLiteral("report/cash/list"), q);
}

void BM_CashList(benchmark::State &state) {
    dispatchRounds(state, cashList(state.range(0) != 0));
    state.counters["moves"] = double(SandboxWorld::of(server()).money().moves().size());
}
BENCHMARK(BM_CashList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_CashListAfterEdit(benchmark::State &state) { dispatchRounds(state, cashList(false), true); }
BENCHMARK(BM_CashListAfterEdit)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_CashListAfterPost(benchmark::State &state) { postedRounds(state, cashList(false)); }
BENCHMARK(BM_CashListAfterPost)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CashListYear(benchmark::State &state) {
    dispatchRounds(state, get(QStringLiteral("report/cash/list"),
                              {Pair("page", "1"), Pair("page_size", "50"), Pair("start_time", yearStart()),
                               Pair("end_time", todayEnd()), Pair("grp_shop", "true"), Pair("grp_sub", "true"),
                               Pair("grp_date", "true")}));
}
BENCHMARK(BM_CashListYear)->Unit(benchmark::kMillisecond)->MinTime(1);

// The peer: the landed customer list, page 1.
void BM_CustomerListPage1(benchmark::State &state) {
    dispatchRounds(state, get(QStringLiteral("base/customer/list"), {Pair("page", "1"), Pair("page_size", "50")}));
}
BENCHMARK(BM_CustomerListPage1)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

BENCHMARK_MAIN();
