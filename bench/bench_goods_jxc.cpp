/*
 * Times signed GET requests handed straight to an in-process sandbox server, with no network
 * between. Each benchmark puts together its query, has get() sign it once, and passes the finished
 * request to run(), which dispatches it repeatedly and checks the replies. The server and the
 * access token are made on first use and shared by the benchmarks, so their cost falls before the
 * timed loop.
 */
#include "sandbox_goods.h"
#include "clock/clock.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

// The sandbox's own answer to the purchase–sale–stock summary of the large
// firm (about 200,000 bills): page 1 over the last 30 days and over a year,
// one goods' history over a year, beside the stock list's page 1 in the same run.
namespace {

// Made once and kept until the process ends. The world is asked for here so that it is set up
// before a request is timed.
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

using Pair = QPair<QString, QString>;

// The signature is computed from the request as filled so far, so sign goes in last; a query
// changed afterwards needs signing again.
SandboxRequest get(const QString &path, QList<Pair> query) {
    SandboxRequest r;
    r.method = QStringLiteral("GET");
    r.zone = QStringLiteral("globle_zone/");
    r.path = path;
    r.query = std::move(query);
    r.query.append({QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token());
    r.query.append({QStringLiteral("sign"), sandboxSignature(r, server().options().signSalt)});
    return r;
}

// Both end days count: 30 days back from 17 December starts at midnight on 17 November and covers
// 31 calendar days.
QList<Pair> period(int days) {
    const QDate today = Clock::today();
    return {Pair("start_time", today.addDays(-days).toString(Qt::ISODate) + " 00:00:00.000"),
            Pair("end_time", today.toString(Qt::ISODate) + " 23:59:59.000")};
}

void run(benchmark::State &state, const SandboxRequest &request) {
    for (auto _ : state) {
        const SandboxReply reply = server().dispatch(request);
        // Status 200 alone is not enough: the body must also carry retCode 0, so a refusal is not
        // timed as an answer.
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

} // namespace

static void BM_GoodsJxcListPage1(benchmark::State &state) {
    QList<Pair> q = period(int(state.range(0)));
    q << Pair("grp_type", "0") << Pair("page", "1") << Pair("page_size", "50") << Pair("q", "");
    run(state, get(QStringLiteral("report/goods_jxc/list"), q));
}
BENCHMARK(BM_GoodsJxcListPage1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

static void BM_GoodsJxcHistoryYear(benchmark::State &state) {
    QList<Pair> q = period(365);
    // Takes the first goods in the list, which must not be empty.
    const int goodsId = SandboxWorld::of(server()).goods().all().front().value("id", 0);
    q << Pair("id", QString::number(goodsId)) << Pair("grp_index", "0") << Pair("page", "1") << Pair("page_size", "50");
    run(state, get(QStringLiteral("report/goods_jxc/history"), q));
}
BENCHMARK(BM_GoodsJxcHistoryYear)->Unit(benchmark::kMillisecond);

// Peer: the stock list's first page.
static void BM_StockListPage1(benchmark::State &state) {
    // This page holds 40 rows against the summary's 50.
    run(state, get(QStringLiteral("report/stock/list"),
                   {Pair("page", "1"), Pair("page_size", "40"), Pair("show_zero", "true"), Pair("desc", "id")}));
}
BENCHMARK(BM_StockListPage1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
