// 50 and 500 labels of the garment shop's hang tag (texts, a stretched price, a
// barcode, a QR code and a picture) laid out and written as PDF bytes, beside
// a peer that draws the same geometry with plain QPdfWriter calls; and one
// frame of a designer-size label of 12 elements.
#include "bench_main.h"
#include "model/print_label_model.h"
#include "print/label/label_codes.h"
#include "print/label/label_pdf.h"
#include "print/pdf/pdf_band_painter.h"
#include "print/print_widgets.h"
#include "util/font_util.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

// Positions are in millimetres, but w and h depend on the type: for texts they are scale factors
// (the price's 1.5 by 1.5 is the peer's painter.scale), while for a QR code or picture w is the
// side in millimetres and h stays 0.
LabelTemplateDataFields element(const char *type, qint64 x, qint64 y, double w, double h, QString value = {},
                                qint64 across = 0, qint64 align = 0) {
    LabelTemplateDataFields f;
    f.type = QString::fromLatin1(type);
    f.x = x;
    f.y = y;
    f.width = w;
    f.height = h;
    f.value = std::move(value);
    f.spaceBetween = across;
    f.align = align;
    return f;
}

// A black disc on a transparent ground, so the picture carries an alpha channel into the PDF. The
// fill is needed because a new QImage holds undefined pixels.
QImage picture() {
    QImage img(120, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setBrush(Qt::black);
    p.drawEllipse(4, 4, 112, 112);
    return img;
}

// Goods variants, filled: each its own barcode (a goods' labels would share one).
QList<LabelGoodsPtr> labels(int count) {
    QList<LabelGoodsPtr> out;
    for (int i = 0; i < count; ++i) {
        auto l = std::make_shared<LabelGoods>();
        // Eighteen labels in a row share an id: i = 17 gives 2000 and i = 18 gives 2001. The QR
        // code is built from the id, so 50 labels have 3 different ones.
        l->id = 2000 + i / 18;
        l->qty = 1;
        // Adding 10000 keeps the last part at five digits, so each code has 13: i = 7 gives
        // 6901234510007.
        const QString code = QStringLiteral("69012345%1").arg(10000 + i);
        // The order matters: the plain peer reads these fields by index, 0 to 4.
        l->fields = {element("field", 2, 2, 1, 1, QStringLiteral("品名：男士纯棉圆领T恤%1").arg(i)),
                     element("field", 2, 6, 1, 1, QStringLiteral("面料：纯棉")),
                     element("field", 0, 10, 1.5, 1.5, QStringLiteral("零售价：%1").arg(79 + i % 40), 1, 1),
                     element("barcode", 4, 16, 1, 8, code),
                     element("qrcode", 30, 14, 8, 0, QStringLiteral("https://shop.kelvo.example/g/%1").arg(l->id)),
                     element("image", 31, 2, 7, 0, QStringLiteral("template/10001/tag_logo.png"))};
        out.append(std::move(l));
    }
    return out;
}

// The font is loaded on the first call only; later calls return the same string, which lives until
// the program ends.
const QString &family() {
    static const QString f = printFontFamily(FontUtil::loadPrintFontBytes());
    return f;
}

void BM_LabelPdf(benchmark::State &state) {
    const QList<LabelGoodsPtr> list = labels(int(state.range(0)));
    // The key must equal the image field's value. The layout takes the hash by pointer, so it is
    // kept outside the loop, where it outlives each document.
    QHash<QString, QImage> pictures{{QStringLiteral("template/10001/tag_logo.png"), picture()}};
    for (auto _ : state) {
        const LabelDocumentArgs args{.labels = list,
                                     .layout = {.widthMm = 40, .heightMm = 30, .fontSize = 7, .fontFamily = family(), .pictures = &pictures}};
        const QByteArray pdf = labelDocument(args).toPdf();
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_LabelPdf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The same pages drawn straight: the texts, the bars and modules as
// rectangles, the picture, with no layout of ours in between.
void BM_PeerPlainPdf(benchmark::State &state) {
    const QList<LabelGoodsPtr> list = labels(int(state.range(0)));
    const QImage img = picture();
    const double p = kLabelPointsPerMm;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the painter and then the writer, which completes the PDF before
            // bytes is used below.
            QPdfWriter writer(&buffer);
            // At 72 dots an inch one painter unit is one point, so millimetres times p can be used
            // directly as coordinates.
            writer.setResolution(72);
            // Page size and margins are set before the painter begins, since that is what opens
            // the first page.
            writer.setPageSize(QPageSize(QSizeF(40 * p, 30 * p), QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            QFont font(family());
            font.setPointSizeF(7);
            QFont bold(family());
            bold.setPointSizeF(9);
            bold.setBold(true);
            for (int i = 0; i < list.size(); ++i) {
                // The painter has already opened page one; calling this for the first label too
                // would leave a blank page in front. 50 labels take 49 calls.
                if (i > 0)
                    writer.newPage();
                const auto &f = list[i]->fields;
                painter.setFont(font);
                // drawText takes the baseline, not the top edge, so the 7-point font size is added
                // to y.
                painter.drawText(QPointF(2 * p, 2 * p + 7), f[0].value);
                painter.drawText(QPointF(2 * p, 6 * p + 7), f[1].value);
                painter.save();
                // The price starts at a fixed 20 points from the left; its width isn't measured.
                painter.translate(20, 10 * p);
                // The scale covers the baseline offset as well: 7 becomes 10.5 points below the 10
                // mm mark. Without save and restore it would also stretch the bars drawn next.
                painter.scale(1.5, 1.5);
                painter.drawText(QPointF(0, 7), f[2].value);
                painter.restore();
                const auto bars = LabelCodes::code128(f[3].value);
                // The bars are 22 points high, so the digits' baseline at 32 falls 10 points below
                // them.
                LabelCodes::drawBars(painter, *bars, QRectF(4 * p, 16 * p, 90, 22), Qt::black);
                painter.setFont(bold);
                painter.drawText(QPointF(4 * p + 10, 16 * p + 32), f[3].value);
                LabelCodes::drawQr(painter, *LabelCodes::qr(f[4].value), QRectF(30 * p, 14 * p, 8 * p, 8 * p), Qt::black);
                painter.drawImage(QRectF(31 * p, 2 * p, 7 * p, 7 * p), img);
            }
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_PeerPlainPdf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The designer's canvas: a 60 × 40 mm label at 8 pixels a millimetre, 12 elements built and painted.
void BM_DesignerFrame(benchmark::State &state) {
    QList<LabelTemplateDataFields> fields;
    for (int i = 0; i < 8; ++i)
        fields.append(element(i % 2 ? "field" : "text", 2, 2 + i * 4, i == 3 ? 1.5 : 1, 1, QStringLiteral("元素%1：男士纯棉T恤").arg(i)));
    fields.append(element("barcode", 2, 30, 1, 6, QStringLiteral("6901234567892")));
    fields.append(element("qrcode", 44, 4, 14, 0, QStringLiteral("https://shop.kelvo.example/g/2051")));
    fields.append(element("text", 0, 26, 2, 2, QStringLiteral("￥79"), 1, 2));
    fields.append(element("barcode", 30, 30, 1, 6, QString()));
    QImage frame(480, 320, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The canvas owns the element widgets and deletes them at the end of each pass, so
        // building and destroying them are both part of the timing.
        QWidget canvas;
        canvas.resize(480, 320);
        for (auto &f : fields) {
            // Each widget is given the address of its entry in fields, so the list must not grow
            // or shrink while a canvas lives. The address comparison is true for the third element
            // alone.
            auto *w = new LabelPrtWidget(&f, 8, 475, &f == &fields[2], f.value, &canvas);
            // Millimetres become pixels at 8 to one: the barcode at 2, 30 goes to 16, 240. An
            // element with spaceBetween 1 starts at the left edge whatever its x.
            w->move(int(f.spaceBetween == 1 ? 0 : f.x * 8), int(f.y * 8));
        }
        // The frame is reused, so it is cleared of the previous pass before painting.
        frame.fill(Qt::white);
        QPainter painter(&frame);
        canvas.render(&painter);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_DesignerFrame)->Unit(benchmark::kMillisecond);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
