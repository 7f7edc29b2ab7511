// "库存查询" on the large firm (100,009 goods, generated once outside the
// timing): the first page of 40 from the request to its rows painted; a page
// appended by scrolling at 10,000 rows; those rows sorted by 金额; the grid
// brought up to date (its summary row) after an append. Each beside a
// QTableView over a QStandardItemModel of the same rows: painted, appended to,
// sorted by a QSortFilterProxyModel, its column summed.
#include "bench_main.h"
#include "forms/form_routes_list.h"
#include "forms/report/stock/stock_query_form.h"
#include "bench_large_firm.h"
#include "home/home_fixture.h"
#include "model/stock_model.h"
#include "util/app_config.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

// Pumps the event loop until the form has settled with enough rows. The limit is 4000 passes, not
// a time: a pass with nothing pending returns at once, and 5 ms is the most it spends taking up
// events.
bool waitRows(StockQueryForm *form, qsizetype atLeast) {
    for (int i = 0; i < 4000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        FormGridController *c = form->controller();
        // The row count alone is not enough, as it can already be met while another load is
        // running.
        if (c->isInited() && !c->isLoading() && c->rows().size() >= atLeast)
            return true;
    }
    return false;
}

// Returns before the rows have arrived, so callers go on to waitRows. The form has no parent:
// whoever opens it must delete it or keep it.
StockQueryForm *openForm() {
    auto *form = new StockQueryForm;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(1440, 900);
    form->show();
    return form;
}

// One form holding 10,000 rows, loaded page by page as scrolling does.
StockQueryForm *tenThousand() {
    // Built on the first call and kept for the whole run. The append, sort and summary benchmarks
    // share it, so rows added by one are still there for the next.
    static StockQueryForm *form = [] {
        StockQueryForm *f = openForm();
        waitRows(f, StockQueryForm::kPageSize);
        // The last-page test ends the loop when the firm has fewer than 10,000 goods.
        while (f->controller()->rows().size() < 10000 && !f->controller()->isLastPage()) {
            QCoro::waitFor(f->controller()->buildGridData(false));
            settle();
        }
        // Changes left from loading are flushed here so that the first timed pass does not pay for
        // them.
        f->grid()->grid()->flushChanges();
        return f;
    }();
    return form;
}

// Blocks until the reply is in. Pages count from 1, and tenThousandRows takes an empty list as the
// end of the goods.
QList<StockListData> pageOfRows(int page) {
    return QCoro::waitFor(StockModel::loadStockList(0, page, StockQueryForm::kPageSize, QString(), true,
                                                    QStringLiteral("id"), 0));
}

