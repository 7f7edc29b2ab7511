// The grid holds every loaded row of a list or report in memory; these are
// the operations a user waits for on 100,000 rows of 20 columns.
#include "bench_grid_data.h"
#include "util/firm.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using namespace gridbench;

QList<MosraRowPtr> makeRows(const QList<MosraColumnPtr> &cols, int count, quint32 seed) {
    QRandomGenerator rng(seed);
    QStringList fields;
    for (const auto &c : cols)
        fields.append(c->field);
    const auto schema = MosraRowFields::of(fields);
    QList<MosraRowPtr> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r)
        rows.append(MosraRow::create(schema, makeValues(rng, fields.size())));
    return rows;
}

struct Fixture {
    QList<MosraColumnPtr> cols = makeColumns();
    std::shared_ptr<MosraGridScrollController> scroll = std::make_shared<MosraGridScrollController>();
    std::unique_ptr<MosraGridStateManager> sm;
    explicit Fixture(int rows = kRows, quint32 seed = 7) {
        sm = std::make_unique<MosraGridStateManager>(
            MosraGridStateManagerArgs{.columns = cols, .rows = makeRows(cols, rows, seed), .scroll = scroll});
        sm->setLayout({1600, 900});
    }
};

// One list at a time: a million rows hold 1.7 GB.
Fixture &shared(int rows = kRows) {
    static std::unique_ptr<Fixture> f;
    static int size = 0;
    if (!f || size != rows) {
        f.reset();
        f = std::make_unique<Fixture>(rows);
        size = rows;
    }
    return *f;
}

// The whole road from records to the first painted page is timed in
// bench_grid_view (BM_Load).

