// The grid on screen at 1920 × 1080 with 100,000 rows of 30 columns
// (offscreen): painting the body into an image, scrolling by one page or by
// the scroll bar to rows never shown (also among 1,000,000 rows), one edit keystroke through the footer
// totals; and a list of 100,000 records loaded from its reply up to its first
// painted page.
#include "bench_grid_data.h"
#include "json/json_dom.h"
#include "network/base_entity.h"
#include "util/firm.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QThreadPool>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <future>
#include <malloc.h>
#include <memory>

namespace {

struct World {
    explicit World(int rowCount) : rowCount(rowCount) {
        QStringList fields;
        for (int c = 0; c < 30; ++c) {
            const QString f = QStringLiteral("f%1").arg(c);
            fields.append(f);
            MosraColumn col{.title = QStringLiteral("列%1").arg(c), .field = f, .width = 110};
            if (c == 0)
                col.frozen = MosraColumnFrozen::start;
            if (c % 3 == 1) {
                col.type = MosraColumnType::integer();
                col.showTotal = true;
            } else if (c % 3 == 2) {
                col.type = MosraColumnType::decimal({.decimalPoint = 2});
                col.showTotal = c % 6 == 2;
            }
            columns.append(MosraColumn::make(col));
        }
        const auto rf = MosraRowFields::of(fields);
        QList<MosraRowPtr> rows;
        rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            QVariantList v;
            v.reserve(30);
            for (int c = 0; c < 30; ++c)
                v.append(c % 3 == 0 ? QVariant(QStringLiteral("商品%1-%2").arg(r).arg(c))
                         : c % 3 == 1 ? QVariant(r % 97)
                                      : QVariant(r * 0.25 + c));
            rows.append(MosraRow::create(rf, v));
        }
        MosraGridConfiguration configuration;
        configuration.showSum = true;
        grid = std::make_unique<MosraGrid>(MosraGridArgs{.columns = columns, .rows = rows, .configuration = configuration});
        grid->resize(1920, 1080);
        grid->show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    int rowCount;
    QList<MosraColumnPtr> columns;
    std::unique_ptr<MosraGrid> grid;
};

// One list at a time: the larger one takes a few GB.
std::unique_ptr<World> g_world;
World &world(int rows = 100000) {
    if (!g_world || g_world->rowCount != rows) {
        g_world.reset();
        g_world = std::make_unique<World>(rows);
    }
    return *g_world;
}

void paintBody(MosraGrid &g, QImage &img) {
    QPainter p(&img);
    g.paintPart(p, MosraStackName::bodyRows);
}

void BM_BodyPaint(benchmark::State &state) {
    MosraGrid &g = *world().grid;
    const QRectF body = g.partRect(MosraStackName::bodyRows);
    QImage img(body.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintBody(g, img);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["rows_x_cols"] = double(int(body.height() / 31) * int(body.width() / 110));
}
BENCHMARK(BM_BodyPaint)->Unit(benchmark::kMillisecond)->MinTime(2);

// A page down at a time over 90 % of the list (100,000 or 1,000,000 rows).
void BM_PageScroll(benchmark::State &state) {
    MosraGrid &g = *world(int(state.range(0))).grid;
    MosraGridStateManager &sm = *g.stateManager();
    const QRectF body = g.partRect(MosraStackName::bodyRows);
    QImage img(body.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const double end = state.range(0) * 0.9 * 31;
    double offset = 0;
    for (auto _ : state) {
        offset += body.height();
        if (offset > end)
            offset = 0;
        sm.scroll()->bodyRowsVertical->position()->setPixels(offset);
        paintBody(g, img);
        benchmark::DoNotOptimize(img.constBits());
    }
    sm.scroll()->vertical->jumpTo(0);
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond)->MinTime(2)->Arg(100000)->Arg(1000000);

// A drag of the scroll bar's thumb: each move lands anywhere in the list,
// between whole pixels, on rows never shown.
void BM_ScrollBarJump(benchmark::State &state) {
    MosraGrid &g = *world(int(state.range(0))).grid;
    MosraGridStateManager &sm = *g.stateManager();
    const QRectF body = g.partRect(MosraStackName::bodyRows);
    QImage img(body.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const quint32 end = quint32(state.range(0) * 0.9 * 31 * 100); // in hundredths of a pixel
    quint32 x = 12345;
    for (auto _ : state) {
        x = x * 1664525u + 1013904223u;
        sm.scroll()->bodyRowsVertical->position()->setPixels(double(x % end) / 100.0);
        paintBody(g, img);
        benchmark::DoNotOptimize(img.constBits());
    }
    sm.scroll()->vertical->jumpTo(0);
}
BENCHMARK(BM_ScrollBarJump)->Unit(benchmark::kMillisecond)->MinTime(2)->Arg(100000)->Arg(1000000);

// The same pages when the program gets its idle turn between two presses (as
// it does between a user's key presses or wheel notches): what is timed is
// the paint; the idle work is reported apart, per page.
void BM_PageScrollAfterIdle(benchmark::State &state) {
    MosraGrid &g = *world().grid;
    MosraGridStateManager &sm = *g.stateManager();
    const QRectF body = g.partRect(MosraStackName::bodyRows);
    QImage img(body.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    double offset = 0, idle = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        offset += body.height();
        if (offset > 90000 * 31)
            offset = 0;
        sm.scroll()->bodyRowsVertical->position()->setPixels(offset);
        paintBody(g, img);
        benchmark::DoNotOptimize(img.constBits());
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        idle += double(t.nsecsElapsed()) / 1e6;
        ++pages;
        state.ResumeTiming();
    }
    state.counters["idle_ms_per_page"] = pages ? idle / double(pages) : 0;
    sm.scroll()->vertical->jumpTo(0);
}
BENCHMARK(BM_PageScrollAfterIdle)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_EditKeystroke(benchmark::State &state) {
    MosraGrid &g = *world().grid;
    MosraGridStateManager &sm = *g.stateManager();
    MosraCell *cell = sm.refRows()[3]->cell(QStringLiteral("f1"));
    sm.setCurrentCell(cell, 3);
    sm.setKeepFocus(true);
    sm.setEditing(true);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QLineEdit *editor = g.cellLineEdit();
    if (!editor) {
        state.SkipWithError("no editor");
        return;
    }
    const QRectF footer = g.partRect(MosraStackName::footer);
    QImage img(footer.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        editor->selectAll();
        const int key = Qt::Key_1 + (k++ % 8);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)));
        QCoreApplication::sendEvent(editor, &press);
        QPainter p(&img);
        g.paintPart(p, MosraStackName::footer);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_EditKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2);

// A list loading as a form grid loads it, from the reply's bytes: the reply
// is decoded on the replies' thread (as a big one is; a long list's parts on
// the helper threads beside it) and read as DioUtils reads it for the
// loader, the grid's controller makes the rows into the grid's state manager,
// and the grid paints its first page. What the rows hold is reported per
// cell, what the load keeps for the next one (warm parsers) apart.
QByteArray listReply(int count) {
    using namespace gridbench;
    QRandomGenerator rng(1);
    const auto cols = makeColumns();
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (int r = 0; r < count; ++r) {
        const QVariantList v = makeValues(rng, cols.size());
        FormRecord rec = FormRecord::object();
        for (int c = 0; c < int(cols.size()); ++c)
            rec[cols[c]->field.toStdString()] = formCellJson(v[c]);
        data.push_back(std::move(rec));
    }
    const std::string text = nlohmann::ordered_json{{"code", 0}, {"msg", "成功"}, {"data", std::move(data)}}.dump();
    // with the room past its end that the HTTP client leaves a reply of announced length
    QByteArray body;
    body.reserve(qsizetype(text.size() + kelvo::JsonDocument::kPadding));
    body.append(text.data(), qsizetype(text.size()));
    return body;
}

// `decode` runs on the replies' thread and gives what the loader answers;
// `init` hands the controller a loader that fetches the page with `fetch`.
// As in the program, a reload lets the rows shown go before it asks for the
// page, and the GUI thread waits while the reply is decoded.
template <class Page, class Decode, class Init>
void timeLoad(benchmark::State &state, Decode decode, Init init) {
    using namespace gridbench;
    const int count = int(state.range(0));
    const QByteArray body = listReply(count);
    size_t loaded = 0;
    QThreadPool decoder;
    decoder.setMaxThreadCount(1);
    decoder.setExpiryTimeout(-1);
    // not waitForDone: that ends the thread, whose parsers stay warm in the program
    const std::function<Page()> fetch = [&body, &decoder, decode] {
        std::promise<Page> decoded;
        auto page = decoded.get_future();
        decoder.start([&body, decode, &decoded] { decoded.set_value(decode(body)); });
        return page.get();
    };
    // the reply is let go in the load; blocks the heap maps alone count too
    const auto heapBytes = [] {
        const auto m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = heapBytes();
    // The first load opens the grid; every later one is a reload of it (F5),
    // which lets the rows shown go as well.
    auto columns = std::make_shared<QList<MosraColumnPtr>>(makeColumns());
    auto controller = std::make_unique<FormGridController>();
    std::unique_ptr<MosraGrid> grid;
    qsizetype read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage page(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        if (!grid) {
            grid = std::make_unique<MosraGrid>(MosraGridArgs{.columns = *columns});
            controller->init(init(fetch, columns, grid->stateManager()));
        }
        // the loader answers at once, so the load has ended when this returns
        const QCoro::Task<> load = controller->buildGridData(true);
        grid->resize(page.size());
        grid->render(&page);
        benchmark::DoNotOptimize(page.constBits());
        state.PauseTiming();
        // a long reply (and, once the program's loop turns after the paint, the
        // rows a reload replaced) are let go on another thread while the user goes on
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        const auto &rows = grid->stateManager()->refRows().originalRef();
        if (!load.isReady() || rows.size() != count) {
            state.SkipWithError("the rows did not all reach the grid");
            break;
        }
        read = std::count_if(rows.begin(), rows.end(), [](const MosraRowPtr &r) { return !r->isUnread(); });
        loaded = heapBytes();
        state.ResumeTiming();
    }
    grid.reset();
    controller.reset();
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    const size_t after = heapBytes();
    // what the rows held, and what stays for the next load (the parsers' room, mostly never touched)
    state.counters["bytes_per_cell"] = double(loaded - after) / (double(count) * 20);
    state.counters["kept_mb"] = (double(after) - double(before)) / 1e6;
    state.counters["reply_mb"] = double(body.size()) / 1e6;
    // rows whose cells were made by the first paint (the others wait to be read)
    state.counters["rows_read"] = double(read);
}

// A long list's road: the page as the parsed reply holds it (fetch<ReplyList>).
void BM_Load(benchmark::State &state) {
    timeLoad<ReplyList>(
        state,
        [](const QByteArray &body) {
            return BaseEntity<ReplyList>::generateOBJ(DecodedReply::decodeForList(body)).value_or(ReplyList());
        },
        [](std::function<ReplyList()> fetch, FormGridColumns columns, MosraGridStateManager *sm) {
            const FormGridReplyLoader served = [fetch](int, int) -> QCoro::Task<ReplyList> {
                ReplyList out = fetch();
                co_return out;
            };
            return FormGridControllerInit{.columns = columns, .loadReply = served, .pageSize = 0, .stateManager = sm};
        });
}

// The peer: the same list through a records loader, the reply taken as a
// map (fetch<Map>) and its items handed over as records.
void BM_LoadRecords(benchmark::State &state) {
    timeLoad<QList<FormRecord>>(
        state,
        [](const QByteArray &body) {
            DecodedReply decoded = DecodedReply::decode(body);
            QList<FormRecord> records;
            if (auto data = decoded.object.find("data"); data != decoded.object.end() && data->is_array()) {
                records.reserve(qsizetype(data->size()));
                for (FormRecord &row : *data)
                    records.append(std::move(row));
            }
            return records;
        },
        [](std::function<QList<FormRecord>()> fetch, FormGridColumns columns, MosraGridStateManager *sm) {
            const FormGridLoader served = [fetch](int, int) -> QCoro::Task<QList<FormRecord>> {
                QList<FormRecord> out = fetch();
                co_return out;
            };
            return FormGridControllerInit{.columns = columns, .loadData = served, .pageSize = 0, .stateManager = sm};
        });
}

// Rows are made on several threads: the CPU time is every thread's, the
// wall time is what the user waits.
BENCHMARK(BM_Load)
    ->Unit(benchmark::kMillisecond)
    ->Arg(gridbench::kRows)
    ->Arg(10 * gridbench::kRows)
    ->Iterations(3)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadRecords)
    ->Unit(benchmark::kMillisecond)
    ->Arg(gridbench::kRows)
    ->Arg(10 * gridbench::kRows)
    ->Iterations(3)
    ->MeasureProcessCPUTime();

// For scale on the same machine and load: a stock table view painting the
// same area from a model of the same size.
class SameSizeModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex & = {}) const override { return 100000; }
    int columnCount(const QModelIndex & = {}) const override { return 30; }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const int c = i.column(), r = i.row();
        return c % 3 == 0 ? QVariant(QStringLiteral("商品%1-%2").arg(r).arg(c))
               : c % 3 == 1 ? QVariant(r % 97)
                            : QVariant(QString::number(r * 0.25 + c, 'f', 2));
    }
};

void BM_StockTableViewPaint(benchmark::State &state) {
    SameSizeModel model;
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->setDefaultSectionSize(110);
    view.verticalHeader()->setDefaultSectionSize(31);
    view.verticalHeader()->hide();
    view.resize(1920, 1080);
    view.show();
    QCoreApplication::processEvents();
    QImage img(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&img);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_StockTableViewPaint)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    gridbench::useTwoPlaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world.reset(); // before the application goes
    return 0;
}
