#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

// The sandbox's own answer to the stock list of the large firm (100,009
// goods): page 1, page 2,500, and the goods in stock found by a search,
// each beside the goods list's answer for the same page in the same run.
namespace {

SandboxServer &server() {
    static SandboxServer *made = [] {
        SandboxServer::Options o{QStringLiteral("benchSalt"), QStringLiteral("benchKey00000000"),
                                 QStringLiteral("benchIv000000000"), false, QStringLiteral("large")};
        auto *s = new SandboxServer(o);
        SandboxWorld::of(*s);
        return s;
    }();
    return *made;
}

const QString &token() {
    static const QString t = server().tokens().issue(QStringLiteral("13800138000")).accessToken;
    return t;
}

SandboxRequest get(const QString &path, QList<QPair<QString, QString>> query) {
    const QString &bearer = token(); // the firm made first: the timestamp is of the request
    SandboxRequest r;
    r.method = QStringLiteral("GET");
    r.zone = QStringLiteral("globle_zone/");
    r.path = path;
    r.query = std::move(query);
    r.query.append({QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + bearer);
    r.query.append({QStringLiteral("sign"), sandboxSignature(r, server().options().signSalt)});
    return r;
}

QList<QPair<QString, QString>> stockQuery(int page, bool zero, const QString &search = QString()) {
    using Pair = QPair<QString, QString>;
    QList<Pair> q{Pair("page", QString::number(page)), Pair("page_size", "40")};
    if (!search.isEmpty())
        q.append(Pair("barcode", search));
    q.append(Pair("show_zero", zero ? "true" : "false"));
    q.append(Pair("desc", "id"));
    return q;
}

void run(benchmark::State &state, const SandboxRequest &request) {
    for (auto _ : state) {
        const SandboxReply reply = server().dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

} // namespace

static void BM_StockListPage(benchmark::State &state) {
    run(state, get(QStringLiteral("report/stock/list"), stockQuery(int(state.range(0)), true)));
}
BENCHMARK(BM_StockListPage)->Arg(1)->Arg(2500)->Unit(benchmark::kMillisecond);

static void BM_StockListInStockSearched(benchmark::State &state) {
    run(state, get(QStringLiteral("report/stock/list"), stockQuery(1, false, QStringLiteral("T1"))));
}
BENCHMARK(BM_StockListInStockSearched)->Unit(benchmark::kMillisecond);

// Peer: the goods list of the same page, stock of every warehouse included.
static void BM_GoodsListPage(benchmark::State &state) {
    run(state, get(QStringLiteral("base/goods/list"),
                   {{"page", QString::number(state.range(0))}, {"page_size", "40"}}));
}
BENCHMARK(BM_GoodsListPage)->Arg(1)->Arg(2500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
