// The spec dialog of a goods of 2 specs × 10 colours × 10 sizes (200 rows),
// shown on the real form against the in-process sandbox: one → on a row
// (its quantity and its row's text, then what changed painted); and the
// whole visible list painted, as after a scroll.
#include "bill_form/grid_entry_fixture.h"
#include "forms/bill/info/bill_select_head.h"
#include "forms/bill/info/bill_select_spec_form.h"
#include "widgets/dialog/custom_dialog.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace gridentry;

// The line is filled in memory, so its 200 rows don't depend on the sandbox's goods: 2 specs × 10
// colours × 10 sizes.
std::shared_ptr<CartGoods> wideLine(BM &bm) {
    auto line = std::make_shared<CartGoods>(&bm);
    line->id = 2051;
    line->code = QStringLiteral("T2401");
    line->name = QStringLiteral("男士纯棉圆领T恤");
    line->unitName = QStringLiteral("件");
    for (int s = 0; s < 2; ++s) {
        BillGoodsDataSpec spec;
        spec.id = 31 + s;
        spec.name = s == 0 ? QStringLiteral("件") : QStringLiteral("箱");
        spec.price = s == 0 ? 79.0 : 1500.0;
        line->specList.append(spec);
    }
    for (int i = 0; i < 10; ++i) {
        BillGoodsDataColor c;
        c.id = 100 + i;
        c.name = QStringLiteral("颜色%1").arg(i);
        line->colorList.append(c);
        BillGoodsDataSize z;
        z.id = 200 + i;
        z.name = QStringLiteral("码%1").arg(i);
        line->sizeList.append(z);
    }
    // The counts are set by hand beside the lists, so a change to either loop above must be
    // repeated here.
    line->specCount = 2;
    line->colorCount = 10;
    line->sizeCount = 10;
    return line;
}

// The form with the wide line's spec dialog open over it.
struct OpenDialog {
    OpenDialog() {
        form = host.open(4);
        line = wideLine(form->bm);
        dialog = new BillSelectSpecForm(*line, form->bm);
        // The task is kept because it ends only with the dialog; the destructor waits for it.
        shown.emplace(showScaffoldDialog<bool>(dialog, {.width = 1000}));
        // Polls in 10 ms steps for at most about a second, running events meanwhile; the 100 ms
        // after it lets what showing queued finish before any timing.
        for (int i = 0; i < 100 && !dialog->rows()->isVisible(); ++i)
            QTest::qWait(10);
        QTest::qWait(100);
    }
    ~OpenDialog() {
        // Dismissing comes first: it is what lets the task waited for next come to its end.
        if (ModalRoute *top = ModalRoute::top())
            top->dismiss();
        (void)QCoro::waitFor(std::move(*shown));
    }
    // Declared first and so destroyed last, after the line and the task that were made on its
    // form.
    BillFormHost host;
    GoodsBillForm *form = nullptr;
    std::shared_ptr<CartGoods> line;
    BillSelectSpecForm *dialog = nullptr;
    std::optional<QCoro::Task<std::optional<bool>>> shown;
};

void BM_SpecDialogStep(benchmark::State &state) {
    OpenDialog open;
    BillSelectRows *rows = open.dialog->rows();
    rows->setCurrent(100);
    // An error set before the loop makes the loop run no rounds, so a list of another size gives
    // no figure.
    if (rows->rowCount() != 200)
        state.SkipWithError("not 200 rows");
    for (auto _ : state) {
        // sendEvent delivers at once and takes no ownership, so a key event on the stack will do.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &right);
        // what the key marked dirty, painted now
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(rows->rowCount());
}
BENCHMARK(BM_SpecDialogStep)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SpecDialogPaint(benchmark::State &state) {
    OpenDialog open;
    for (auto _ : state)
        open.dialog->rows()->viewport()->repaint();
}
BENCHMARK(BM_SpecDialogPaint)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    // A platform set by the caller is kept, otherwise offscreen; QApplication reads it when
    // constructed, so it must be set before.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Settings go to a temporary home, set before SpUtil is first asked for, so the user's own are
    // left alone.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCoro::waitFor(SpUtil::getInstance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
