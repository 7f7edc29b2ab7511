// The value sheet (1,000 values of one type) and the colour picker (100 groups
// of 20 items): from the data to the first painted frame of their tag board.
#include "bench_main.h"
#include "widgets/list/tag_board.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QList<TagSection> valueSheet() {
    TagSection s;
    for (int i = 0; i < 1000; ++i) {
        s.tags.append(QStringLiteral("属性值%1").arg(i));
        s.selected.append(i % 7 == 0);
    }
    s.addCell = true;
    return {s};
}

QList<TagSection> picker() {
    QList<TagSection> out;
    for (int g = 0; g < 100; ++g) {
        TagSection s;
        s.header = QStringLiteral("全选（颜色组%1）").arg(g);
        for (int i = 0; i < 20; ++i) {
            s.tags.append(QStringLiteral("颜色%1-%2").arg(g).arg(i));
            s.selected.append(i % 5 == 0);
        }
        s.addCell = g < 60;
        if (g == 60)
            s.band = QStringLiteral("从行业标准库中选择");
        out.append(std::move(s));
    }
    return out;
}

// Built, laid out for the sheet's width and painted once, as the sheet shows it.
void firstPaint(benchmark::State &state, const QList<TagSection> &sections, TagBoardArgs args) {
    QImage frame(580, 640, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TagBoard board(args);
        board.setSections(sections);
        board.resize(580, board.heightForWidth(580));
        QPainter p(&frame);
        board.render(&p, QPoint(), QRegion(0, 0, 580, 640));
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ValueSheetFirstPaint(benchmark::State &state) { firstPaint(state, valueSheet(), {.maxTileWidth = 120, .aspect = 3}); }
BENCHMARK(BM_ValueSheetFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PickerFirstPaint(benchmark::State &state) {
    firstPaint(state, picker(), {.maxTileWidth = 90, .aspect = 90.0 / 35.0});
}
BENCHMARK(BM_PickerFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
