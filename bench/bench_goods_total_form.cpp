// "货品销售统计" on the large firm (about 200,000 bills a year, generated once
// outside the timing): the list opened to its first page of 50 painted (no
// period, as the menu opens it: the whole year), and a month chosen in the
// filter to its first page painted; each beside the sandbox's own answer to
// the very request the form sent, and a QTableView over a QStandardItemModel
// of the same rows, in the same run.
#include "bench_main.h"
#include "forms/form_routes_list.h"
#include "forms/report/goods/goods_total_list_form.h"
#include "bench_large_firm.h"
#include "home/home_fixture.h"
#include "util/app_config.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
const QString kPath = QStringLiteral("report/goods_sale/list");
const QString kSales = QStringLiteral("销售");

bool waitRows(GoodsTotalListForm *form) {
    for (int i = 0; i < 4000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        FormGridController *c = form->gridController();
        if (c->isInited() && !c->isLoading() && !c->rows().isEmpty())
            return true;
    }
    return false;
}

GoodsTotalListForm *openForm() {
    auto *form = new GoodsTotalListForm(kSales);
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(1440, 900);
    form->show();
    return form;
}

// The filter confirmed with the last 30 days: the list reloads from page 1.
void chooseMonth(GoodsTotalListForm *form) {
    form->model().drawerData.startTime = QDateTime(firm().today.addDays(-30), QTime(0, 0));
    form->model().drawerData.endTime = QDateTime(firm().today, QTime(23, 59, 59));
    form->reload();
}

std::optional<SandboxRequest> lastSent() {
    const QList<SandboxRequest> &all = firm().server->requests();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->path == kPath)
            return *it;
    return std::nullopt;
}

// The request the list sends on opening (month: after the month is chosen).
std::optional<SandboxRequest> sentRequest(bool month) {
    GoodsTotalListForm *form = openForm();
    waitRows(form);
    if (month) {
        chooseMonth(form);
        waitRows(form);
    }
    delete form;
    settle();
    return lastSent();
}

// The sandbox answering the list's own request.
void BM_SandboxAnswer(benchmark::State &state, bool month) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const std::optional<SandboxRequest> request = sentRequest(month);
    if (!request || request->hasQuery(QStringLiteral("start_time")) != month)
        return state.SkipWithError("the list sent no such request");
    dispatchEach(state, *request);
}
BENCHMARK_CAPTURE(BM_SandboxAnswer, year, false)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_SandboxAnswer, month, true)->Unit(benchmark::kMillisecond)->MinTime(1);

// From the list made to its first page painted.
void BM_FirstPageShown(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        GoodsTotalListForm *form = openForm();
        if (!waitRows(form)) {
            state.SkipWithError("no first page"); // the timing may not be paused after this
            delete form;
            break;
        }
        settle();
        form->render(&canvas);
        state.PauseTiming();
        state.counters["rows"] = double(form->gridController()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->MinTime(1);

// From a month confirmed in the filter to its first page painted.
void BM_MonthChosenShown(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        GoodsTotalListForm *form = openForm();
        waitRows(form);
        state.ResumeTiming();
        chooseMonth(form);
        if (!waitRows(form)) {
            state.SkipWithError("no first page"); // the timing may not be paused after this
            delete form;
            break;
        }
        settle();
        form->render(&canvas);
        state.PauseTiming();
        if (!lastSent() || !lastSent()->hasQuery(QStringLiteral("start_time"))) {
            state.SkipWithError("the month was not asked");
            delete form;
            break;
        }
        state.counters["rows"] = double(form->gridController()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthChosenShown)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the same first page asked through the same call and painted by a QTableView.
void BM_PeerTableViewOfThePage(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const char *keys[] = {"code", "name", "count", "qty", "unit_name", "price", "total", "profit"};
    constexpr int kColumns = int(std::size(keys));
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    GoodsTotalModel model;
    for (auto _ : state) {
        QTableView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        auto *items = new QStandardItemModel(0, kColumns, &view);
        const std::optional<GoodsSaleListData> data = QCoro::waitFor(model.getGoodsSaleList(1, 50, QString()));
        const int n = data ? int(data->ls.size()) : 0;
        items->setRowCount(n);
        for (int i = 0; i < n; ++i) {
            const Json r = data->ls[i].toJson();
            for (int c = 0; c < kColumns; ++c) {
                const auto v = r.find(keys[c]);
                auto *item = new QStandardItem;
                if (v != r.end() && v->is_number())
                    item->setData(v->get<double>(), Qt::DisplayRole);
                else if (v != r.end() && v->is_string())
                    item->setText(QString::fromStdString(v->get<std::string>()));
                items->setItem(i, c, item);
            }
        }
        view.setModel(items);
        view.resize(1440, 900);
        view.show();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_PeerTableViewOfThePage)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
