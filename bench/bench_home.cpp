// The home tab at 1920 × 1080 against the in-process sandbox: the main window
// built with its home tab, the block column's ten entries loaded, and painted;
// and one drag step of the column's edge, laid out and painted again.
#include "forms/form_routes_list.h"
#include "forms/home/main_form.h"
#include "forms/home/right_block_widget.h"
#include "home/home_fixture.h"
#include "widgets/routes/form_tab_host.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QList<int> kTen{101, 105, 103, 106, 500, 201, 202, 203, 205, 207};

struct HomeWorld {
    HomeWorld() {
        // Sign-in comes first because the block list is saved for that firm and the query below
        // reads its ids from Firm::data. From here on ok only stays true while every step
        // succeeds; one failure makes both benchmarks skip.
        ok = hometest::signInFirm(sb);
        FormRouteList::install();
        ok = ok && QCoro::waitFor(Firm::saveBlockList(kTen));
        // The service's answers, fetched once and then canned: what is timed is the client.
        for (const char *path : {"home/block/list", "home/block/desktop_total", "home/block/ad", "other/help/list"}) {
            FetchArgs args{.url = QString::fromLatin1(path)};
            if (QLatin1String(path) == QLatin1String("home/block/list"))
                args.getParam = QueryParams{{QStringLiteral("user_id"), Firm::data.userId},
                                            {QStringLiteral("trade_id"), Firm::data.tradeId.raw()}};
            const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            ok = ok && reply.ok() && reply.data;
            // The body just fetched becomes the canned answer for the same method and path. A
            // reply without data registers nothing and has already cleared ok.
            if (reply.data)
                sb.server().answerNext(QStringLiteral("GET"), QString::fromLatin1(path), SandboxReply::json(*reply.data),
                                       1000000);
        }
    }
    TestSandbox sb;
    bool ok = false;
};

// Delivers just two kinds of posted event, to all receivers, without running the event loop.
// Layout requests go first, so queued calls they post are still delivered here; a layout request
// posted by a queued call waits for the next settle().
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void BM_HomeTabBuiltAndPainted(benchmark::State &state) {
    HomeWorld w;
    if (!w.ok) {
        state.SkipWithError("no signed-in firm");
        return;
    }
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int entries = 0;
    for (auto _ : state) {
        // A new window each pass, on the heap so that its destruction can be placed inside the
        // paused stretch below.
        auto *main = new MainForm;
        main->setAttribute(Qt::WA_DontShowOnScreen); // painted once, into the canvas
        main->ensureBuilt();
        main->resize(1920, 1080);
        main->show();
        QCoro::waitFor(main->rightBlocks()->loadHomeBlock());
        settle();
        main->render(&canvas);
        entries = int(main->rightBlocks()->items().size());
        state.PauseTiming();
        delete main;
        // Delivers what the teardown posted while the clock is still stopped, so it isn't charged
        // to the next pass.
        settle();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_HomeTabBuiltAndPainted)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ColumnResizeStep(benchmark::State &state) {
    HomeWorld w;
    if (!w.ok) {
        state.SkipWithError("no signed-in firm");
        return;
    }
    // Declared after w, so the window is destroyed before the sandbox that answers its requests.
    MainForm main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.ensureBuilt();
    main.resize(1920, 1080);
    main.show();
    RightBlockWidget *column = main.rightBlocks();
    QCoro::waitFor(column->loadHomeBlock());
    settle();
    // Taken after settle(), when the layout has given the page the size that the canvas copies.
    QWidget *home = main.tabHost()->page(0);
    QImage canvas(home->size(), QImage::Format_ARGB32_Premultiplied);
    double step = -1;
    for (auto _ : state) {
        QCoro::waitFor(column->dragBy(step));
        // The steps run -1, +1, -1 and so on; they sum to zero over two passes, so the requested
        // drags don't pile up in one direction.
        step = -step;
        settle();
        home->render(&canvas);
    }
    state.counters["width"] = column->blockWidth();
}
BENCHMARK(BM_ColumnResizeStep)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    // Must precede QApplication, which picks its platform plugin while it is constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Settings go to a temporary directory instead of the user's own. Being declared before app,
    // it is removed only after app is gone.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCoro::waitFor(ENV::initEnvironment());
    QCoro::waitFor(SpUtil::getInstance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
