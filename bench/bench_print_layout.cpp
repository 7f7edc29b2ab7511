// The print engine on a bill of 500 lines of 10 SKUs each (2 colours × 5
// sizes): the bill's print data with cost masking and a template of ten text
// rows laid out; the goods table in the detail style with a full grid on A4
// (about 10,000 lines, and on a bill of 50 lines) and in the level style with
// rules on the 80 mm roll. Two peers: the same bill's head and lines written as
// maps alone, the least any print data costs; and those maps laid out in the
// A4 table's lines by plain code that knows only that template, the least the
// same lines cost: the peer's lines are checked to be the engine's.
#include "model/bill/bill_model.h"
#include "model/print/print_model.h"
#include "util/env.h"
#include "util/firm.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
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

// Goods in 2 colours × 5 sizes, each SKU with its own quantity and price.
void fillBill(BM &bm, int goodsCount) {
    const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
    const char *colours[] = {"黑色", "白色"};
    bm.id = 1;
    bm.typeId = 1;
    bm.code = QStringLiteral("CG2026121700001");
    for (int i = 0; i < goodsCount; ++i) {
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
        PrintModel::instance().initTemplate(tenTextRows());
    }
    // The bill of that many goods, made once.
    BM &bill(int goodsCount) {
        std::unique_ptr<BM> &b = bills[goodsCount];
        if (!b) {
            b = std::make_unique<BM>();
            fillBill(*b, goodsCount);
            b->comment = QString(60, QChar(0x5907)); // a remark longer than the line
        }
        return *b;
    }
    std::map<int, std::unique_ptr<BM>> bills;
};

World &world() {
    static World w;
    return w;
}

void BM_BuildPrintData500Lines(benchmark::State &state) {
    BM &bill = world().bill(500);
    PrintModel &m = PrintModel::instance();
    for (auto _ : state) {
        m.buildPrintData(bill);
        benchmark::DoNotOptimize(m.printRowList.size());
    }
    state.counters["lines"] = double(m.printRowList.size());
    state.counters["goods"] = double(bill.cartGoodsList.size());
}
BENCHMARK(BM_BuildPrintData500Lines)->Unit(benchmark::kMillisecond);

void tableBench(benchmark::State &state, int goodsCount, int pageType, int style, int border) {
    BM &bill = world().bill(goodsCount);
    PrintModel &m = PrintModel::instance();
    Firm::data.viewCostPrice = true; // figures to sum in the groups
    m.initTemplate(goodsTable(pageType, style, border));
    for (auto _ : state) {
        m.buildPrintData(bill);
        benchmark::DoNotOptimize(m.printRowList.size());
    }
    state.counters["lines"] = double(m.printRowList.size());
    state.counters["columns"] = double(m.maxCharLength);
    Firm::data.viewCostPrice = false;
    m.initTemplate(tenTextRows());
}

void BM_DetailFullGridA4(benchmark::State &state) { tableBench(state, int(state.range(0)), 4, 1, 3); }
BENCHMARK(BM_DetailFullGridA4)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_LevelRules80mm(benchmark::State &state) { tableBench(state, 500, 1, 2, 1); }
BENCHMARK(BM_LevelRules80mm)->Unit(benchmark::kMillisecond);

Json billMaps(const BM &bill, Json &head) {
    Json goods = Json::array();
    for (const auto &line : bill.cartGoodsList)
        goods.push_back(line->toJson());
    head = bill.toJson();
    return goods;
}

