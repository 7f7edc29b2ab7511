// The print engine on a bill of 500 lines of 10 SKUs each (2 colours × 5
// sizes): the bill's print data with cost masking and a template of ten text
// rows laid out; the goods table in the detail style with a full grid on A4
// (about 10,000 lines) and in the level style with rules on the 80 mm roll. The peer writes the same bill's head and lines as maps alone,
// the least any print data costs.
#include "model/bill/bill_model.h"
#include "model/print/print_model.h"
#include "util/env.h"
#include "util/firm.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

void useFirm() {
    FirmDataConfig c;
    c.decimalQty = 2;
    c.decimalPrice = 2;
    c.decimalTotal = 2;
    c.decimalDiscount = 2;
    c.decimalEndZero = false;
    c.colorTypeName = QStringLiteral("颜色");
    c.sizeTypeName = QStringLiteral("尺码");
    c.specTypeName = QStringLiteral("规格");
    c.defaultSplId = 0;
    c.openBatch = false;
    c.openSn = false;
    Firm::config = c;
    Firm::data = FirmData();
    Firm::data.firmName = QStringLiteral("四季青服饰");
    Firm::data.viewCostPrice = false; // masked: a purchase of a user without the right
    ENV::isDesktopApp = true;
}

// 500 goods in 2 colours × 5 sizes, each SKU with its own quantity and price.
void fillBill(BM &bm) {
    const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
    const char *colours[] = {"黑色", "白色"};
    bm.id = 1;
    bm.typeId = 1;
    bm.code = QStringLiteral("CG2026121700001");
    for (int i = 0; i < 500; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 20000 + i;
        line->code = QStringLiteral("T%1").arg(2000 + i);
        line->name = QStringLiteral("纯棉圆领T恤%1号").arg(i);
        line->unitName = QStringLiteral("件");
        line->specCount = 1;
        line->sizeCount = 5;
        line->colorCount = 2;
        line->whseId = 1;
        for (int k = 0; k < 10; ++k) {
            auto sku = std::make_shared<GoodsSku>(line.get());
            sku->ids = {31, 21 + k % 5, 11 + k / 5};
            sku->names = {QStringLiteral("件"), QString::fromUtf8(sizes[k % 5]), QString::fromUtf8(colours[k / 5])};
            sku->price = 38 + i % 7;
            sku->setCartPrice(sku->price);
            sku->setQty(1 + (i + k) % 9);
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
    bm.refreshTotal();
}

// Ten text rows: bound head fields, fixed texts, dividers, a wrapped remark.
PrtTemplateData tenTextRows() {
    return PrtTemplateData::fromJson(Json::parse(R"({"page_type": 4, "row": [
      {"row_type": "text", "field": [{"type": "text", "value": "四季青服饰采购单", "align": 1}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "code", "ex_value": "单号："},
                                     {"type": "field", "style": "普通文本", "entity": "bill", "key": "date", "ex_value": "日期："}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "customer", "key": "name", "ex_value": "供应商："},
                                     {"type": "field", "style": "普通文本", "entity": "customer", "key": "address", "ex_value": "地址："}]},
      {"row_type": "text", "field": [{"type": "text", "value": "-", "style": "循环字符"}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "sum_qty", "ex_value": "数量："},
                                     {"type": "field", "style": "普通文本", "entity": "bill", "key": "sum_total", "ex_value": "金额：", "align": 2}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "count", "ex_value": "款数："},
                                     {"type": "field", "style": "普通文本", "entity": "bill", "key": "owner_name", "ex_value": "经手人："},
                                     {"type": "field", "style": "普通文本", "entity": "bill", "key": "maker_name", "ex_value": "制单人："}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "comment", "ex_value": "备注：", "wrap": 0}]},
      {"row_type": "text", "field": [{"type": "text", "value": "━", "style": "循环字符"}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "firm", "key": "name", "ex_value": "门店："},
                                     {"type": "field", "style": "普通文本", "entity": "firm", "key": "tel", "ex_value": "电话："}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "print_time", "ex_value": "打印时间：", "align": 2}]}
    ]})"));
}

// One goods table over the bill's lines.
PrtTemplateData goodsTable(int pageType, int style, int border) {
    Json t = Json::parse(R"({"row": [{"row_type": "table", "row_table_hide_title": false, "first_row_height": 0, "field": [
      {"type": "field", "style": "一级明细", "entity": "goods", "key": "name", "title": "货品", "flex_value": 3, "wrap": 0},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "color_name", "sub_entity": "item_list", "pivot_key": "color_id", "title": "颜色", "flex_value": 1},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "size_name", "sub_entity": "item_list", "pivot_key": "size_id", "title": "尺码", "flex_value": 1},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "qty", "sub_entity": "item_list", "title": "数量", "flex_value": 1},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "price", "sub_entity": "item_list", "title": "单价", "flex_value": 1},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "total", "sub_entity": "item_list", "title": "金额", "flex_value": 2}]}]})");
    t["page_type"] = pageType;
    t["row"][0]["row_table_style"] = style;
    t["row"][0]["row_table_border"] = border;
    return PrtTemplateData::fromJson(t);
}

struct World {
    World() {
        useFirm();
        fillBill(bm);
        bm.comment = QString(60, QChar(0x5907)); // a remark longer than the line
        PrintModel::instance().initTemplate(tenTextRows());
    }
    BM bm;
};

World &world() {
    static World w;
    return w;
}

void BM_BuildPrintData500Lines(benchmark::State &state) {
    World &w = world();
    PrintModel &m = PrintModel::instance();
    for (auto _ : state) {
        m.buildPrintData(w.bm);
        benchmark::DoNotOptimize(m.printRowList.size());
    }
    state.counters["lines"] = double(m.printRowList.size());
    state.counters["goods"] = double(m.moduleData["goods"].size());
}
BENCHMARK(BM_BuildPrintData500Lines)->Unit(benchmark::kMillisecond);

void tableBench(benchmark::State &state, int pageType, int style, int border) {
    World &w = world();
    PrintModel &m = PrintModel::instance();
    Firm::data.viewCostPrice = true; // figures to sum in the groups
    m.initTemplate(goodsTable(pageType, style, border));
    for (auto _ : state) {
        m.buildPrintData(w.bm);
        benchmark::DoNotOptimize(m.printRowList.size());
    }
    state.counters["lines"] = double(m.printRowList.size());
    state.counters["columns"] = double(m.maxCharLength);
    Firm::data.viewCostPrice = false;
    m.initTemplate(tenTextRows());
}

void BM_DetailFullGridA4(benchmark::State &state) { tableBench(state, 4, 1, 3); }
BENCHMARK(BM_DetailFullGridA4)->Unit(benchmark::kMillisecond);

void BM_LevelRules80mm(benchmark::State &state) { tableBench(state, 1, 2, 1); }
BENCHMARK(BM_LevelRules80mm)->Unit(benchmark::kMillisecond);

// The peer: the bill's head and lines written as maps, nothing else.
void BM_PeerBillMaps500Lines(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        Json goods = Json::array();
        for (const auto &line : w.bm.cartGoodsList)
            goods.push_back(line->toJson());
        Json head = w.bm.toJson();
        benchmark::DoNotOptimize(goods.size() + head.size());
    }
}
BENCHMARK(BM_PeerBillMaps500Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
