// The bill centre over 20,000 loaded bills: select-all (every row's flag),
// the candidates of "批量下单", and stamping the new status into the loaded
// bills and into the grid's rows.
#include "forms/bill/bill_list_form.h"
#include "model/bill_list_model.h"
#include "util/firm.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kBills = 20000;

std::unique_ptr<BillListModel> loadedModel() {
    auto model = std::make_unique<BillListModel>();
    model->billList.reserve(kBills);
    for (int i = 0; i < kBills; ++i) {
        BillListData bill;
        bill.id = 100000 + i;
        bill.typeId = QList<int>{4, 5, 6, 1, 2}.at(i % 5);
        bill.status = i % 3; // drafts, ordered and shipped bills in turn
        bill.settle = 0;
        bill.source = 1;
        bill.code = QStringLiteral("XS%1").arg(i);
        bill.isSelected = i % 2 == 0;
        model->billList.append(std::move(bill));
    }
    return model;
}

void BM_SelectAll(benchmark::State &state) {
    auto model = loadedModel();
    bool on = false;
    for (auto _ : state) {
        // Without a count to fetch: the flags of every loaded bill.
        auto t = model->setSelect({.select = on});
        on = !on;
        benchmark::DoNotOptimize(model->billList.constData());
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_OrderCandidates(benchmark::State &state) {
    auto model = loadedModel();
    for (auto _ : state) {
        const QList<int> ids = model->batchCandidates(1);
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_OrderCandidates)->Unit(benchmark::kMillisecond);

void BM_StampBills(benchmark::State &state) {
    auto model = loadedModel();
    const QList<int> ids = model->batchCandidates(1);
    for (auto _ : state) {
        model->stampStatus(ids, 1);
        benchmark::DoNotOptimize(model->billList.constData());
    }
}
BENCHMARK(BM_StampBills)->Unit(benchmark::kMillisecond);

void BM_StampRows(benchmark::State &state) {
    auto model = loadedModel();
    QList<MosraRowPtr> rows;
    rows.reserve(kBills);
    for (const BillListData &bill : model->billList)
        rows << MosraRow::create({{QStringLiteral("id"), *bill.id}, {QStringLiteral("type_id"), *bill.typeId},
                                  {QStringLiteral("code"), *bill.code}, {QStringLiteral("status"), *bill.status}});
    const QList<int> ids = model->batchCandidates(1);
    int status = 1;
    for (auto _ : state) {
        BillListForm::stampRows(rows, ids, status);
        status = 1 - status;
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_StampRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
