/*
 * Checks how print lines are laid out as bands on PDF pages, and that the finished document reads
 * back properly. The helpers build lines by hand, argsFor takes the paper from the global
 * PAGE_TYPES, and layoutPdfBands turns both into pages of bands with texts, boxes and pictures.
 * Most tests look at that layout alone; the last one also paints it and opens the PDF. Some tests
 * change entries of PAGE_TYPES, which must happen before argsFor reads them.
 */
#include "print/pdf/pdf_band_layout.h"
#include "print/pdf/pdf_band_painter.h"
#include "print_fixture.h"
#include "support/test_registry.h"
#include "util/font_util.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTest>
#include <cmath>

using namespace printtest;

namespace {

// A text line of one cell `width` columns wide.
PrintRowPtr textLine(const QString &text, int width = 10, const F &f = {}) {
    // The cell points at the field held by the line's template row, so a test can change the field
    // later through the cell.
    auto line = std::make_shared<PrintRow>();
    line->templateRow = row(QStringLiteral("text"), {f});
    PrintCell cell(text, line->templateRow->fields.first());
    cell.cellWidth = width;
    line->cells = {cell};
    return line;
}

QList<PrintRowPtr> lines(int n) {
    QList<PrintRowPtr> out;
    for (int i = 0; i < n; ++i)
        out.append(textLine(QStringLiteral("第%1行").arg(i)));
    return out;
}

// Has no cells; the layout gets the picture's path from the template row.
PrintRowPtr pictureLine(const QString &path) {
    auto line = std::make_shared<PrintRow>();
    line->templateRow = row(QStringLiteral("image"), {});
    line->templateRow->data.rowImage = path;
    return line;
}

// Takes a snapshot of the paper as it is now. The picture width is what the side margins leave. No
// pictureSize is set, so a test with pictures adds its own.
PdfBandLayoutArgs argsFor(int pageIndex, QList<PrintRowPtr> rows, double fontSize = 11) {
    const PrintPageType &p = PAGE_TYPES.at(pageIndex);
    return {.lines = std::move(rows),
            .format = p.getFormat(),
            .fontSize = fontSize,
            .maxImageWidth = p.width - p.marginLeft - p.marginRight,
            .templatePageWidth = double(p.pageWidth)};
}

QList<int> bandsPerPage(const PdfBandLayout &layout) {
    QList<int> out;
    for (const PdfPage &p : layout.pages)
        out.append(int(p.bands.size()));
    return out;
}

} // namespace

