// The bearer token is read from the preference store for every request, so
// reading a sealed value must stay cheap next to a network round trip.
#include "util/sp_util.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_ReadSealedToken(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SpUtil::getString(QStringLiteral("accessToken")));
}
BENCHMARK(BM_ReadSealedToken);

static void BM_ReadPlainString(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SpUtil::getString(QStringLiteral("plain")));
}
BENCHMARK(BM_ReadPlainString);

int main(int argc, char **argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoro::waitFor(SpUtil::getInstance());
    SpUtil::putString(QStringLiteral("accessToken"), QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload.signature"));
    SpUtil::putString(QStringLiteral("plain"), QStringLiteral("value"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
