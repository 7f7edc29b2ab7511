#pragma once

// The large firm's sandbox alone, made once outside every timing, and signed
// requests to it as its owner: what the sandbox report benchmarks dispatch.
#include "sandbox_bills.h"
#include "clock/clock.h"
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>

inline SandboxServer &server() {
    static SandboxServer *made = [] {
        SandboxServer::Options o{QStringLiteral("benchSalt"), QStringLiteral("benchKey00000000"),
                                 QStringLiteral("benchIv000000000"), false, QStringLiteral("large")};
        auto *s = new SandboxServer(o);
        SandboxWorld::of(*s);
        return s;
    }();
    return *made;
}

inline const QString &token() {
    static const QString t = server().tokens().issue(QStringLiteral("13800138000")).accessToken;
    return t;
}

inline SandboxRequest get(const QString &path, QList<QPair<QString, QString>> query) {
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

// The date `back` days before today, as the report queries take it.
inline QString day(int back) { return Clock::today().addDays(-back).toString(Qt::ISODate); }

// The request dispatched once a round; with `afterEdit` the bills are touched
// first (outside the timing, nothing moved), so that each query is the first
// after a change, when what the sandbox gathers once per state is gathered.
inline void dispatchRounds(benchmark::State &state, const SandboxRequest &request, bool afterEdit = false) {
    SandboxWorld &world = SandboxWorld::of(server());
    const int someBill = world.bills().stored().isEmpty() ? 0 : world.bills().stored().lastKey();
    (void)server().dispatch(request); // what is gathered once per state is there
    for (auto _ : state) {
        if (afterEdit) {
            state.PauseTiming();
            (void)world.bills().edit(someBill);
            state.ResumeTiming();
        }
        const SandboxReply reply = server().dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}
