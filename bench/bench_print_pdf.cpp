// The bill PDF of 500 goods in 2 colours × 5 sizes: the lines laid out in
// bands and written as PDF, on A4 (level style, full grid, about 70 pages) and
// on the 80 mm roll (one line per goods, rules). The peer prints the same
// lines' text with QTextDocument to a QPdfWriter in the same font and page.
#include "bench_main.h"
#include "model/bill/bill_model.h"
#include "model/print/print_model.h"
#include "print/pdf/pdf_band_layout.h"
#include "print/pdf/pdf_band_painter.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/font_util.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// Replaces the process-wide firm settings whole. The firm name and cost flag are set after
// Firm::data is reset, as the reset would wipe them.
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
    Firm::data.viewCostPrice = true;
    ENV::isDesktopApp = true;
}

// Names, codes, prices and quantities come from the loop counters alone, so the bill is the same
// in each run of the program.
void fillBill(BM &bm) {
    const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
    const char *colours[] = {"黑色", "白色"};
    bm.id = 1;
    bm.typeId = 4;
    bm.code = QStringLiteral("XS2026121700001");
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
            // k walks the sizes first, then the colours: k % 5 picks the size and k / 5 the
            // colour. For k = 7 that is size index 2 (L) and colour index 1 (白色), with ids 31, 23
            // and 12. The names keep the order of the ids: unit, size, colour.
            sku->ids = {31, 21 + k % 5, 11 + k / 5};
            sku->names = {QStringLiteral("件"), QString::fromUtf8(sizes[k % 5]), QString::fromUtf8(colours[k / 5])};
            sku->price = 38 + i % 7;
            sku->setCartPrice(sku->price);
            // Quantities cycle from 1 to 9 and are never 0: with i = 0, k = 8 gives 9 and k = 9
            // wraps back to 1.
            sku->setQty(1 + (i + k) % 9);
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
    bm.refreshTotal();
}

PrtTemplateData goodsTemplate(int pageType, int style, int border) {
    Json t = Json::parse(R"({"row": [
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "firm", "key": "name", "align": 1, "value": ""}]},
      {"row_type": "text", "field": [{"type": "field", "style": "普通文本", "entity": "bill", "key": "code", "ex_value": "单号：", "value": ""}]},
      {"row_type": "table", "row_table_hide_title": false, "first_row_height": 0, "field": [
      {"type": "field", "style": "一级明细", "entity": "goods", "key": "name", "title": "货品", "flex_value": 3, "wrap": 0, "value": ""},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "color_name", "sub_entity": "item_list", "title": "颜色", "flex_value": 1, "value": ""},
      {"type": "field", "style": "二级明细", "entity": "goods", "key": "size_name", "sub_entity": "item_list", "title": "尺码", "flex_value": 1, "value": ""},
      {"type": "field", "style": "一级明细", "entity": "goods", "key": "qty", "title": "数量", "flex_value": 1, "value": ""},
      {"type": "field", "style": "一级明细", "entity": "goods", "key": "total", "title": "金额", "flex_value": 2, "value": ""}]},
      {"row_type": "text", "field": [{"type": "text", "value": "-", "style": "循环字符"}]}]})");
    t["page_type"] = pageType;
    t["page_width"] = PAGE_TYPES.at(pageType).pageWidth;
    // Index 2 is the table row, after the two text rows. If a row is put in ahead of it in the
    // JSON, this index has to move too, or style and border land on the wrong row.
    t["row"][2]["row_table_style"] = style;
    t["row"][2]["row_table_border"] = border;
    return PrtTemplateData::fromJson(t);
}

struct World {
    World() {
        // The settings go first, so that the lines and totals are made under them.
        useFirm();
        fillBill(bm);
        family = printFontFamily(FontUtil::loadPrintFontBytes());
    }
    BM bm;
    QString family;
};

// Built on the first call and kept until the process ends, so all four benchmarks print one bill.
World &world() {
    static World w;
    return w;
}

// Works through the shared PrintModel: the template is set, the bill's print data is built, then
// the rows are fetched by bill id.
QList<PrintRowPtr> laidOut(int pageType, int style, int border) {
    PrintModel &m = PrintModel::instance();
    m.initTemplate(goodsTemplate(pageType, style, border));
    m.buildPrintData(world().bm);
    return m.billRows(world().bm.id);
}

// Takes the font size and image width from the shared PrintModel as they stand now, so laidOut has
// to run first with the same page type.
QByteArray billPdf(const QList<PrintRowPtr> &lines, int pageType) {
    PrintModel &m = PrintModel::instance();
    const PrintPageType &p = PAGE_TYPES.at(pageType);
    PdfBandLayoutArgs args{.lines = lines,
                           .format = p.getFormat(),
                           .fontSize = m.printFontSize,
                           .maxImageWidth = m.maxImageWidth,
                           .templatePageWidth = double(p.pageWidth)};
    return pdfBandDocument(layoutPdfBands(args), {}, world().family, QStringLiteral("单据打印")).toPdf();
}

QByteArray peerPdf(const QList<PrintRowPtr> &lines, int pageType) {
    QString text;
    for (const PrintRowPtr &l : lines) {
        // Cell texts are joined with no gap and each print row ends in a line break, so the peer
        // gets the text but no columns.
        for (const PrintCell &c : l->cells)
            text += c.value;
        text += u'\n';
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    const PrintPageType &p = PAGE_TYPES.at(pageType);
    // A page type without a finite height gets one worked out from the row count: 500 rows give
    // 500 × 11 + 20 = 5520 points.
    const double h = std::isfinite(p.height) ? p.height : lines.size() * 11.0 + 20;
    writer.setPageSize(QPageSize(QSizeF(p.width, h), QPageSize::Point));
    QTextDocument doc;
    QFont font(world().family);
    font.setPointSizeF(9.4);
    doc.setDefaultFont(font);
    doc.setPlainText(text);
    doc.print(&writer);
    return bytes;
}

// The shared bill and font are made before the loop and stay out of the timing. Both sides lay the
// rows out inside it, so a benchmark and its peer differ only in how the PDF is written.
void run(benchmark::State &state, int pageType, int style, int border, bool peer) {
    (void)world();
    for (auto _ : state) {
        const QList<PrintRowPtr> lines = laidOut(pageType, style, border);
        const QByteArray pdf = peer ? peerPdf(lines, pageType) : billPdf(lines, pageType);
        benchmark::DoNotOptimize(pdf.size());
        state.counters["lines"] = double(lines.size());
    }
}

// The numbers are page type, table style and table border; a benchmark and its peer must pass the
// same three to be comparable.
void BM_BillPdfA4LevelFull(benchmark::State &s) { run(s, 4, 2, 3, false); }
void BM_PeerTextPdfA4(benchmark::State &s) { run(s, 4, 2, 3, true); }
void BM_BillPdfRollTotalLine(benchmark::State &s) { run(s, 1, 0, 1, false); }
void BM_PeerTextPdfRoll(benchmark::State &s) { run(s, 1, 0, 1, true); }

} // namespace

BENCHMARK(BM_BillPdfA4LevelFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerTextPdfA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillPdfRollTotalLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerTextPdfRoll)->Unit(benchmark::kMillisecond);

KELVO_WIDGET_BENCH_MAIN()
