#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include "bench_large_sandbox.h"

// The sandbox's customer sales report on the large firm (20,000 more customers,
// about 229,000 bills): a year of the list, page 1, beside the customer list's
// page 1 in the same run; and the history of the customer with the most bills.
namespace {

using Pair = QPair<QString, QString>;

// The customer with the most posted bills, found once before any timing.
int largestCustomer() {
    static const int id = [] {
        const SandboxPartners &partners = SandboxWorld::of(server()).partners();
        int best = 0;
        size_t most = 0;
        for (const auto &p : partners.all()) {
            if (p.value("type", 0) != 1)
                continue;
            const int tp = p.value("id", 0);
            if (const size_t n = partners.postingsOf(tp).size(); n > most) {
                most = n;
                best = tp;
            }
        }
        return best;
    }();
    return id;
}

void run(benchmark::State &state, const SandboxRequest &request) {
    for (auto _ : state) {
        const SandboxReply reply = server().dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

void BM_CustSaleYear(benchmark::State &state) {
    run(state, get(QStringLiteral("report/cust_sale/list"),
                   {Pair("page", "1"), Pair("page_size", "50"), Pair("desc", ""), Pair("start_time", day(365)),
                    Pair("end_time", day(0))}));
}
BENCHMARK(BM_CustSaleYear)->Unit(benchmark::kMillisecond)->MinTime(2);

// The peer: the landed customer list, page 1.
void BM_CustomerListPage1(benchmark::State &state) {
    run(state, get(QStringLiteral("base/customer/list"), {Pair("page", "1"), Pair("page_size", "50")}));
}
BENCHMARK(BM_CustomerListPage1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LargestCustomerHistory(benchmark::State &state) {
    const QString tp = QString::number(largestCustomer());
    state.SetLabel(("tp_id " + tp + ", " + QString::number(SandboxWorld::of(server()).partners().postingsOf(largestCustomer()).size())
                    + " bills").toStdString());
    run(state, get(QStringLiteral("report/cust_sale/history"),
                   {Pair("page", "1"), Pair("page_size", "50"), Pair("tp_id", tp)}));
}
BENCHMARK(BM_LargestCustomerHistory)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
