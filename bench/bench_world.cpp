#include "sandbox_world.h"

#include <benchmark/benchmark.h>
#include <memory>

// One generation of a demo firm, and the copy each sandbox takes of it.
static void BM_GenerateGarmentShop(benchmark::State &state) {
    for (auto _ : state) {
        auto world = SandboxWorld::make(SandboxWorld::Firm::garment, QDate(2026, 12, 17));
        state.counters["goods"] = double(world->goods().all().size());
        state.counters["bills"] = double(world->bills().documents().size());
    }
}
BENCHMARK(BM_GenerateGarmentShop)->Unit(benchmark::kMillisecond);

// The sister firms of the demo entry, made when an account of theirs first signs in.
static void BM_GenerateSisterFirm(benchmark::State &state) {
    const auto firm = state.range(0) == 0 ? SandboxWorld::Firm::food : SandboxWorld::Firm::electronics;
    for (auto _ : state) {
        auto world = SandboxWorld::make(firm, QDate(2026, 12, 17));
        state.counters["goods"] = double(world->goods().all().size());
        state.counters["bills"] = double(world->bills().documents().size());
    }
}
BENCHMARK(BM_GenerateSisterFirm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_CopyGarmentShop(benchmark::State &state) {
    const auto world = SandboxWorld::make(SandboxWorld::Firm::garment, QDate(2026, 12, 17));
    for (auto _ : state) {
        SandboxWorld copy(*world);
        benchmark::DoNotOptimize(copy.goods().all().size());
    }
}
BENCHMARK(BM_CopyGarmentShop)->Unit(benchmark::kMillisecond);

static void BM_GenerateLargeFirm(benchmark::State &state) {
    for (auto _ : state) {
        auto world = SandboxWorld::make(SandboxWorld::Firm::large, QDate(2026, 12, 17));
        state.counters["goods"] = double(world->goods().all().size());
        state.counters["bills"] = double(world->bills().documents().size());
        state.counters["partners"] = double(world->partners().all().size());
    }
}
BENCHMARK(BM_GenerateLargeFirm)->Unit(benchmark::kSecond)->Iterations(1);

// The large firm as the generator left it, made once for the benchmarks below.
static SandboxWorld &largeFirm() {
    static SandboxWorld *made = SandboxWorld::make(SandboxWorld::Firm::large, QDate(2026, 12, 17)).release();
    return *made;
}

static void BM_CopyLargeFirm(benchmark::State &state) {
    const SandboxWorld &world = largeFirm();
    for (auto _ : state) {
        SandboxWorld copy(world);
        benchmark::DoNotOptimize(copy.goods().all().size());
    }
}
BENCHMARK(BM_CopyLargeFirm)->Unit(benchmark::kSecond)->Iterations(1);

// The books built again: on the generated world (0) and on a copy of it (1),
// which must cost no more.
static void BM_RebuildLargeFirmBooks(benchmark::State &state) {
    std::unique_ptr<SandboxWorld> copy;
    if (state.range(0) == 1)
        copy = std::make_unique<SandboxWorld>(largeFirm());
    SandboxWorld &world = copy ? *copy : largeFirm();
    for (auto _ : state) {
        world.books().rebuild();
        benchmark::DoNotOptimize(world.books().lines().size());
    }
}
BENCHMARK(BM_RebuildLargeFirmBooks)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
