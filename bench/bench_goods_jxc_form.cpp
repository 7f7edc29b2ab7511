// "进销存综合统计" on the large firm (about 200,000 bills, generated once
// outside the timing): the form opened to its first page of 50 painted (the
// last 30 days, as the menu opens it), and its client part alone (the year's
// first page as a canned reply, to its rows painted); beside the sandbox's own
// answer to the very request the form sent (30 days and a year) and a
// QTableView over a QStandardItemModel of the same rows, in the same run.
#include "bench_main.h"
#include "forms/form_routes_list.h"
#include "forms/report/goods/goods_jxc_list_form.h"
#include "bench_large_firm.h"
#include "home/home_fixture.h"
#include "model/stock_model.h"
#include "sandbox_sign.h"
#include "util/app_config.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
const QString kPath = QStringLiteral("report/goods_jxc/list");

bool waitRows(GoodsJxcListForm *form) {
    for (int i = 0; i < 4000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        FormGridController *c = form->controller();
        if (c->isInited() && !c->isLoading() && !c->rows().isEmpty())
            return true;
    }
    return false;
}

GoodsJxcListForm *openForm() {
    auto *form = new GoodsJxcListForm;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(1440, 900);
    form->show();
    return form;
}

// The last request of the summary the sandbox received.
std::optional<SandboxRequest> lastSent() {
    const QList<SandboxRequest> &all = firm().server->requests();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->path == kPath)
            return *it;
    return std::nullopt;
}

// The request the form sends on opening, over `days` days back instead of its 30.
std::optional<SandboxRequest> openingRequest(int days) {
    GoodsJxcListForm *form = openForm();
    waitRows(form);
    delete form;
    settle();
    std::optional<SandboxRequest> r = lastSent();
    if (!r)
        return r;
    for (auto &[key, value] : r->query)
        if (key == QStringLiteral("start_time"))
            value = firm().today.addDays(-days).toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000");
    for (auto &[key, value] : r->query)
        if (key == QStringLiteral("sign"))
            value = sandboxSignature(*r, firm().server->options().signSalt);
    return r;
}

// The sandbox answering the form's own request, signed again for its period.
void BM_SandboxAnswer(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const std::optional<SandboxRequest> request = openingRequest(int(state.range(0)));
    if (!request)
        return state.SkipWithError("the form sent nothing");
    dispatchEach(state, *request);
}
BENCHMARK(BM_SandboxAnswer)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->MinTime(1);

// From the form made to its first page painted, the request answered by the sandbox.
void BM_FirstPageShown(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        GoodsJxcListForm *form = openForm();
        if (!waitRows(form)) {
            state.SkipWithError("no first page"); // the timing may not be paused after this
            delete form;
            break;
        }
        settle();
        form->render(&canvas);
        state.PauseTiming();
        state.counters["rows"] = double(form->controller()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->MinTime(1);

Json yearReply() {
    const std::optional<SandboxRequest> request = openingRequest(365);
    if (!request)
        return Json();
    const SandboxReply reply = firm().server->dispatch(*request);
    return Json::parse(reply.body.toStdString(), nullptr, false);
}

// The same with the year's first page answered at once: what the client adds to the answer.
void BM_FirstPageShownClient(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Json reply = yearReply();
    if (!reply.is_object())
        return state.SkipWithError("no reply");
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        firm().server->answerNext(QStringLiteral("GET"), kPath, SandboxReply::json(reply));
        state.ResumeTiming();
        GoodsJxcListForm *form = openForm();
        if (!waitRows(form)) {
            state.SkipWithError("no first page"); // the timing may not be paused after this
            delete form;
            break;
        }
        settle();
        form->render(&canvas);
        state.PauseTiming();
        state.counters["rows"] = double(form->controller()->rows().size());
        delete form;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPageShownClient)->Unit(benchmark::kMillisecond)->MinTime(1);

// Peer: the same first page asked through the same call and painted by a QTableView.
void BM_PeerTableViewOfThePage(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const char *keys[] = {"goods_code", "goods_name", "unit_name", "up_qty", "up_total", "pur_qty", "pur_total",
                          "sale_qty", "sale_total", "trans_qty", "trans_total", "adj_qty", "adj_total",
                          "final_qty", "final_total"};
    constexpr int kColumns = int(std::size(keys));
    QImage canvas(1440, 900, QImage::Format_ARGB32_Premultiplied);
    const QDateTime begin(firm().today.addDays(-30), QTime(0, 0)), end(firm().today, QTime(23, 59, 59));
    for (auto _ : state) {
        QTableView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        auto *model = new QStandardItemModel(0, kColumns, &view);
        const QList<GoodsJxcListData> rows = QCoro::waitFor(
            StockModel::getGoodsJxcList(begin, end, std::nullopt, 1, GoodsJxcListForm::kPageSize, QString()));
        model->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const Json r = GoodsJxcListForm::rowOf(rows[i]);
            for (int c = 0; c < kColumns; ++c) {
                const auto v = r.find(keys[c]);
                auto *item = new QStandardItem;
                if (v != r.end() && v->is_number())
                    item->setData(v->get<double>(), Qt::DisplayRole);
                else if (v != r.end() && v->is_string())
                    item->setText(QString::fromStdString(v->get<std::string>()));
                model->setItem(i, c, item);
            }
        }
        view.setModel(model);
        view.resize(1440, 900);
        view.show();
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_PeerTableViewOfThePage)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
