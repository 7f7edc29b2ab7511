#pragma once

// The large firm's sandbox (about 200,000 bills) with the client pointed at it
// and signed in as the owner: what the screen benchmarks run against. Made
// once per program, outside every timing.
#include "forms/form_routes_list.h"
#include "clock/clock.h"
#include "home/home_fixture.h"
#include "util/app_config.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <memory>

struct LargeFirm {
    LargeFirm() {
        SandboxServer::Options o = TestSandbox::options();
        o.firm = QStringLiteral("large");
        server = std::make_unique<SandboxServer>(o);
        server->listen(QHostAddress::LocalHost, 0);
        AppConfig &c = AppConfig::current();
        c.apiHost = server->hostUrl();
        c.signSalt = o.signSalt;
        c.aesKey = o.aesKey;
        c.aesIv = o.aesIv;
        DioUtils::instance().getDio().options().baseUrl = c.apiHost + QStringLiteral("globle_zone/v1/");
        ENV::isDesktopApp = true;
        QCoro::waitFor(SpUtil::getInstance());
        const auto pair = server->tokens().issue(demo::admin);
        SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
        SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
        const nlohmann::ordered_json record{{"code", demo::admin.toStdString()}, {"firm_id", 10001}, {"shop_id", 1},
                                            {"shop_name", "总店"}, {"trade_id", 1}, {"trade_name", "服装鞋帽"},
                                            {"admin", true}, {"login", true}};
        Firm::data = FirmData::fromJson(record);
        ok = QCoro::waitFor(Firm::initConfigData());
        FormRouteList::install();
        today = Clock::today();
    }
    std::unique_ptr<SandboxServer> server;
    QDate today;
    bool ok = false;
    QDateTime yearStart() const { return QDateTime(today.addDays(-365), QTime(0, 0)); }
    QDateTime yearEnd() const { return QDateTime(today, QTime(23, 59, 59)); }
};

inline LargeFirm &firm() {
    static LargeFirm *f = new LargeFirm; // once, outside every timing
    return *f;
}

// The request dispatched to the firm's sandbox once a round, refused replies marked.
inline void dispatchEach(benchmark::State &state, const SandboxRequest &request) {
    for (auto _ : state) {
        const SandboxReply reply = firm().server->dispatch(request);
        if (reply.status != 200 || !reply.body.contains("\"retCode\":0"))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(reply.body.size());
    }
}

// Layouts and queued calls done, as a frame would have them.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
