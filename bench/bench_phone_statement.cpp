// The phone statement of the large firm's busiest customer 零售客户 (some
// 45,000 bills a year), the firm made once outside the timing:
//   - the sandbox's page 1 grouped by month and sorted by debt;
//   - a canned page 1 from its reply to the page painted;
//   - a page of 20 bills with goods lines appended at 2,000 loaded bills;
//   - the year loaded page after page and written to workbook bytes, and the
//     writing alone beside bare libxlsxwriter writing the same cells.
#include "bench_main.h"
#include "bench_bare_xlsx.h"
#include "bench_large_firm.h"
#include "model/statement_class.h"
#include "pages/report/statement/statement_detail_page.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <numeric>

namespace {

using Json = nlohmann::ordered_json;
constexpr int kRetail = 1;
const QString kDetail = QStringLiteral("report/statement/detail");

// What the event loop would have done between two frames: the rows dropped are deleted.
void idle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<StatementClass> retail(int option) {
    auto s = std::make_unique<StatementClass>(kRetail, QStringLiteral("零售客户"));
    s->payLabel = QStringLiteral("收款");
    s->dueLabel = QStringLiteral("应收");
    s->startTime = firm().yearStart();
    s->endDate = firm().yearEnd();
    s->setSortType(option);
    return s;
}

Json fetchPage(const StatementClass &s) {
    FetchArgs args{.url = kDetail, .getParam = s.queryParams(), .limitTimeOut = false};
    const auto r = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    return r.data ? *r.data : Json();
}

// The sandbox's page 1 of 20 (over HTTP, read by the client) under an option.
void BM_SandboxPage1(benchmark::State &state, int option) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const auto s = retail(option);
    size_t bills = 0;
    for (auto _ : state)
        bills = fetchPage(*s)["data"]["bill_list"].size();
    state.counters["bills"] = double(bills);
}
BENCHMARK_CAPTURE(BM_SandboxPage1, byMonth, 5)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_SandboxPage1, byDebt, 2)->Unit(benchmark::kMillisecond)->MinTime(1);

StatementListData retailPartner() {
    StatementListData d;
    d.id = kRetail;
    d.name = QStringLiteral("零售客户");
    d.type = 1;
    return d;
}

// A page shown at 390 × 844 with its first page in.
std::unique_ptr<StatementDetailPage> shownPage() {
    auto page = std::make_unique<StatementDetailPage>(retailPartner());
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(390, 844);
    page->statement()->startTime = firm().yearStart();
    page->statement()->endDate = firm().yearEnd();
    page->show();
    for (int i = 0; i < 4000 && (page->statement()->loading() || page->statement()->billList.isEmpty()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
    return page;
}

// A canned page 1 grouped by month: from the reply to the page painted.
void BM_ReplyToPainted(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Json reply = fetchPage(*retail(5));
    auto page = shownPage();
    page->statement()->setSortType(5);
    QImage canvas(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        idle();
        firm().server->answerNext(QStringLiteral("GET"), kDetail, SandboxReply::json(reply));
        state.ResumeTiming();
        StatementLoadArgs again{.refresh = true};
        QCoro::waitFor(page->statement()->loadBillList(std::move(again)));
        settle();
        page->render(&canvas);
    }
    state.counters["bills"] = double(page->statement()->billList.size());
}
BENCHMARK(BM_ReplyToPainted)->Unit(benchmark::kMillisecond)->MinTime(1);

// 20 bills with goods lines appended to 2,000 shown and laid out; painted too.
void BM_AppendGoodsPage(benchmark::State &state, bool painted) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    auto withGoods = retail(0);
    withGoods->hasGoods = true;
    QList<StatementDetailDataBillList> page20;
    // A canned reply an earlier benchmark left unasked for answers the first ask.
    for (int i = 0; i < 3 && (page20.isEmpty() || page20.first().detail.isEmpty()); ++i)
        page20 = StatementDetailData::fromJson(fetchPage(*withGoods)["data"])
                     .billList.value_or(QList<StatementDetailDataBillList>());
    if (page20.isEmpty() || page20.first().detail.isEmpty())
        return state.SkipWithError("no bills with goods lines");
    auto page = shownPage();
    StatementClass *s = page->statement();
    s->hasGoods = true;
    QImage canvas(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        s->billList.clear();
        ++s->resets;
        while (s->billList.size() < 2000)
            s->billList << page20;
        Q_EMIT s->changed();
        settle();
        page->render(&canvas);
        idle();
        state.ResumeTiming();
        s->billList << page20;
        Q_EMIT s->changed();
        settle();
        if (painted)
            page->render(&canvas);
    }
    state.counters["goodsLines"] = double(std::accumulate(page20.begin(), page20.end(), 0, [](int n, const auto &b) {
        return n + int(b.detail.size());
    }));
}
BENCHMARK_CAPTURE(BM_AppendGoodsPage, laidOut, false)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_AppendGoodsPage, painted, true)->Unit(benchmark::kMillisecond)->MinTime(1);

// The export's loading: pages of 9,999 until one comes back short.
StatementClass &wholeYear() {
    static StatementClass *loaded = [] {
        StatementClass *s = retail(0).release();
        s->paging.pageSize = StatementClass::kExportPageSize;
        StatementLoadArgs first{.refresh = true};
        QCoro::waitFor(s->loadBillList(std::move(first)));
        while (!s->noMore() && QCoro::waitFor(s->loadBillList()))
            ;
        return s;
    }();
    return *loaded;
}

// The year as the export makes it: loaded page after page, its rows and the workbook's bytes.
void BM_ExportYear(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    size_t bills = 0;
    for (auto _ : state) {
        auto s = retail(0);
        s->paging.pageSize = StatementClass::kExportPageSize;
        StatementLoadArgs first{.refresh = true};
        QCoro::waitFor(s->loadBillList(std::move(first)));
        while (!s->noMore() && QCoro::waitFor(s->loadBillList()))
            ;
        benchmark::DoNotOptimize(ExcelModel::workbookBytes(s->workbookRows()).size());
        bills = size_t(s->billList.size());
    }
    state.counters["bills"] = double(bills);
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond)->MinTime(2);

// The writing alone: the rows built once.
void BM_WriteWorkbook(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const ExcelModel::Rows rows = wholeYear().workbookRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExcelModel::workbookBytes(rows).size());
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2);

// Peer: bare libxlsxwriter writing the same cells.
void BM_BareXlsxWriter(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const ExcelModel::Rows rows = wholeYear().workbookRows();
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareXlsxBytes(rows, dir));
}
BENCHMARK(BM_BareXlsxWriter)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