class TestPdfBands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { resetEngine(); }
    void cleanup() { resetEngine(); }

    // Bands fill a page while used + band + the two margins fit its height.
    void pageBreaks_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("division");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("perPage");
        // Lines are 11 high and the two margins take 40: 72 × 11 + 40 = 832 fits the 842 of A4,
        // while a 73rd line would need 843.
        QTest::newRow("A4 holds 72 lines") << 4 << false << 1 << 150 << QList<int>{72, 72, 6};
        QTest::newRow("A4 landscape holds 50") << 4 << true << 1 << 120 << QList<int>{50, 50, 20};
        // A third of the sheet is 263.62 high: 20 lines need 260, and 21 would need 271.
        QTest::newRow("241 mm in three holds 20") << 5 << false << 3 << 41 << QList<int>{20, 20, 1};
        QTest::newRow("a roll is one page") << 1 << false << 1 << 500 << QList<int>{500};
        QTest::newRow("no lines: one empty page") << 4 << false << 1 << 0 << QList<int>{0};
    }
    void pageBreaks() {
        QFETCH(int, page);
        QFETCH(bool, landscape);
        QFETCH(int, division);
        QFETCH(int, count);
        // A reference, since the changes must reach the table that argsFor reads.
        PrintPageType &p = PAGE_TYPES[page];
        p.landscape = landscape;
        p.divCount = division;
        // Set by hand along with divCount, so that the format describes one part of the sheet and
        // not the whole.
        p.height = p.pageHeight / division;
        const PdfBandLayout layout = layoutPdfBands(argsFor(page, lines(count)));
        QTEST(bandsPerPage(layout), "perPage");
        if (division == 3)
            QCOMPARE(std::round(layout.pages.first().height * 100) / 100, 263.62);
        if (page == 1) // as high as its bands and margins
            QCOMPARE(layout.pages.first().height, count * 11.0 + 20);
    }

    // A double-height line takes twice the font size and is drawn stretched;
    // a cell is its columns × size ÷ 2 wide, its text 1.6 smaller.
    void bandAndCellSizes() {
        // Double height comes in two ways: rowHeight on the line stretches the whole band, while
        // height on a field stretches that cell's text. Either way 1 means twice the size, here
        // 22.
        auto doubled = textLine(QStringLiteral("大"));
        doubled->rowHeight = 1;
        F tall;
        auto tallField = textLine(QStringLiteral("高"), 10, tall);
        tallField->cells.first().field->height = 1;
        const PdfBandLayout layout = layoutPdfBands(argsFor(4, {textLine(QStringLiteral("一")), doubled, tallField}));
        const QList<PdfBand> &bands = layout.pages.first().bands;
        QCOMPARE(bands[0].height, 11.0);
        QCOMPARE(bands[0].scaleY, 1.0);
        QCOMPARE(bands[1].height, 22.0);
        QCOMPARE(bands[1].scaleY, 2.0);
        // Each band starts where the one before ends.
        QCOMPARE(bands[1].y, 11.0);
        QCOMPARE(bands[2].height, 22.0);
        QCOMPARE(bands[2].texts.first().vScale, 2.0);
        // 10 columns × 11 ÷ 2 = 55.
        QCOMPARE(bands[0].texts.first().box.width(), 55.0);
        QCOMPARE(bands[0].texts.first().fontSize, 11 - 1.6);
    }

    // Box characters become drawn squares between the cell boxes; any other
    // text stays whole, the split mark included.
    void boxCharactersAndText() {
        // Each box character takes 11, the width of two columns, and is not counted in the cell's
        // six. So the text starts at 11, is 6 × 5.5 = 33 wide, and the second box stands at 44.
        auto line = textLine(QStringLiteral("┃a§b┃"), 6);
        const PdfBandLayout layout = layoutPdfBands(argsFor(4, {line}));
        const PdfBand &band = layout.pages.first().bands.first();
        QCOMPARE(band.boxes.size(), 2);
        QCOMPARE(band.boxes[0].box, QRectF(0, 0, 11, 11));
        QCOMPARE(band.texts.size(), 1);
        QCOMPARE(band.texts.first().text, QStringLiteral("a§b"));
        QCOMPARE(band.texts.first().box.left(), 11.0);
        QCOMPARE(band.boxes[1].box.left(), 11.0 + 33);
    }

    void strokeWidth_data() {
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("stroke");
        QTest::newRow("80 mm") << 80.0 << 0.8;
        QTest::newRow("110 mm") << 110.0 << 0.8;
        QTest::newRow("A4") << 210.0 << 0.3;
    }
    // The paper stays A4 in every row and just the template's page width changes, so the stroke is
    // shown to follow the template.
    void strokeWidth() {
        QFETCH(double, pageWidth);
        PdfBandLayoutArgs a = argsFor(4, lines(1));
        a.templatePageWidth = pageWidth;
        QTEST(layoutPdfBands(a).strokeWidth, "stroke");
    }

    // A picture is as high as its width scaled to the printable width less
    // 20; one taller than the page's room is fitted, never put on a page of
    // its own after an empty one; one not loaded leaves an empty band.
    void pictures() {
        PdfBandLayoutArgs a = argsFor(1, {pictureLine(QStringLiteral("sys/template/0/logo.png")), textLine(QStringLiteral("x"))});
        // Stands in for loading: it reports a size and no file is read. At 240 × 80 the band is a
        // third as high as the picture is wide.
        a.pictureSize = [](const QString &) { return QSize(240, 80); };
        PdfBandLayout roll = layoutPdfBands(a);
        const PdfBand &pic = roll.pages.first().bands.first();
        QCOMPARE(pic.height, (a.maxImageWidth - 20) / 240 * 80);
        QCOMPARE(roll.pages.first().bands[1].y, pic.height + 8);
        // Picture, the gap of 8 below it, one text line of 11 and the roll's margins of 20.
        QCOMPARE(roll.pages.first().height, pic.height + 8 + 11 + 20);

        PrintPageType &dot = PAGE_TYPES[5];
        dot.divCount = 3;
        // One third of the sheet leaves 263.62 − 8 − 40 = 215.62 for a picture.
        dot.height = dot.pageHeight / 3;
        PdfBandLayoutArgs tall = argsFor(5, {pictureLine(QStringLiteral("p")), textLine(QStringLiteral("x"))});
        // Ten times as high as wide, so at full width it could not fit this page.
        tall.pictureSize = [](const QString &) { return QSize(100, 1000); };
        const PdfBandLayout divided = layoutPdfBands(tall);
        // Being the first band of the first page proves that no empty page was put before it.
        QCOMPARE(divided.pages.first().bands.first().picture, QStringLiteral("p"));
        // The tiny allowance absorbs floating-point rounding when the picture fills the room
        // exactly.
        QVERIFY(divided.pages.first().bands.first().height + 8 + 40 <= dot.height + 1e-9);

        PdfBandLayoutArgs missing = argsFor(4, {pictureLine(QStringLiteral("gone.png")), textLine(QStringLiteral("x"))});
        // An invalid size is how the layout learns that a picture was not loaded.
        missing.pictureSize = [](const QString &) { return QSize(); };
        // A picture that could not be had keeps its room blank and the print goes on.
        const PdfBandLayout empty = layoutPdfBands(missing);
        const PdfBand &blank = empty.pages.first().bands.first();
        // The path is dropped but the box stays, so there is nothing to paint while the text below
        // keeps its distance.
        QVERIFY(blank.picture.isEmpty());
        QCOMPARE(blank.pictureBox.width(), missing.maxImageWidth - 20);
        QCOMPARE(blank.height, blank.pictureBox.height());
        QVERIFY(blank.height > 0);
        QCOMPARE(empty.pages.first().bands[1].y, blank.height + 8);
        QCOMPARE(empty.pages.first().bands[1].texts.first().text, QStringLiteral("x"));
    }

    // Lines made for a wider paper than the one chosen are told apart.
    void narrowerPaper() {
        // 100 columns × 5.5 = 550, which A4 takes with its 595 and the roll does not. The lines
        // stay the same and just the format is swapped; the result is a flag, and the layout is
        // still returned.
        PdfBandLayoutArgs a = argsFor(4, {textLine(QStringLiteral("宽"), 100)});
        QVERIFY(!layoutPdfBands(a).overflows);
        a.format = PAGE_TYPES[1].getFormat();
        QVERIFY(layoutPdfBands(a).overflows);
    }

    // The document: pages in whole points, the text readable, the borders drawn.
    void documentPages() {
        // With the framed heading there are 81 lines: 72 on the first page and 9 on the second.
        QList<PrintRowPtr> rows = lines(80);
        rows.prepend(textLine(QStringLiteral("┃锦绣服饰┃"), 12));
        const PdfBandLayout layout = layoutPdfBands(argsFor(4, rows));
        const QString family = printFontFamily(FontUtil::loadPrintFontBytes());
        // Stops here if the print font gave no family, since the text checks below would then run
        // on some other font.
        QVERIFY(!family.isEmpty());
        const QByteArray bytes = pdfBandDocument(layout, {}, family, QStringLiteral("单据打印")).toPdf();
        // Declared before the document that reads from it, so it is destroyed after it. The data
        // goes in before open, as an open QBuffer refuses setData.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        QCOMPARE(doc.status(), QPdfDocument::Status::Ready);
        QCOMPARE(doc.pageCount(), 2);
        // A4 is 595.28 × 841.89 points, and whole points make that 595 × 842.
        QVERIFY(std::abs(doc.pagePointSize(0).width() - 595) <= 0.5);
        QVERIFY(std::abs(doc.pagePointSize(0).height() - 842) <= 0.5);
        QCOMPARE(doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("单据打印"));
        // Text taken from a PDF can come back with compatibility forms of Chinese characters; KC
        // normalization folds them into the ordinary ones the checks look for.
        const QString text = doc.getAllText(0).text().normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains(QStringLiteral("锦绣服饰")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("第0行")));
        // Borders are drawn as shapes, so their characters must not turn up in the page's text.
        QVERIFY(!text.contains(QStringLiteral("┃")));
    }
};

KELVO_TEST_CLASS(TestPdfBands);
#include "tst_pdf_bands.moc"
