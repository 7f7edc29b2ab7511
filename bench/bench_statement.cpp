// Statements of account on the large firm (generated once outside the timing),
// for its busiest customer 零售客户 over a year:
//   - the sandbox's page 1 (40 bills), beside the bill centre's page 1 of the same year;
//   - the statement form from the reply to its first painted grid, beside a
//     QTableView over a QStandardItemModel of the same rows;
//   - every bill of the year to workbook bytes (rows built by the model and
//     written), the same with the year's fetch before it, and its writing alone, beside bare libxlsxwriter writing the
//     same cells; with goods lines too.
#include "bench_main.h"
#include "forms/form_routes_list.h"
#include "clock/clock.h"
#include "forms/report/statement/statement_detail_form.h"
#include "bench_bare_xlsx.h"
#include "bench_large_firm.h"
#include "home/home_fixture.h"
#include "model/statement_model.h"
#include "util/app_config.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <memory>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
constexpr int kRetail = 1;

std::unique_ptr<StatementModel> retail(bool goods) {
    auto m = std::make_unique<StatementModel>(kRetail, QStringLiteral("零售客户"));
    m->payLabel = QStringLiteral("收款");
    m->tradeLabel = QStringLiteral("销售");
    m->hasGoods = goods;
    return m;
}

void BM_StatementPage1(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const auto m = retail(false);
    size_t rows = 0;
    for (auto _ : state)
        rows = size_t(QCoro::waitFor(m->loadPageList(1, 40)).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatementPage1)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the bill centre's first page of the same year.
void BM_BillListPageOfTheYear(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const QDate today = Clock::today();
    for (auto _ : state) {
        FetchArgs args{.url = QStringLiteral("bill/list"),
                       .getParam = QueryParams{{QStringLiteral("page"), 1},
                                               {QStringLiteral("page_size"), 40},
                                               {QStringLiteral("min_date"), today.addDays(-365).toString("yyyy-MM-dd")},
                                               {QStringLiteral("max_date"), today.toString("yyyy-MM-dd")}}};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        benchmark::DoNotOptimize(reply.answered);
    }
}
BENCHMARK(BM_BillListPageOfTheYear)->Unit(benchmark::kMillisecond)->MinTime(1);

bool waitLoaded(StatementDetailForm *form) {
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        FormGridController *c = form->gridController();
        if (c->isInited() && !c->isLoading() && !c->rows().isEmpty())
            return true;
    }
    return false;
}

Json pageReply() {
    const auto m = retail(false);
    FetchArgs args{.url = QStringLiteral("report/statement/detail"), .getParam = m->pageParams(1, 40), .limitTimeOut = false};
    const auto r = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    return r.data ? *r.data : Json();
}

// The reply (canned) to the statement's 40 bills painted.
void BM_StatementFirstPaint(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Json reply = pageReply();
    QImage canvas(1600, 900, QImage::Format_ARGB32_Premultiplied);
    StatementListData partner;
    partner.id = kRetail;
    partner.name = QStringLiteral("零售客户");
    partner.type = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto *form = new StatementDetailForm(partner);
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->resize(1600, 900);
        form->show();
        waitLoaded(form);
        firm().server->answerNext(QStringLiteral("GET"), QStringLiteral("report/statement/detail"), SandboxReply::json(reply));
        state.ResumeTiming();
        form->gridController()->buildGridData(true);
        QCoreApplication::processEvents();
        waitLoaded(form);
        settle();
        form->render(&canvas);
        state.PauseTiming();
        state.counters["rows"] = double(form->gridController()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatementFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the same rows in a QTableView over a QStandardItemModel, painted.
void BM_TableViewOfTheRows(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Json reply = pageReply();
    const Json &bills = reply["data"]["bill_list"];
    QImage canvas(1600, 900, QImage::Format_ARGB32_Premultiplied);
    const char *keys[] = {"type_id", "code", "date", "qty", "final_total", "cash_money", "debt_money"};
    for (auto _ : state) {
        QTableView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        auto *model = new QStandardItemModel(int(bills.size()), 7, &view);
        for (size_t i = 0; i < bills.size(); ++i)
            for (int c = 0; c < 7; ++c) {
                const Json &v = bills[i][keys[c]];
                model->setItem(int(i), c, new QStandardItem(v.is_string() ? QString::fromStdString(v.get<std::string>())
                                                                          : QString::number(v.get<double>(), 'f', 2)));
            }
        view.setModel(model);
        view.resize(1600, 900);
        view.show();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_TableViewOfTheRows)->Unit(benchmark::kMillisecond)->MinTime(1);

StatementModel &wholeYear(bool goods) {
    static StatementModel *loaded[2] = {nullptr, nullptr};
    if (!loaded[goods]) {
        loaded[goods] = retail(goods).release();
        loaded[goods]->pageSize = 9999;
        QCoro::waitFor(loaded[goods]->loadBillList());
    }
    return *loaded[goods];
}

// Every bill of the year: the model's rows and the workbook's bytes.
void BM_ExportWorkbook(benchmark::State &state, bool goods) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    StatementModel &m = wholeYear(goods);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExcelModel::workbookBytes(m.workbookRows()).size());
    state.counters["bills"] = double(m.billList.size());
}
BENCHMARK_CAPTURE(BM_ExportWorkbook, bills, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ExportWorkbook, goods, true)->Unit(benchmark::kMillisecond)->MinTime(2);

// The export as the user waits for it: the year's bills fetched from the
// sandbox over HTTP, then the rows and the workbook's bytes (the rows and the
// bytes alone are the figure above).
void BM_ExportWithFetch(benchmark::State &state, bool goods) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    int bills = 0;
    for (auto _ : state) {
        auto m = retail(goods);
        m->pageSize = 9999;
        if (!QCoro::waitFor(m->loadBillList()))
            return state.SkipWithError("the year's bills did not load");
        benchmark::DoNotOptimize(ExcelModel::workbookBytes(m->workbookRows()).size());
        bills = int(m->billList.size());
    }
    state.counters["bills"] = bills;
}
BENCHMARK_CAPTURE(BM_ExportWithFetch, bills, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ExportWithFetch, goods, true)->Unit(benchmark::kMillisecond)->MinTime(2);

// The writing alone: the rows built once.
void BM_WriteWorkbook(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const ExcelModel::Rows rows = wholeYear(false).workbookRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExcelModel::workbookBytes(rows).size());
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2);

// Peer: bare libxlsxwriter writing the same cells to a file, read back as bytes.
void BM_BareXlsxWriter(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const ExcelModel::Rows rows = wholeYear(false).workbookRows();
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareXlsxBytes(rows, dir));
}
BENCHMARK(BM_BareXlsxWriter)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