void putRow(QStandardItemModel &model, int at, const StockListData &r) {
    const Json j = r.toJson();
    const char *keys[] = {"code", "name", "barcode", "unit_name", "stock_qty", "stock_price", "stock_total"};
    for (int c = 0; c < 7; ++c) {
        // A missing key becomes a null value and so an empty cell. The conditional yields a
        // temporary, which the const reference keeps alive for the loop body.
        const Json &v = j.contains(keys[c]) ? j.at(keys[c]) : Json();
        auto *item = new QStandardItem;
        // Numbers stay doubles so that the proxy sorts them by value: as text, "10" would come
        // before "9".
        if (v.is_number())
            item->setData(v.get<double>(), Qt::DisplayRole);
        else
            item->setText(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
        // The model takes ownership of the item.
        model.setItem(at, c, item);
    }
}

// The peer's 10,000 rows: the same goods read through the same call.
QList<StockListData> &tenThousandRows() {
    static QList<StockListData> rows = [] {
        QList<StockListData> out;
        // Whole pages are added, so the list may end slightly above 10,000; at 40 a page, 250 full
        // pages give it exactly.
        for (int page = 1; out.size() < 10000; ++page) {
            const QList<StockListData> got = pageOfRows(page);
            // Without this stop, a firm with fewer goods would keep the loop asking for ever.
            if (got.isEmpty())
                break;
            out += got;
        }
        return out;
    }();
    return rows;
}

void BM_FirstPagePainted(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        StockQueryForm *form = openForm();
        if (!waitRows(form, StockQueryForm::kPageSize))
            state.SkipWithError("no first page");
        settle();
        form->render(&canvas);
        // Reading the counter and tearing the form down stay out of the measured time.
        state.PauseTiming();
        state.counters["rows"] = double(form->controller()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPagePainted)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the same page asked through the same call and painted by a QTableView.
void BM_PeerFirstPagePainted(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QTableView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        auto *model = new QStandardItemModel(0, 7, &view);
        const QList<StockListData> rows = pageOfRows(1);
        // The rows are made in one step, so setItem does not have to grow the model one row at a
        // time.
        model->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            putRow(*model, i, rows[i]);
        // Attached only once filled, so the view does not react to each item put in.
        view.setModel(model);
        view.resize(1440, 900);
        view.show();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_PeerFirstPagePainted)->Unit(benchmark::kMillisecond)->MinTime(1);

// The next page asked and shown at 10,000 rows (the form grows by a page each time).
void BM_AppendPageAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    // Fetched before the loop, so the loading of the 10,000 rows is not timed.
    StockQueryForm *form = tenThousand();
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QCoro::waitFor(form->controller()->buildGridData(false));
        form->grid()->grid()->flushChanges();
        form->render(&canvas);
    }
    state.counters["rows"] = double(form->controller()->rows().size());
}
// The count is fixed because each pass makes the form larger: 20 pages of 40 take 10,000 rows to
// 10,800, while a free count could drift much further.
BENCHMARK(BM_AppendPageAt10000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeerAppendPageAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const QList<StockListData> &rows = tenThousandRows();
    QTableView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    auto *model = new QStandardItemModel(int(rows.size()), 7, &view);
    for (int i = 0; i < rows.size(); ++i)
        putRow(*model, i, rows[i]);
    view.setModel(model);
    view.resize(1440, 900);
    view.show();
    settle();
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    // The number of the last page already held: 10,000 / 40 = 250, so the first pass asks for page
    // 251.
    int page = int(rows.size() / StockQueryForm::kPageSize);
    for (auto _ : state) {
        const QList<StockListData> more = pageOfRows(++page);
        const int from = model->rowCount();
        model->setRowCount(from + int(more.size()));
        for (int i = 0; i < more.size(); ++i)
            putRow(*model, from + i, more[i]);
        // Brings the new rows into the viewport, so the render paints them and not the old top
        // rows.
        view.scrollToBottom();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_PeerAppendPageAt10000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SortByTotalAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    StockQueryForm *form = tenThousand();
    MosraGridStateManager *sm = form->controller()->stateManager();
    MosraColumnPtr total;
    for (const MosraColumnPtr &c : form->controller()->columns())
        if (c->field == QStringLiteral("stock_total"))
            total = c;
    if (!total)
        return state.SkipWithError("no 金额 column");
    for (auto _ : state) {
        state.PauseTiming();
        // Undoes the previous pass's sort outside the timing, so that no pass starts from rows
        // already in order.
        sm->sortBySortIdx();
        state.ResumeTiming();
        sm->sortDescending(total);
    }
    // The form is shared, so it is handed on without the descending sort.
    sm->sortBySortIdx();
    state.counters["rows"] = double(sm->refRows().length());
}
BENCHMARK(BM_SortByTotalAt10000)->Unit(benchmark::kMillisecond);

void BM_PeerSortByTotalAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const QList<StockListData> &rows = tenThousandRows();
    QStandardItemModel model(int(rows.size()), 7);
    for (int i = 0; i < rows.size(); ++i)
        putRow(model, i, rows[i]);
    // Declared after the model, so it is destroyed before its source.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        // Column -1 puts the proxy back in the source model's order.
        proxy.sort(-1);
        state.ResumeTiming();
        // Column 6 is stock_total, the last key in putRow.
        proxy.sort(6, Qt::DescendingOrder);
    }
    state.counters["rows"] = double(proxy.rowCount());
}
BENCHMARK(BM_PeerSortByTotalAt10000)->Unit(benchmark::kMillisecond);

// A page of rows put in at 10,000 (outside the timing), then the grid
// brought up to date: its totals and the footer that shows them.
void BM_SummaryAfterAppendAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    StockQueryForm *form = tenThousand();
    QList<FormRecord> page;
    // Converted once before the loop; every pass appends this same page again, so the goods
    // repeat.
    for (const StockListData &r : pageOfRows(1))
        page.append(r.toJson());
    MosraColumnPtr total;
    for (const MosraColumnPtr &c : form->controller()->columns())
        if (c->field == QStringLiteral("stock_total"))
            total = c;
    MosraGrid *view = form->grid()->grid();
    double shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form->controller()->appendRows(page);
        state.ResumeTiming();
        view->flushChanges();
        // Reads the total the footer shows; without the column it is 0 and the flush is still
        // timed.
        shown = total ? view->footerTotal(*total) : 0;
    }
    benchmark::DoNotOptimize(shown);
    state.counters["rows"] = double(form->controller()->rows().size());
}
BENCHMARK(BM_SummaryAfterAppendAt10000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeerSummaryAfterAppendAt10000(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const QList<StockListData> &rows = tenThousandRows();
    QStandardItemModel model(int(rows.size()), 7);
    for (int i = 0; i < rows.size(); ++i)
        putRow(model, i, rows[i]);
    const QList<StockListData> more = pageOfRows(1);
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int from = model.rowCount();
        model.setRowCount(from + int(more.size()));
        for (int i = 0; i < more.size(); ++i)
            putRow(model, from + i, more[i]);
        state.ResumeTiming();
        // Reset because each pass adds up the whole column afresh: 10,040 rows on the first pass
        // and 10,800 on the twentieth, if it began at 10,000. An empty cell counts as 0.
        sum = 0;
        for (int i = 0; i < model.rowCount(); ++i)
            sum += model.data(model.index(i, 6)).toDouble();
    }
    benchmark::DoNotOptimize(sum);
}
// Fixed at the same 20 passes as the grid's benchmark, so both grow by the same number of pages.
BENCHMARK(BM_PeerSummaryAfterAppendAt10000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
