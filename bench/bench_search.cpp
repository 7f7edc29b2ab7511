// The global search's own work: a reply of 1,000 hits in 15 groups becoming
// the shown page (every visible hit marked, laid out and painted).
#include "forms/home/home_search_page.h"
#include "util/env.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

// Needs 1 to 15 groups, the number of names. Hits are dealt out in turn: 1,000 over 15 groups
// gives the first ten 67 each and the other five 66.
Json reply(int hits, int groups) {
    static const char *const names[] = {"单据", "功能模块", "帮助文档", "库存", "货品", "货品分类", "往来单位", "客户地址",
                                        "仓库", "单位规格", "辅助属性", "颜色", "尺码", "科目", "店铺"};
    Json out = Json::object();
    // Creating the arrays first fixes the order of the groups, since ordered_json keeps insertion
    // order, and leaves an empty array where a group gets no hit.
    for (int g = 0; g < groups; ++g)
        out[names[g % 15]] = Json::array();
    for (int i = 0; i < hits; ++i) {
        Json &list = out[names[i % groups]];
        list.push_back(Json{{"id", i},
                            {"code", QStringLiteral("T24%1").arg(i, 4, 10, QChar(u'0')).toStdString()},
                            {"name", QStringLiteral("男士纯棉圆领T恤 T24 款%1").arg(i).toStdString()}});
    }
    return out;
}

void BM_SearchReplyShown(benchmark::State &state) {
    const Json groups = reply(1000, 15);
    HomeSearchPage page;
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(800, 600);
    page.show();
    // The text the hits are marked with, as typed (setting it sends nothing).
    page.field()->controller()->setText(QStringLiteral("T24"));
    // Handles what showing the page and setting the text have queued, so that it does not fall
    // into the first timed round.
    QApplication::processEvents();
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        page.showResult(groups);
        QPainter p(&canvas);
        page.render(&p);
        rows = page.list()->rowCount();
    }
    // All rows of the list, beside the number actually built after the last round.
    state.counters["rows"] = rows;
    state.counters["built"] = double(page.list()->builtRows().size());
}
BENCHMARK(BM_SearchReplyShown)->Unit(benchmark::kMillisecond);

} // namespace

// The platform must be set before QApplication is constructed, because the constructor reads it.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