// The peer: the bill's head and lines written as maps, nothing else; with the
// cost-price right, as the tables are laid out (without it the lines' prices
// are a mask, not figures written out).
void BM_PeerBillMaps(benchmark::State &state) {
    const BM &bill = world().bill(int(state.range(0)));
    Firm::data.viewCostPrice = true;
    for (auto _ : state) {
        Json head;
        Json goods = billMaps(bill, head);
        benchmark::DoNotOptimize(goods.size() + head.size());
    }
    Firm::data.viewCostPrice = false;
}
BENCHMARK(BM_PeerBillMaps)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// What the A4 table's plain layout takes from its template once: the columns'
// fields and widths (a template's, not a bill's) and the rules' cells.
struct PlainTable {
    PrintTemplateRowPtr row;
    QList<PrintFieldPtr> fields;
    std::vector<std::string> keys;
    std::vector<bool> itemLevel; // read from the goods, else from its SKU
    QList<int> widths;
    QList<PrintCell> top, between, bottom;
};

// A text padded to its column on the left, between bars: the table's fields align left.
QString padded(QStringView text, int width, bool closing) {
    int length = 0;
    for (QChar c : text)
        length += c.unicode() > 255 ? 2 : 1;
    const qsizetype pad = std::max(0, width - length);
    QString out(1 + text.size() + pad + (closing ? 1 : 0), Qt::Uninitialized);
    QChar *d = out.data();
    *d++ = u'┃';
    d = std::copy(text.begin(), text.end(), d);
    d = std::fill_n(d, pad, QChar(u' '));
    if (closing)
        *d = u'┃';
    return out;
}

QList<PrintCell> ruleCells(const QList<int> &widths, const QString &left, const QString &join, const QString &right,
                           int lineWidth) {
    QString text = left;
    for (qsizetype k = 0; k < widths.size(); ++k)
        text += (k ? join : QString()) + QStringLiteral("━").repeated(widths[k] / 2);
    text += right;
    auto f = std::make_shared<PrtTemplateDataRowField>();
    f->type = QStringLiteral("text");
    f->style = PrintStyle::gridLine;
    f->value = text;
    PrintCell c(text, f);
    c.cellWidth = lineWidth;
    return {c};
}

PlainTable plainTable(const PrintModel &m, const QList<PrintRowPtr> &engineLines) {
    PlainTable t;
    t.row = m.printTemplate.rows.first();
    t.fields = t.row->fields;
    for (const PrintFieldPtr &f : t.fields) {
        t.keys.push_back(f->key.value_or(QString()).toStdString());
        t.itemLevel.push_back(f->subEntity.value_or(QString()).isEmpty());
    }
    for (const PrintCell &c : engineLines.at(1)->cells) // the title line
        t.widths << c.cellWidth;
    t.top = ruleCells(t.widths, QStringLiteral("┏"), QStringLiteral("┳"), QStringLiteral("┓"), m.maxCharLength);
    t.between = ruleCells(t.widths, QStringLiteral("┣"), QStringLiteral("╋"), QStringLiteral("┫"), m.maxCharLength);
    t.bottom = ruleCells(t.widths, QStringLiteral("┗"), QStringLiteral("┻"), QStringLiteral("┛"), m.maxCharLength);
    return t;
}

PrintRowPtr plainLine(const PlainTable &t, QList<PrintCell> cells) {
    auto line = std::make_shared<PrintRow>(t.row);
    line->cells = std::move(cells);
    return line;
}

PrintCell plainCell(const PlainTable &t, qsizetype k, const QString &text) {
    PrintCell c(QString(), t.fields[k]);
    c.cellWidth = t.widths[k];
    QStringView fits = text;
    if (t.fields[k]->wrap.value_or(0) == qint64(WrapType::cut)) {
        // one line: what fits, and the whole text for the paper to narrow
        int length = 0;
        qsizetype n = 0;
        while (n < text.size() && length + (text[n].unicode() > 255 ? 2 : 1) <= c.cellWidth)
            length += text[n++].unicode() > 255 ? 2 : 1;
        if (n < text.size()) {
            fits = fits.left(n);
            c.wholeText = text;
        }
    }
    c.value = padded(fits, c.cellWidth, k == t.fields.size() - 1);
    return c;
}

QString textOf(const Json &map, const std::string &key) {
    const auto it = map.find(key);
    return it == map.end() ? QString() : PrintModel::valueText(*it);
}

