// The report centre on the large firm (about 229,000 bills, generated once
// outside the timing): the sandbox answering a year of sales by date and by
// goods and the overall totals, beside the bill centre's page 1 of the same
// year; and the bill totals form's first paint of that year, whole and its
// client part (reply to painted rows), beside a QTableView over a
// QStandardItemModel of the same rows.
#include "bench_main.h"
#include "forms/form_routes_list.h"
#include "forms/report/bill/bill_total_form.h"
#include "bench_large_firm.h"
#include "home/home_fixture.h"
#include "model/report_model.h"
#include "util/app_config.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

// Sets just one of the two groupings: byGoods true groups by goods, false by date. The form's
// canned reply and the table peer both use the by-date query, so they work on the same rows.
BillTotalArgs saleYear(bool byGoods) {
    BillTotalArgs a{.typeId = 4, .startTime = firm().yearStart(), .endTime = firm().yearEnd()};
    a.grouping.grpDate = !byGoods;
    a.grouping.grpGoods = byGoods;
    return a;
}

// waitFor blocks until the coroutine is done, so each round times the whole trip from the client's
// query to the returned rows.
void BM_SaleYearByDate(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    size_t rows = 0;
    for (auto _ : state)
        rows = size_t(QCoro::waitFor(ReportModel::billTotal(saleYear(false))).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SaleYearByDate)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_SaleYearByGoods(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    size_t rows = 0;
    for (auto _ : state)
        rows = size_t(QCoro::waitFor(ReportModel::billTotal(saleYear(true))).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SaleYearByGoods)->Unit(benchmark::kMillisecond)->MinTime(1);

// The overall benchmark and its sandbox peer both start from these arguments, so the request
// replayed by the peer matches the one measured here.
OverallTotalArgs overallYear() {
    OverallTotalArgs a{.startTime = firm().yearStart(), .endTime = firm().yearEnd(), .showCash = true,
                       .showPur = true, .showSale = true};
    a.grouping.grpDate = true;
    return a;
}

void BM_OverallYearByDate(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const OverallTotalArgs a = overallYear();
    size_t rows = 0;
    for (auto _ : state)
        rows = size_t(QCoro::waitFor(ReportModel::overallTotal(a)).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OverallYearByDate)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the sandbox answering the request the client sent for it.
void BM_OverallYearSandboxAlone(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    (void)QCoro::waitFor(ReportModel::overallTotal(overallYear()));
    // The untimed call above makes the client send its own request, which the server keeps in this
    // list. Searching from the end finds the newest one for this path, whatever earlier benchmarks
    // have sent.
    const QList<SandboxRequest> &sent = firm().server->requests();
    const auto it = std::find_if(sent.crbegin(), sent.crend(),
                                 [](const SandboxRequest &r) { return r.path == QLatin1String("report/center/overall"); });
    if (it == sent.crend())
        return state.SkipWithError("the client sent no such request");
    const SandboxRequest request = *it; // each answer adds to the list it lies in
    dispatchEach(state, request);
}
BENCHMARK(BM_OverallYearSandboxAlone)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the bill centre's first page of the same year.
void BM_BillListPageOfTheYear(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    for (auto _ : state) {
        // Built anew in each round because the arguments are moved into fetch.
        FetchArgs args{.url = QStringLiteral("bill/list"),
                       .getParam = QueryParams{{QStringLiteral("page"), 1},
                                               {QStringLiteral("page_size"), 50},
                                               {QStringLiteral("min_date"), firm().yearStart().toString("yyyy-MM-dd")},
                                               {QStringLiteral("max_date"), firm().today.toString("yyyy-MM-dd")}}};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        benchmark::DoNotOptimize(reply.answered);
    }
}
BENCHMARK(BM_BillListPageOfTheYear)->Unit(benchmark::kMillisecond)->MinTime(1);

// Pumps the event loop until the grid is set up, idle and holding rows. It gives up with false
// after 2000 turns of up to about 5 ms each, so roughly 10 s unless a single handler runs long. A
// load that ends with no rows also runs to that limit.
bool waitLoaded(BillTotalForm *form) {
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        FormGridController *c = form->gridController();
        if (c->isInited() && !c->isLoading() && !c->rows().isEmpty())
            return true;
    }
    return false;
}

// The period set to a year of sales, to its 50 rows painted.
void BM_FormFirstPaintOfTheYear(benchmark::State &state, bool cannedReply) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1600, 900, QImage::Format_ARGB32_Premultiplied);
    Json reply;
    // The real reply is fetched once, outside the timing, with the by-date query of the year, so
    // the client variant paints the same rows as the whole one.
    if (cannedReply) {
        FetchArgs args{.url = QStringLiteral("report/center/bill"), .getParam = ReportModel::billTotalQuery(saleYear(false))};
        const auto r = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        if (!r.data)
            return state.SkipWithError("no reply");
        reply = *r.data;
    }
    for (auto _ : state) {
        // Building the form and its opening load are not timed; the clock runs from the period
        // change to the rendered image.
        state.PauseTiming();
        auto *form = new BillTotalForm(4);
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->resize(1600, 900);
        form->show();
        waitLoaded(form);
        // Queued only after the opening load has been waited for, as that load could otherwise
        // take the reply meant for the period change. Each round makes a new request, so each
        // queues the reply again.
        if (cannedReply)
            firm().server->answerNext(QStringLiteral("GET"), QStringLiteral("report/center/bill"),
                                          SandboxReply::json(reply));
        state.ResumeTiming();
        form->onPeriod(firm().yearStart(), firm().yearEnd());
        waitLoaded(form);
        settle();
        form->render(&canvas);
        // The row count is read while the form still exists, and the teardown stays out of the
        // timing as well.
        state.PauseTiming();
        state.counters["rows"] = double(form->gridController()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_FormFirstPaintOfTheYear, whole, false)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_FormFirstPaintOfTheYear, client, true)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the same rows in a QTableView over a QStandardItemModel, painted.
void BM_TableViewOfTheRows(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    // Fetched once before the loop, so the peer times filling the model, layout and painting, but
    // no request.
    const QList<ReportBillTotalData> rows = QCoro::waitFor(ReportModel::billTotal(saleYear(false)));
    QImage canvas(1600, 900, QImage::Format_ARGB32_Premultiplied);
    const char *keys[] = {"date", "qty", "total", "sum_round", "price", "cart_total", "profit"};
    for (auto _ : state) {
        QTableView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        // The view is the model's parent and the model owns its items, so all of them go when the
        // view leaves scope at the end of the round.
        auto *model = new QStandardItemModel(int(rows.size()), 7, &view);
        for (int i = 0; i < rows.size(); ++i) {
            Json r = rows[i].toJson();
            const double qty = r.value("qty", 0.0);
            // The price is worked out here as cart_total / qty: 100 over 4 shows as 25.00. A row
            // with qty 0 gets 0.00 instead of a division by zero.
            r["price"] = qty == 0 ? 0.0 : r.value("cart_total", 0.0) / qty;
            // Column 0 is the date as text; the others are numbers with two decimals, and a key
            // the row lacks becomes 0.00.
            for (int c = 0; c < 7; ++c)
                model->setItem(i, c, new QStandardItem(c == 0 ? QString::fromStdString(r.value("date", std::string()))
                                                              : QString::number(r.value(keys[c], 0.0), 'f', 2)));
        }
        // Attached after the filling, so the view does not have to react to each item as it is
        // set.
        view.setModel(model);
        view.resize(1600, 900);
        view.show();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_TableViewOfTheRows)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
