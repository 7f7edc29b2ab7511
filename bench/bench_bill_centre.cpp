// The bill centre over 20,000 and 200,000 loaded bills: select-all (every
// loaded bill's tick, and what a list reads after it), the candidates of
// "批量下单", and stamping the new status into the loaded bills and into the
// grid's rows. Each at both sizes in one run, so
// compare.py prints how the time grows with ten times the bills.
#include "bench_main.h"
#include "forms/bill/bill_list_form.h"
#include "model/bill_list_model.h"
#include "util/firm.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<BillListModel> loadedModel(int bills) {
    auto model = std::make_unique<BillListModel>();
    QList<BillListData> rows;
    rows.reserve(bills);
    for (int i = 0; i < bills; ++i) {
        BillListData bill;
        bill.id = 100000 + i;
        bill.typeId = QList<int>{4, 5, 6, 1, 2}.at(i % 5);
        bill.status = i % 3; // drafts, ordered and shipped bills in turn
        bill.settle = 0;
        bill.source = 1;
        bill.code = QStringLiteral("XS%1").arg(i);
        // what a row of the reply holds besides: its texts and figures
        bill.tpName = QStringLiteral("客户%1").arg(i % 500);
        bill.makerName = QStringLiteral("管理员");
        bill.createTime = QStringLiteral("2026-12-%1 10:20:30").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        bill.date = bill.createTime->left(10);
        bill.whseName = QStringLiteral("总仓");
        bill.qty = 1 + i % 9;
        bill.total = bill.finalTotal = 100.5 + i % 1000;
        bill.isSelected = i % 2 == 0;
        rows.append(std::move(bill));
    }
    model->appendBills(rows);
    return model;
}

enum class AfterSelect { nothing, rowsShown, everyRow };

// Ticks every loaded bill, then none, in turn, and reads what a list then reads.
void selectAllInTurn(benchmark::State &state, AfterSelect after) {
    auto model = loadedModel(int(state.range(0)));
    constexpr qsizetype kScreen = 30; // the rows a list shows at once
    const qsizetype shownFrom = model->loadedCount() / 2;
    bool on = false;
    for (auto _ : state) {
        // Without a count to fetch: the ticks of every loaded bill.
        auto t = model->setSelect({.select = on});
        on = !on;
        switch (after) {
        case AfterSelect::nothing:
            benchmark::DoNotOptimize(model->briefs().data());
            break;
        case AfterSelect::rowsShown: {
            // every row's tick as a list's check reads it, and the rows on the screen brought in step
            int ticked = 0;
            for (qsizetype i = 0; i < model->loadedCount(); ++i)
                ticked += model->isTicked(i);
            benchmark::DoNotOptimize(ticked);
            for (qsizetype i = shownFrom; i < shownFrom + kScreen; ++i)
                benchmark::DoNotOptimize(model->bill(i).isSelected);
            break;
        }
        case AfterSelect::everyRow:
            benchmark::DoNotOptimize(model->bills().constData());
            break;
        }
    }
}

void BM_SelectAll(benchmark::State &state) { selectAllInTurn(state, AfterSelect::nothing); }
BENCHMARK(BM_SelectAll)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// What a list that shows the rows waits for after a select-all: it reads each
// row's tick through the model and brings in step the rows it builds or paints.
void BM_SelectAllThenRows(benchmark::State &state) { selectAllInTurn(state, AfterSelect::rowsShown); }
BENCHMARK(BM_SelectAllThenRows)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A reader of every whole row (a walk over the 800-byte rows) after it.
void BM_SelectAllThenEveryRow(benchmark::State &state) { selectAllInTurn(state, AfterSelect::everyRow); }
BENCHMARK(BM_SelectAllThenEveryRow)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_OrderCandidates(benchmark::State &state) {
    auto model = loadedModel(int(state.range(0)));
    for (auto _ : state) {
        const QList<int> ids = model->batchCandidates(1);
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_OrderCandidates)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_StampBills(benchmark::State &state) {
    auto model = loadedModel(int(state.range(0)));
    const QList<int> ids = model->batchCandidates(1);
    for (auto _ : state) {
        model->stampStatus(ids, 1);
        benchmark::DoNotOptimize(model->briefs().data());
    }
}
BENCHMARK(BM_StampBills)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The grid's rows of the loaded bills, made in their order as the grid makes them.
QList<MosraRowPtr> gridRows(const BillListModel &model) {
    QList<MosraRowPtr> rows;
    rows.reserve(model.loadedCount());
    // rows of one column list share their field names, as the grid's rows do
    const MosraRowFieldsPtr fields = MosraRowFields::of({QStringLiteral("id"), QStringLiteral("type_id"),
                                                         QStringLiteral("code"), QStringLiteral("tp_name"),
                                                         QStringLiteral("final_total"), QStringLiteral("status")});
    for (const BillListData &bill : model.bills())
        rows << MosraRow::create(fields, {*bill.id, *bill.typeId, *bill.code, *bill.tpName, *bill.finalTotal,
                                          *bill.status});
    return rows;
}

// A batch's stamp into the grid as the form makes it: the loaded bills, then
// their grid rows, then the grid painting the rows it shows.
void BM_StampRows(benchmark::State &state) {
    auto model = loadedModel(int(state.range(0)));
    const QList<MosraRowPtr> rows = gridRows(*model);
    const QList<int> ids = model->batchCandidates(1);
    constexpr qsizetype kScreen = 30;
    const qsizetype shownFrom = rows.size() / 2;
    int status = 1;
    for (auto _ : state) {
        const std::vector<StampedBill> stamped = model->stampStatus(ids, status);
        BillListForm::stampLoadedRows(rows, model->loadedCount(), stamped, ids, status);
        int shown = 0;
        for (qsizetype i = shownFrom; i < shownFrom + kScreen; ++i)
            shown += rows[i]->cell(QStringLiteral("status"))->value().toInt();
        benchmark::DoNotOptimize(shown);
        status = 1 - status;
    }
}
BENCHMARK(BM_StampRows)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same when the grid's rows are not in the loaded bills' order (sorted):
// every row is walked, on several threads for a long list.
void BM_StampSortedRows(benchmark::State &state) {
    auto model = loadedModel(int(state.range(0)));
    QList<MosraRowPtr> rows = gridRows(*model);
    std::reverse(rows.begin(), rows.end());
    const QList<int> ids = model->batchCandidates(1);
    int status = 1;
    for (auto _ : state) {
        const std::vector<StampedBill> stamped = model->stampStatus(ids, status);
        BillListForm::stampLoadedRows(rows, model->loadedCount(), stamped, ids, status);
        benchmark::DoNotOptimize(rows.constData());
        status = 1 - status;
    }
}
// The wall time is what the user waits for; the CPU time counts every thread's.
BENCHMARK(BM_StampSortedRows)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

KELVO_WIDGET_BENCH_MAIN()
