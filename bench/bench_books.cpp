#include "sandbox_report.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <benchmark/benchmark.h>
#include <memory>

// The books of the large firm: what they add to its generation, a sale posted
// over the sandbox's dispatch, a back-dated purchase that re-costs a year of
// one goods, and a year's report by day and by goods. Each beside its peer:
// the generation without the books, the same sale with the books paused, the
// same purchase dated today, the same query as a walk over every posted line
// (by day) and over the bill documents (by goods).
namespace {

using Json = nlohmann::ordered_json;
const QDate kToday(2026, 12, 17);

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

SandboxWorld &world() { return SandboxWorld::of(server()); }

// The goods with the most lines in the year, sold from warehouse 1.
int busiestGoods() {
    QHash<int, int> count;
    for (const SandboxBooks::Line &l : world().books().lines())
        if (l.alive && l.whseId == 1)
            ++count[l.goodsId];
    int best = 0;
    for (auto it = count.constBegin(); it != count.constEnd(); ++it)
        if (!best || *it > count.value(best))
            best = it.key();
    return best;
}

Json lineOf(int goodsId, double qty, double price) {
    const Json &g = *std::as_const(world().goods()).find(goodsId);
    const int spec = g.value("default_spec_id", 0);
    const auto first = [](const Json &list) { return list.is_array() && !list.empty() ? list[0].value("id", 0) : 0; };
    return {{"id", goodsId}, {"name", g.value("name", std::string())}, {"qty", qty}, {"total", qty * price},
            {"item_list", Json::array({{{"spec_id", spec}, {"size_id", first(g.value("size", Json::array()))},
                                        {"color_id", first(g.value("color", Json::array()))}, {"qty", qty},
                                        {"price", price}, {"total", qty * price}, {"unit_rate", 1.0}}})}};
}

// A signed JSON request over the sandbox's dispatch, as the client sends it.
SandboxRequest jsonRequest(const QString &method, const QString &path, const Json &body, const QString &token) {
    SandboxRequest r;
    r.method = method;
    r.zone = QStringLiteral("globle_zone/");
    r.path = path;
    r.body = QByteArray::fromStdString(body.dump());
    r.query.append({QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token);
    r.headers.insert(QStringLiteral("content-type"), QStringLiteral("application/json"));
    r.query.append({QStringLiteral("sign"), sandboxSignature(r, server().options().signSalt)});
    return r;
}

SandboxRequest saleRequest(int goodsId, const QString &token, const QDate &day, int typeId) {
    const Json body{{"type_id", typeId}, {"status", 1}, {"date", day.toString(Qt::ISODate).toStdString()},
                    {"tp_id", typeId == 1 ? 301 : 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1},
                    {"final_total", 30.0}, {"cash_money", 0.0}, {"total", 30.0}, {"qty", 1.0},
                    {"goods", Json::array({lineOf(goodsId, 1, 30)})}};
    return jsonRequest(QStringLiteral("POST"), QStringLiteral("bill/info"), body, token);
}

// The id of a posted bill in the reply; 0 when it was refused.
int postedId(const SandboxReply &reply) {
    const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
    return answer.is_object() && answer.contains("data") && answer["data"].is_object() ? answer["data"].value("id", 0) : 0;
}

bool accepted(const SandboxReply &reply) { return reply.status == 200 && reply.body.contains("\"retCode\":0"); }

// Posts a bill over dispatch and takes it back out of the timing.
void postAndUndo(benchmark::State &state, const QDate &day, int typeId, bool books) {
    const int goodsId = busiestGoods();
    const QString token = server().tokens().issue(QStringLiteral("13800138000")).accessToken;
    world().books().setPaused(!books);
    for (auto _ : state) {
        const SandboxReply reply = server().dispatch(saleRequest(goodsId, token, day, typeId));
        state.PauseTiming();
        const int id = postedId(reply);
        if (!id)
            state.SkipWithError("the bill was refused");
        world().bills().rollback(id);
        world().bills().remove(id);
        state.ResumeTiming();
    }
    world().books().setPaused(false);
}

// The reverse: a bill posted out of the timing, then turned back into a draft
// and deleted over dispatch, as the bill form does.
void undoPosted(benchmark::State &state, const QDate &day, int typeId) {
    const int goodsId = busiestGoods();
    const QString token = server().tokens().issue(QStringLiteral("13800138000")).accessToken;
    for (auto _ : state) {
        state.PauseTiming();
        const int id = postedId(server().dispatch(saleRequest(goodsId, token, day, typeId)));
        if (!id)
            state.SkipWithError("the bill was refused");
        const SandboxRequest back = jsonRequest(QStringLiteral("POST"), QStringLiteral("bill/rollback"), Json{{"id", id}}, token);
        const SandboxRequest gone = jsonRequest(QStringLiteral("DELETE"), QStringLiteral("bill/info"), Json{{"id", id}}, token);
        state.ResumeTiming();
        if (!accepted(server().dispatch(back)) || !accepted(server().dispatch(gone)))
            state.SkipWithError("the rollback or the delete was refused");
    }
}

SandboxReportQuery yearQuery(SandboxReportQuery::Group group) {
    return {.start = world().today.addDays(-364), .end = world().today, .types = {4, 5}, .group = group,
            .sort = SandboxReportQuery::Sort::amount, .desc = true, .pageSize = 50};
}

} // namespace

// The world generated here is kept for the books' own figure below: a fresh
// world, laid out in memory as generation leaves it, like the one whose year
// the generator puts into the books (a server's copy of it is slower to walk).
static std::unique_ptr<SandboxWorld> &freshWorld() {
    static std::unique_ptr<SandboxWorld> made;
    return made;
}

static void BM_GenerateLargeFirm(benchmark::State &state) {
    for (auto _ : state) {
        freshWorld().reset();
        freshWorld() = SandboxWorld::make(SandboxWorld::Firm::large, kToday);
        state.counters["lines"] = double(freshWorld()->books().lines().size());
    }
}
BENCHMARK(BM_GenerateLargeFirm)->Unit(benchmark::kSecond)->Iterations(1);

// What the books add to it: the year put into them once, in time order, as
// the generator does last; generation without the books is the figure above less this one.
static void BM_BooksOfTheLargeFirm(benchmark::State &state) {
    if (!freshWorld())
        freshWorld() = SandboxWorld::make(SandboxWorld::Firm::large, kToday);
    SandboxWorld &w = *freshWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.books().clear();
        state.ResumeTiming();
        w.books().rebuild();
    }
    state.counters["lines"] = double(w.books().lines().size());
}
BENCHMARK(BM_BooksOfTheLargeFirm)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaleOverDispatch(benchmark::State &state) { postAndUndo(state, kToday, 4, state.range(0)); }
BENCHMARK(BM_SaleOverDispatch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A purchase a year back re-costs every later line of the goods; the peer is dated today.
static void BM_PurchaseBackDated(benchmark::State &state) {
    postAndUndo(state, state.range(0) ? world().today.addDays(-364) : world().today, 1, true);
}
BENCHMARK(BM_PurchaseBackDated)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A sale and a back-dated purchase taken back and deleted: each beside the
// posting of the same bill above (BM_SaleOverDispatch/1, BM_PurchaseBackDated/1).
static void BM_SaleRolledBackAndDeleted(benchmark::State &state) { undoPosted(state, world().today, 4); }
BENCHMARK(BM_SaleRolledBackAndDeleted)->Unit(benchmark::kMillisecond);
static void BM_PurchaseBackDatedRolledBackAndDeleted(benchmark::State &state) {
    undoPosted(state, world().today.addDays(-364), 1);
}
BENCHMARK(BM_PurchaseBackDatedRolledBackAndDeleted)->Unit(benchmark::kMillisecond);

static void BM_YearByDay(benchmark::State &state) {
    const SandboxReportQuery q = yearQuery(SandboxReportQuery::Group::day);
    for (auto _ : state) {
        const SandboxReportResult r = state.range(0) ? sandboxReport(world(), q) : sandboxReportByWalk(world(), q);
        benchmark::DoNotOptimize(r.sum.cost);
    }
}
BENCHMARK(BM_YearByDay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_YearByGoods(benchmark::State &state) {
    const SandboxReportQuery q = yearQuery(SandboxReportQuery::Group::goods);
    const QDate from = q.start;
    for (auto _ : state) {
        if (state.range(0)) {
            const SandboxReportResult r = sandboxReport(world(), q);
            benchmark::DoNotOptimize(r.sum.amount);
            continue;
        }
        // the peer: the same sums read from the bill documents
        QHash<int, double> amount;
        for (const Json &b : world().bills().documents()) {
            const int type = b.value("type_id", 0);
            if ((type != 4 && type != 5) || b.value("status", 0) < 1)
                continue;
            if (QDate::fromString(QString::fromStdString(b.value("date", std::string())), Qt::ISODate) < from)
                continue;
            for (const auto &row : b["rows"])
                for (const auto &d : row["details"])
                    amount[row.value("goods_id", 0)] += (type == 5 ? -1 : 1) * d.value("total", 0.0);
        }
        benchmark::DoNotOptimize(amount.size());
    }
}
BENCHMARK(BM_YearByGoods)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
