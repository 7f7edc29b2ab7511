// A report of 2,000 rows × 8 columns printed: laid out on A4 pages (wrapped
// heights, the header row on every page, the foot with "页码：") and written as
// PDF, and page 1 of that PDF rastered for the preview. The peer, in the same
// run: the same table as a QTextDocument (its header row repeated) printed to a
// QPdfWriter in the same font and paper, and its page 1 rastered alike.
#include "bench_main.h"
#include "model/print/print_page_type.h"
#include "print/pdf/pdf_band_painter.h"
#include "print/report/report_print_table.h"
#include "util/font_util.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

namespace {

// The table gets one body row more than this, because the total is appended as an ordinary row.
constexpr int kRows = 2000;
constexpr int kA4 = 4; // "210mm×297mm（A4单页）"
// The preview's page width in a 1600 × 900 window at its zoom of 0.7.
constexpr int kPreviewWidth = 600;

struct Report {
    Report() {
        family = printFontFamily(FontUtil::loadPrintFontBytes());
        table.headers = {"业务日期", "单据编号", "客户名称", "货品名称", "数量", "单价", "金额", "备注"};
        // These add up to 760, wider than an A4 sheet of about 595 points, so the peer's factor k
        // below comes out under 1.
        table.widths = {80, 120, 110, 140, 50, 60, 80, 120};
        table.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft,
                            Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
        const char *customers[] = {"杭州四季青服饰", "王小姐", "绍兴柯桥布行", "义乌小商品城三区"};
        const char *goods[] = {"纯棉圆领T恤 白色 XL", "牛仔裤", "羊毛混纺大衣 驼色 均码 加厚款", "袜子"};
        const QDate first(2026, 1, 1);
        double qty = 0, total = 0;
        for (int i = 0; i < kRows; ++i) {
            // Quantities cycle through 1 to 9 and prices through 38 to 44: i = 10 gives 2 × 41.00
            // = 82.00.
            const double q = 1 + i % 9, price = 38 + i % 7;
            qty += q;
            total += q * price;
            // Integer division puts six bills on each day, so the last one, i = 1999, falls 333
            // days after 1 January, on 2026-11-30, inside the subtitle's period. Bill numbers are
            // padded to six digits, from XS2026000001 on.
            table.rows << QStringList{first.addDays(i / 6).toString(Qt::ISODate),
                                      QStringLiteral("XS2026%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                      QString::fromUtf8(customers[i % 4]), QString::fromUtf8(goods[i % 4]),
                                      QString::number(q), QString::number(price, 'f', 2),
                                      QString::number(q * price, 'f', 2),
                                      i % 5 == 0 ? QStringLiteral("月底前结清，送货上门") : QString()};
        }
        table.rows << QStringList{"合计", "", "", "", reportTotalText(qty), "", reportTotalText(total), ""};
        // Designated initializers must keep the order in which ReportPageArgs declares its fields.
        // The print time is fixed, so the printed text does not change from run to run.
        args = {.title = QStringLiteral("销售明细"),
                .subtitles = {QStringLiteral("统计时段：2026-01-01 ~ 2026-12-31")},
                .format = PAGE_TYPES.at(kA4).getFormat(),
                .fontSize = 11,
                .fontFamily = family,
                .maker = QStringLiteral("张三"),
                .printTime = QDateTime(QDate(2026, 12, 19), QTime(8, 0))};
    }
    QString family;
    ReportTable table;
    ReportPageArgs args;
};

// Built on the first call and shared afterwards. The PDF benchmarks call it before their loops,
// which keeps loading the font and filling the rows out of the timing.
const Report &report() {
    static const Report r;
    return r;
}

// The layout is done anew on each call, so the PDF time includes what BM_ReportLayoutA4 measures
// alone.
QByteArray reportPdf() {
    const Report &r = report();
    return reportDocument(r.table, layoutReport(r.table, r.args), r.args).toPdf();
}

QByteArray peerPdf() {
    const Report &r = report();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, the unit in which the page size and
    // margins are given below.
    writer.setResolution(72);
    const PageFormat &f = r.args.format;
    writer.setPageSize(QPageSize(QSizeF(f.width, f.height), QPageSize::Point));
    writer.setPageMargins(QMarginsF(f.marginLeft, f.marginTop, f.marginRight, f.marginBottom), QPageLayout::Point);
    QTextDocument doc;
    QFont font(r.family);
    font.setPointSizeF(r.args.fontSize);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    // the widths scaled to the paper as the report's layout scales them
    double sum = 0;
    for (double w : r.table.widths)
        sum += w;
    // The factor only shrinks, never widens. If 570 were left between the margins after the 10 is
    // taken off, k would be 570 / 760 = 0.75, and the column of 80 would get 60 - 6 = 54; the 6 is
    // the cell padding of 3 on both sides.
    const double k = std::min(1.0, (f.width - f.marginLeft - f.marginRight - 10) / sum);
    QList<QTextLength> widths;
    for (double w : r.table.widths)
        widths << QTextLength(QTextLength::FixedLength, w * k - 6);
    format.setColumnWidthConstraints(widths);
    // The extra row holds the headers, so body row r goes into table row r + 1.
    QTextTable *table = cursor.insertTable(int(r.table.rows.size()) + 1, int(r.table.headers.size()), format);
    for (int c = 0; c < r.table.headers.size(); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(r.table.headers[c]);
    for (int row = 0; row < r.table.rows.size(); ++row)
        for (int c = 0; c < r.table.headers.size(); ++c)
            table->cellAt(row + 1, c).firstCursorPosition().insertText(r.table.rows[row].value(c));
    // print() ends its own painter before it returns, so the PDF in bytes is complete although
    // writer and buffer still exist.
    doc.print(&writer);
    return bytes;
}

void BM_ReportLayoutA4(benchmark::State &state) {
    const Report &r = report();
    size_t pages = 0;
    for (auto _ : state)
        pages = size_t(layoutReport(r.table, r.args).pages.size());
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_ReportLayoutA4)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ReportPdfA4(benchmark::State &state) {
    (void)report();
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = reportPdf().size();
    state.counters["KB"] = double(bytes) / 1024;
}
BENCHMARK(BM_ReportPdfA4)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PeerTextDocumentPdfA4(benchmark::State &state) {
    (void)report();
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = peerPdf().size();
    state.counters["KB"] = double(bytes) / 1024;
}
BENCHMARK(BM_PeerTextDocumentPdfA4)->Unit(benchmark::kMillisecond)->MinTime(1);

// Page 1 as the preview makes it: the document opened from the bytes, the page rendered.
void rasterPage1(benchmark::State &state, const QByteArray &pdf) {
    int pages = 0;
    for (auto _ : state) {
        // The buffer is declared before the document that reads from it, so it is destroyed after
        // it.
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        pages = doc.pageCount();
        const QSizeF points = doc.pagePointSize(0);
        // The height follows the page's own proportions: about 595 × 842 points gives 600 × 849
        // pixels, the fraction cut off.
        const QImage page = doc.render(0, QSize(kPreviewWidth, int(kPreviewWidth * points.height() / points.width())));
        benchmark::DoNotOptimize(page.constBits());
    }
    state.counters["pages"] = pages;
}
// The PDF is made once, as the argument, before the timed loop starts.
void BM_ReportPage1Raster(benchmark::State &state) { rasterPage1(state, reportPdf()); }
void BM_PeerPage1Raster(benchmark::State &state) { rasterPage1(state, peerPdf()); }
BENCHMARK(BM_ReportPage1Raster)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PeerPage1Raster)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
