// A goods added to a bill of 500 lines by a tap, timed as the user waits,
// against the in-process sandbox: on the phone bill screen a tap on a found
// goods until its line is on screen; beside it on the desktop goods bill form
// the same goods picked from the search list under the entry row until its
// row is on screen. The goods is the same each time (its record then comes
// from the bill's cache, in both); the line goes again between taps (not timed).
#include "bill_form/grid_entry_fixture.h"
#include "phone_bill/phone_bill_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// `lines` goods of one SKU each, priced and counted.
void fillLines(BM &bm, int lines) {
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 20000 + i;
        line->code = QStringLiteral("T%1").arg(2000 + i);
        line->name = QStringLiteral("纯棉圆领T恤%1号").arg(i);
        line->unitName = QStringLiteral("件");
        line->whseId = 1;
        auto sku = std::make_shared<GoodsSku>(line.get());
        sku->ids = {31, 0, 0};
        sku->names = {QStringLiteral("件"), QString(), QString()};
        sku->price = 38 + i % 7;
        sku->setCartPrice(sku->price);
        sku->setQty(1 + i % 9);
        line->skuList.append(sku);
        bm.cartGoodsList.append(line);
    }
    bm.refreshTotal();
}

// Runs the event loop until `done` holds (false after 10 s), then once more,
// so that what the change marked dirty is painted.
bool runUntil(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return done();
}

void BM_PhoneTapAddsLine(benchmark::State &state) {
    using namespace phonebill;
    TestSandbox sb;
    forgetDevice();
    PhoneApp app;
    if (!app.signIn()) {
        state.SkipWithError("no sign-in");
        return;
    }
    app.app->resize(390, 844);
    auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", 4}});
    BillInfoPage *page = waitForBillPage(app);
    if (!page) {
        state.SkipWithError("no bill screen");
        return;
    }
    QCoro::waitFor(page->bm().changeTp(*QCoro::waitFor(TpModel::loadTp(kCustomer))));
    fillLines(page->bm(), int(state.range(0)));
    page->redraw();
    const int before = int(page->bm().cartGoodsList.size());
    const QString code = codeOf(sb, kSocks);
    QLineEdit *field = page->goodsSearch()->field();
    for (auto _ : state) {
        state.PauseTiming();
        field->setFocus();
        QTest::keyClicks(field, code);
        if (!runUntil([&] { return !page->goodsResults().isEmpty() && page->goodsResults().first()->isVisible(); })) {
            state.SkipWithError("the search found nothing");
            return;
        }
        QWidget *card = page->goodsResults().first();
        state.ResumeTiming();
        drive::press(card);
        if (!runUntil([&] {
                QWidget *line = page->lineView(before);
                return line && line->isVisible() && line->visibleRegion().boundingRect().height() > 0;
            })) {
            state.SkipWithError("the tap added no line");
            return;
        }
        state.PauseTiming();
        page->bm().deleteCartGoodsFromAutoId(page->bm().cartGoodsList.last()->autoId);
        page->redraw();
        runUntil([&] { return page->lineList()->rowCount() == before; });
        sb.server().clearRequests();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(before + 1);
    page->bm().saved = true;
    ModalRoute::closeOwn(page);
    runUntil([&] { return !app.page<BillInfoPage>(); });
}
BENCHMARK(BM_PhoneTapAddsLine)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DesktopPickAddsLine(benchmark::State &state) {
    using namespace gridentry;
    BillFormHost host;
    GoodsBillForm *form = host.open(4);
    if (!form) {
        state.SkipWithError("no bill form");
        return;
    }
    fillLines(form->bm, int(state.range(0)));
    QCoro::waitFor(form->gridController->buildGridData());
    settle();
    FormGridController *c = form->gridController;
    const int before = int(c->rows().size());
    const QString code = QStringLiteral("W2402");
    QApplication::setActiveWindow(form->window());
    for (auto _ : state) {
        state.PauseTiming();
        // the search list under the entry row, as the typed code opens it once its keys settle
        const int last = int(c->rows().size()) - 1;
        if (MosraCell *cell = c->rows()[last]->cell(QStringLiteral("code")))
            c->moveToCell(cell, last);
        settle();
        (void)form->showGoodsListOverlay(QPointF(200, 400), code, false);
        GoodsSearchOverlay *overlay = nullptr;
        if (!runUntil([&] {
                overlay = form->overlay();
                return overlay && overlay->text() == code && !overlay->entries().isEmpty() &&
                       overlay->entries().first()->isVisible();
            })) {
            state.SkipWithError("no search list");
            return;
        }
        QWidget *entry = overlay->entries().first();
        state.ResumeTiming();
        drive::press(entry);
        if (!runUntil([&] { return c->rows().size() == before + 1 && !form->overlay(); })) {
            state.SkipWithError("the pick added no line");
            return;
        }
        state.PauseTiming();
        const QList<MosraRowPtr> rows = c->rows();
        MosraRowPtr added = rows[rows.size() - 2];
        form->bm.deleteCartGoodsFromAutoId(added->cell(QStringLiteral("auto_id"))->value().toInt());
        c->deleteRow({added});
        form->bm.refreshTotal();
        host.sb.server().clearRequests();
        settle();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(c->rows().size());
}
BENCHMARK(BM_DesktopPickAddsLine)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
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
