// The grid holds every loaded row of a list or report in memory; these are
// the operations a user waits for on 100,000 rows of 20 columns.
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

constexpr int kRows = 100'000;

// 8 text, 6 decimal, 4 integer, a date and a select column.
QList<MosraColumnPtr> makeColumns() {
    QList<MosraColumnPtr> cols;
    for (int i = 0; i < 8; ++i)
        cols.append(MosraColumn::make({.title = QString("文本%1").arg(i), .field = QString("t%1").arg(i)}));
    for (int i = 0; i < 6; ++i)
        cols.append(MosraColumn::make({.title = QString("金额%1").arg(i),
                                       .field = QString("d%1").arg(i),
                                       .type = MosraColumnType::decimal({.decimalPoint = 2})}));
    for (int i = 0; i < 4; ++i)
        cols.append(MosraColumn::make(
            {.title = QString("数量%1").arg(i), .field = QString("i%1").arg(i), .type = MosraColumnType::integer()}));
    cols.append(MosraColumn::make({.title = "日期", .field = "day", .type = MosraColumnType::date()}));
    cols.append(MosraColumn::make({.title = "级别", .field = "level", .type = MosraColumnType::select({"低", "中", "高"})}));
    return cols;
}

// One row's values as a server list gives them: names, codes, prices mostly
// at the firm's places, whole quantities, dates.
QVariantList makeValues(QRandomGenerator &rng, qsizetype width) {
    static const QStringList words{"螺丝", "面粉", "可乐", "毛巾", "电池", "钢笔", "茶叶", "Apple", "USB线"};
    static const QStringList levels{"低", "中", "高"};
    QVariantList v;
    v.reserve(width);
    for (int i = 0; i < 8; ++i)
        v.append(words[rng.bounded(int(words.size()))] + QString::number(rng.bounded(100000)));
    for (int i = 0; i < 6; ++i) {
        const int cents = int(rng.bounded(10'000'000));
        // one value in ten carries more places than the firm shows
        v.append(rng.bounded(10) == 0 ? cents / 1000.0 : cents / 100.0);
    }
    for (int i = 0; i < 4; ++i)
        v.append(int(rng.bounded(10000)));
    v.append(QDate(2023, 1, 1).addDays(rng.bounded(730)).toString("yyyy-MM-dd"));
    v.append(levels[rng.bounded(3)]);
    return v;
}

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
    explicit Fixture(int rows = kRows) {
        sm = std::make_unique<MosraGridStateManager>(
            MosraGridStateManagerArgs{.columns = cols, .rows = makeRows(cols, rows, 7), .scroll = scroll});
        sm->setLayout({1600, 900});
    }
};

Fixture &shared() {
    static Fixture f;
    return f;
}

void BM_Load(benchmark::State &state) {
    const auto cols = makeColumns();
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = mallinfo2().uordblks;
        auto rows = makeRows(cols, kRows, 1);
        state.ResumeTiming();
        auto sm = std::make_unique<MosraGridStateManager>(MosraGridStateManagerArgs{.columns = cols, .rows = rows});
        benchmark::DoNotOptimize(sm.get());
        state.PauseTiming();
        rows.clear();
        bytes = mallinfo2().uordblks - before;
        sm.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_cell"] = double(bytes) / (double(kRows) * 20);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(5);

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

void sortBench(benchmark::State &state, const QString &field) {
    Fixture &f = shared();
    const auto column = *std::find_if(f.cols.begin(), f.cols.end(), [&](auto &c) { return c->field == field; });
    for (auto _ : state) {
        state.PauseTiming();
        f.sm->sortBySortIdx();
        state.ResumeTiming();
        f.sm->sortAscending(column);
    }
    f.sm->sortBySortIdx();
}
void BM_SortByText(benchmark::State &state) { sortBench(state, "t0"); }
void BM_SortByDecimal(benchmark::State &state) { sortBench(state, "d0"); }
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDecimal)->Unit(benchmark::kMillisecond);

void filterBench(benchmark::State &state, const QList<MosraRowPtr> &filterRows) {
    Fixture &f = shared();
    qsizetype shown = 0;
    for (auto _ : state) {
        f.sm->setFilterWithFilterRows(filterRows);
        shown = f.sm->refRows().length();
    }
    state.counters["rows_shown"] = double(shown);
    f.sm->setFilterWithFilterRows({});
}
void BM_FilterContainsText(benchmark::State &state) {
    filterBench(state, {FilterHelper::createFilterRow({.columnField = "t0", .filterValue = "可乐12"})});
}
void BM_FilterNumberRange(benchmark::State &state) {
    filterBench(state, {FilterHelper::createFilterRow(
                            {.columnField = "d0", .filterType = MosraFilterType::GreaterThanOrEqualTo, .filterValue = "10000"}),
                        FilterHelper::createFilterRow(
                            {.columnField = "d0", .filterType = MosraFilterType::LessThanOrEqualTo, .filterValue = "20000"})});
}
BENCHMARK(BM_FilterContainsText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumberRange)->Unit(benchmark::kMillisecond);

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

void BM_PeerFilterContainsText(benchmark::State &state) {
    PeerFixture &f = peer();
    f.proxy.setFilterKeyColumn(0);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.proxy.setFilterFixedString(QString());
        state.ResumeTiming();
        f.proxy.setFilterFixedString(QStringLiteral("可乐12"));
        shown = f.proxy.rowCount();
    }
    state.counters["rows_shown"] = double(shown);
    f.proxy.setFilterFixedString(QString());
}
BENCHMARK(BM_PeerFilterContainsText)->Unit(benchmark::kMillisecond);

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
    FirmDataConfig config;
    config.decimalQty = 2;
    config.decimalPrice = 2;
    config.decimalTotal = 2;
    config.decimalEndZero = false;
    Firm::config = config;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