// The A4 table of the bill laid out from its maps: a title, a line a SKU with
// the goods' name on its first, a rule between every two.
QList<PrintRowPtr> plainLayout(const PlainTable &t, const Json &goods) {
    QList<PrintRowPtr> out;
    out.reserve(2 + 20 * qsizetype(goods.size()));
    out << plainLine(t, t.top);
    QList<PrintCell> titles;
    for (qsizetype k = 0; k < t.fields.size(); ++k)
        titles << plainCell(t, k, t.fields[k]->title.value_or(QString()));
    out << plainLine(t, std::move(titles));
    for (const Json &item : goods) {
        if (item.value("is_select", true) == false)
            continue;
        const Json &skus = item["item_list"];
        for (size_t i = 0; i < skus.size(); ++i) {
            const Json &sku = skus[i];
            const bool gift = i > 0 && sku.value("cart_state", 0) == 1;
            QList<PrintCell> cells;
            cells.reserve(t.fields.size());
            for (qsizetype k = 0; k < t.fields.size(); ++k) {
                QString text;
                if (!t.itemLevel[k])
                    text = textOf(sku, t.keys[k]);
                else if (i == 0)
                    text = textOf(item, t.keys[k]);
                else if (gift)
                    text = QStringLiteral("--赠--");
                cells << plainCell(t, k, text);
            }
            out << plainLine(t, t.between);
            out << plainLine(t, std::move(cells));
        }
    }
    out << plainLine(t, t.bottom);
    out.first()->startTableLine = true;
    out.last()->endTableLine = true;
    return out;
}

// What the band layout reads of the lines.
bool sameLines(const QList<PrintRowPtr> &a, const QList<PrintRowPtr> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const PrintRow &x = *a[i], &y = *b[i];
        if (x.cells.size() != y.cells.size() || x.rowHeight != y.rowHeight || x.startTableLine != y.startTableLine
            || x.endTableLine != y.endTableLine)
            return false;
        for (qsizetype k = 0; k < x.cells.size(); ++k) {
            const PrintCell &c = x.cells[k], &d = y.cells[k];
            const PrtTemplateDataRowField &f = *c.field, &g = *d.field;
            const auto same = [](const std::optional<qint64> &u, const std::optional<qint64> &v) {
                return u.value_or(0) == v.value_or(0);
            };
            if (c.value != d.value || c.cellWidth != d.cellWidth || c.wholeText != d.wholeText || f.style != g.style
                || !same(f.align, g.align) || !same(f.wrap, g.wrap) || !same(f.width, g.width)
                || !same(f.height, g.height) || !same(f.weight, g.weight))
                return false;
        }
    }
    return true;
}

// The peer of the A4 table: the same maps, then the same lines by plain code.
void BM_PeerPlainLayoutA4(benchmark::State &state) {
    const BM &bill = world().bill(int(state.range(0)));
    PrintModel &m = PrintModel::instance();
    Firm::data.viewCostPrice = true;
    m.initTemplate(goodsTable(4, 1, 3));
    m.buildPrintData(bill);
    const QList<PrintRowPtr> engine = m.billRows(bill.id);
    const PlainTable table = plainTable(m, engine);
    {
        Json head;
        if (!sameLines(plainLayout(table, billMaps(bill, head)), engine))
            state.SkipWithError("the plain layout's lines are not the engine's");
    }
    m.initTemplate(tenTextRows()); // the engine's lines go before the peer's are timed
    QList<PrintRowPtr> lines;
    for (auto _ : state) {
        lines.clear(); // as the engine frees its last layout first
        Json head;
        const Json goods = billMaps(bill, head);
        lines = plainLayout(table, goods);
        benchmark::DoNotOptimize(lines.size() + head.size());
    }
    state.counters["lines"] = double(lines.size());
    Firm::data.viewCostPrice = false;
}
BENCHMARK(BM_PeerPlainLayoutA4)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