// Peak memory of holding the list: the process's resident peak is reset, the
// rows are made as a reply's records would be and handed over, and what the
// peak rose by is read. Each program run measures once (compare.py runs one
// benchmark per process, so the heap starts fresh).
long statusKiB(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

template <class Build>
void peakBench(benchmark::State &state, Build build) {
    double peak = 0, held = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the resident peak starts again from now
        const long before = statusKiB("VmRSS");
        const size_t heapBefore = mallinfo2().uordblks;
        auto kept = build();
        benchmark::DoNotOptimize(kept.get());
        peak = double(statusKiB("VmHWM") - before) / 1024;
        held = double(mallinfo2().uordblks - heapBefore) / (1024 * 1024);
        state.PauseTiming();
        kept.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["held_MiB"] = held;
}

void BM_PeakMemory100kRows(benchmark::State &state) {
    const auto cols = makeColumns();
    peakBench(state, [&] {
        QList<MosraRowPtr> rows = makeRows(cols, kRows, 1);
        auto sm = std::make_unique<MosraGridStateManager>(MosraGridStateManagerArgs{.columns = cols, .rows = rows});
        rows.clear();
        return sm;
    });
}
BENCHMARK(BM_PeakMemory100kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same values in Qt's stock item model (its items hold their values as
// they are, under the display role).
void BM_PeerPeakMemory100kRows(benchmark::State &state) {
    const auto cols = makeColumns();
    peakBench(state, [&] {
        auto model = std::make_unique<QStandardItemModel>(kRows, int(cols.size()));
        QRandomGenerator rng(1);
        for (int r = 0; r < kRows; ++r) {
            const QVariantList v = makeValues(rng, cols.size());
            for (int c = 0; c < int(v.size()); ++c) {
                auto *item = new QStandardItem;
                item->setData(v[c], Qt::DisplayRole);
                model->setItem(r, c, item);
            }
        }
        return model;
    });
}
BENCHMARK(BM_PeerPeakMemory100kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each growing measure runs at today's size and at ten times it (compare.py
// prints the ratio of the two).
void growing(benchmark::internal::Benchmark *b) { b->Arg(kRows)->Arg(10 * kRows); }

MosraColumnPtr columnOf(const Fixture &f, const QString &field) {
    return *std::find_if(f.cols.begin(), f.cols.end(), [&](auto &c) { return c->field == field; });
}

void sortBench(benchmark::State &state, const QString &field) {
    Fixture &f = shared(int(state.range(0)));
    const auto column = columnOf(f, field);
    for (auto _ : state) {
        state.PauseTiming();
        f.sm->sortBySortIdx();
        state.ResumeTiming();
        f.sm->sortAscending(column);
    }
    f.sm->sortBySortIdx();
}
// The first sort of a list just loaded: nothing of an earlier sort is left
// in the cells or in the caches.
void freshSortBench(benchmark::State &state, const QString &field) {
    const int rows = int(state.range(0));
    quint32 seed = 11;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(rows, seed++);
        const auto column = columnOf(*f, field);
        state.ResumeTiming();
        f->sm->sortAscending(column);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
void BM_SortByText(benchmark::State &state) { sortBench(state, "t0"); }
void BM_SortByDecimal(benchmark::State &state) { sortBench(state, "d0"); }
void BM_FirstSortByText(benchmark::State &state) { freshSortBench(state, "t0"); }
void BM_FirstSortByDecimal(benchmark::State &state) { freshSortBench(state, "d0"); }
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK(BM_SortByDecimal)->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK(BM_FirstSortByText)->Unit(benchmark::kMillisecond)->Apply(growing)->Iterations(3);
BENCHMARK(BM_FirstSortByDecimal)->Unit(benchmark::kMillisecond)->Apply(growing)->Iterations(3);

void filterBench(benchmark::State &state, const QList<MosraRowPtr> &filterRows) {
    Fixture &f = shared(int(state.range(0)));
    qsizetype shown = 0;
    for (auto _ : state) {
        f.sm->setFilterWithFilterRows(filterRows);
        shown = f.sm->refRows().length();
    }
    state.counters["rows_shown"] = double(shown);
    f.sm->setFilterWithFilterRows({});
}
// What a user types into a text column's filter: Han characters with digits,
// Latin letters in either case (the cells hold "Apple…" and "USB线…"), digits alone.
void BM_FilterContainsText(benchmark::State &state, const char *text) {
    filterBench(state, {FilterHelper::createFilterRow({.columnField = "t0", .filterValue = QString::fromUtf8(text)})});
}
BENCHMARK_CAPTURE(BM_FilterContainsText, cjk, "可乐12")->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK_CAPTURE(BM_FilterContainsText, lower, "apple1")->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK_CAPTURE(BM_FilterContainsText, upper, "APPLE1")->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK_CAPTURE(BM_FilterContainsText, mixed, "usb线7")->Unit(benchmark::kMillisecond)->Apply(growing);
BENCHMARK_CAPTURE(BM_FilterContainsText, digits, "4242")->Unit(benchmark::kMillisecond)->Apply(growing);
void BM_FilterNumberRange(benchmark::State &state) {
    filterBench(state, {FilterHelper::createFilterRow(
                            {.columnField = "d0", .filterType = MosraFilterType::GreaterThanOrEqualTo, .filterValue = "10000"}),
                        FilterHelper::createFilterRow(
                            {.columnField = "d0", .filterType = MosraFilterType::LessThanOrEqualTo, .filterValue = "20000"})});
}
BENCHMARK(BM_FilterNumberRange)->Unit(benchmark::kMillisecond)->Apply(growing);

// The peer: Qt's stock item model behind a sort/filter proxy, holding the
// same rows' values.
struct PeerFixture {
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    PeerFixture() {
        const auto cols = makeColumns();
        const auto rows = makeRows(cols, kRows, 7);
        model.setColumnCount(int(cols.size()));
        model.setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(cols.size()); ++c)
                model.setItem(r, c, new QStandardItem(rows[r]->cell(cols[c]->field)->value().toString()));
        proxy.setSourceModel(&model);
    }
};

PeerFixture &peer() {
    static PeerFixture f;
    return f;
}

void BM_PeerSortByText(benchmark::State &state) {
    PeerFixture &f = peer();
    for (auto _ : state) {
        state.PauseTiming();
        f.proxy.sort(-1);
        state.ResumeTiming();
        f.proxy.sort(0, Qt::AscendingOrder);
    }
    f.proxy.sort(-1);
}
BENCHMARK(BM_PeerSortByText)->Unit(benchmark::kMillisecond);

// The stock proxy's filter, ignoring case as the grid's does.
void BM_PeerFilterContainsText(benchmark::State &state, const char *text) {
    PeerFixture &f = peer();
    f.proxy.setFilterKeyColumn(0);
    f.proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.proxy.setFilterFixedString(QString());
        state.ResumeTiming();
        f.proxy.setFilterFixedString(QString::fromUtf8(text));
        shown = f.proxy.rowCount();
    }
    state.counters["rows_shown"] = double(shown);
    f.proxy.setFilterFixedString(QString());
}
BENCHMARK_CAPTURE(BM_PeerFilterContainsText, cjk, "可乐12")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeerFilterContainsText, lower, "apple1")->Unit(benchmark::kMillisecond);

void BM_Append1000Rows(benchmark::State &state) {
    Fixture &f = shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = makeRows(f.cols, 1000, 3);
        state.ResumeTiming();
        f.sm->appendRows(rows);
        state.PauseTiming();
        f.sm->removeRows(rows);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Append1000Rows)->Unit(benchmark::kMillisecond);

void BM_MoveCurrentCell1000Times(benchmark::State &state) {
    Fixture &f = shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.sm->setCurrentCell(f.sm->refRows()[0]->cell("d0"), 0);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            f.sm->moveCurrentCell(i % 4 == 3 ? MosraMoveDirection::right : MosraMoveDirection::down);
    }
}
BENCHMARK(BM_MoveCurrentCell1000Times)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    gridbench::useTwoPlaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
