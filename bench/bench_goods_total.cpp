#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

// The sandbox's own answer to the goods sales totals of the large firm (about
// 200,000 bills a year): page 1 of a year and of a month, beside the report
// centre's sales of the same year grouped by goods, page 1, in the same run.
namespace {

using Pair = QPair<QString, QString>;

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

QString day(int back) { return QDate::currentDate().addDays(-back).toString(Qt::ISODate); }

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
