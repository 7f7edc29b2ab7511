/*
 * Turns filled label templates into pages in two steps: layoutLabel() works out where each element
 * goes, in points, and paintLabel() draws that result on whatever device the painter has.
 * labelDocument() joins the two, laying out every label up front and painting a page only when it
 * is asked for. Text sizes are measured during layout and reused while painting, so both steps
 * must be given the same font family.
 */
#include "print/label/label_pdf.h"

#include "util/pub_function.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace label_pdf {
namespace {

// Text is measured at 72 dpi, where a point is one unit.
const QPaintDevice *labelPointDevice() {
    // Built once and kept for the whole run, so the returned pointer stays valid. 2835 dots per
    // metre times 0.0254 is 72 dots per inch.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_Mono);
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(2835);
        return img;
    }();
    return &device;
}

// A font whose size in the device's pixels is `points`: the painter draws in
// points on every device (printers scale the page up to their resolution).
QFont labelPdfFont(const QString &family, double points, bool bold, const QPaintDevice *device) {
    QFont font(family.isEmpty() ? QFont().family() : family);
    const int dpi = device ? std::max(1, device->logicalDpiY()) : 72;
    // Qt turns a point size into pixels by dpi / 72, and this factor cancels that. On a 96 dpi
    // device 9 points become 6.75, which come out as 9 pixels. The lower bound keeps the size
    // above zero, which Qt requires.
    font.setPointSizeF(std::max(0.5, points) * 72.0 / dpi);
    font.setBold(bold);
    // Hinting would round glyph widths differently on each device, and the widths measured at 72
    // dpi would no longer fit the painted text.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSizeF labelTextSize(const QString &text, const QFont &font) {
    const QFontMetricsF fm(font, const_cast<QPaintDevice *>(labelPointDevice()));
    return {fm.horizontalAdvance(text), fm.height()};
}

// 0 is left, 1 is centred and any other value is right: a width of 40 in 100 starts at 0, 30 or
// 60. Text wider than the container gets a negative start when centred or right-aligned.
double labelAlignedLeft(qint64 align, double container, double width) {
    if (align == 0)
        return 0;
    if (align == 1)
        return (container - width) / 2;
    return container - width;
}

} // namespace
} // namespace label_pdf
using namespace label_pdf;

LabelLayout layoutLabel(const QList<LabelTemplateDataFields> &fields, const LabelLayoutArgs &args) {
    const double p = kLabelPointsPerMm;
    LabelLayout out;
    out.size = QSizeF(args.widthMm * p, args.heightMm * p);
    for (const LabelTemplateDataFields &f : fields) {
        const QString type = f.type.value_or(QString());
        // With spaceBetween 1 the field's x is ignored. Text is then placed by its align value,
        // and the other kinds start at the left edge.
        const bool across = f.spaceBetween == 1;
        const double left = across ? 0 : f.x * p;
        const double top = f.y * p;
        LabelPiece piece;
        if (type == QLatin1String("text") || type == QLatin1String("field")) {
            piece.kind = LabelPiece::Kind::text;
            piece.text = f.value;
            piece.fontSize = args.fontSize;
            piece.natural = labelTextSize(f.value, labelPdfFont(args.fontFamily, args.fontSize, false, labelPointDevice()));
            QSizeF size = piece.natural;
            // Width and height are factors here, and 1 by 1 keeps the measured size. If either
            // differs, both sides are computed from the font size: at size 7, factors 2 and 3 and
            // a getChineseLength() of 4 give 2 * 7 * 4 * 0.5 = 28 wide and 3 * 7 = 21 high.
            if (f.width != 1 || f.height != 1) {
                piece.stretched = true;
                size = QSizeF(f.width * args.fontSize * getChineseLength(f.value) * 0.5, f.height * args.fontSize);
            }
            const double x = across ? labelAlignedLeft(f.align, out.size.width(), size.width()) : left;
            piece.box = QRectF(QPointF(x, top), size);
        } else if (type == QLatin1String("barcode")) {
            piece.bars = LabelCodes::code128(f.value);
            if (!piece.bars)
                continue;
            piece.kind = LabelPiece::Kind::barcode;
            piece.text = f.value;
            piece.fontSize = 9;
            piece.bold = true;
            piece.natural = labelTextSize(f.value, labelPdfFont(args.fontFamily, 9, true, labelPointDevice()));
            // The width follows from the text length alone, not from f.width: 10 characters give
            // (55 + 35) * 0.3 = 27 mm. A height of 8 gives 12 mm, which includes the text line.
            const QSizeF size((f.value.size() * 5.5 + 35) * p * 0.3, f.height * p * 1.5);
            // The text line takes its height first; a box lower than that leaves no bars instead
            // of a negative height.
            piece.barsHeight = std::max(0.0, size.height() - piece.natural.height());
            piece.box = QRectF(QPointF(left, top), size);
        } else if (type == QLatin1String("qrcode")) {
            piece.qr = LabelCodes::qr(f.value);
            if (!piece.qr)
                continue;
            piece.kind = LabelPiece::Kind::qrcode;
            piece.box = QRectF(left, top, f.width * p, f.width * p);
        } else if (type == QLatin1String("image")) {
            if (!args.pictures)
                continue;
            const auto it = args.pictures->constFind(f.value);
            // The width is the divisor for the box height below, so an empty picture must not get
            // past here.
            if (it == args.pictures->constEnd() || it->isNull() || it->width() <= 0)
                continue;
            piece.kind = LabelPiece::Kind::image;
            piece.image = *it;
            const double w = f.width * p;
            // Only the width is taken from the field and the height keeps the picture's
            // proportions: 400 by 200 pixels at 20 mm wide become 10 mm high.
            piece.box = QRectF(left, top, w, w * it->height() / it->width());
        } else {
            continue;
        }
        out.pieces.append(std::move(piece));
    }
    return out;
}

void paintLabel(QPainter &painter, const LabelLayout &layout, const QString &fontFamily) {
    const QRectF body(QPointF(0, 0), layout.size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body, 5, 5);
    // Pieces may reach past the label's edge, and what lies outside is cut off here.
    painter.setClipRect(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    const QPaintDevice *device = painter.device();
    for (const LabelPiece &piece : layout.pieces) {
        switch (piece.kind) {
        case LabelPiece::Kind::text: {
            if (piece.text.isEmpty())
                break;
            const QFont font = labelPdfFont(fontFamily, piece.fontSize, piece.bold, device);
            painter.setFont(font);
            const double ascent = QFontMetricsF(font, const_cast<QPaintDevice *>(device)).ascent();
            painter.save();
            painter.translate(piece.box.topLeft());
            // The text is drawn at its natural size and the painter scales it to the box. Scaling
            // after the translation keeps the top left corner in place, and the checks avoid a
            // division by zero.
            if (piece.stretched && piece.natural.width() > 0 && piece.natural.height() > 0)
                painter.scale(piece.box.width() / piece.natural.width(), piece.box.height() / piece.natural.height());
            // drawText() takes the baseline, so the ascent moves the top of the line to the top of
            // the box.
            painter.drawText(QPointF(0, ascent), piece.text);
            painter.restore();
            break;
        }
        case LabelPiece::Kind::barcode: {
            const QRectF bars(piece.box.topLeft(), QSizeF(piece.box.width(), piece.barsHeight));
            // layoutLabel() adds a barcode piece only when it has bars, so the pointer is used
            // unchecked. Bars without a mask are drawn as rectangles.
            if (piece.bars->mask.isNull())
                LabelCodes::drawBars(painter, *piece.bars, bars, Qt::black);
            else
                LabelCodes::drawMask(painter, piece.bars->mask, bars);
            const QFont font = labelPdfFont(fontFamily, piece.fontSize, true, device);
            painter.setFont(font);
            const double ascent = QFontMetricsF(font, const_cast<QPaintDevice *>(device)).ascent();
            const double x = piece.box.left() + (piece.box.width() - piece.natural.width()) / 2;
            painter.drawText(QPointF(x, piece.box.top() + piece.barsHeight + ascent), piece.text);
            break;
        }
        case LabelPiece::Kind::qrcode:
            LabelCodes::drawMask(painter, piece.qr->mask, piece.box);
            break;
        case LabelPiece::Kind::image:
            painter.drawImage(piece.box, piece.image);
            break;
        }
    }
    painter.restore();
}

PrintDocument labelDocument(const LabelDocumentArgs &args) {
    PrintDocument doc;
    doc.title = args.title;
    const double p = kLabelPointsPerMm;
    // ExactMatch keeps Qt from swapping the label's size for a standard paper close to it.
    // Portrait leaves width and height as given, even for a label wider than it is high.
    const QPageLayout page(QPageSize(QSizeF(args.layout.widthMm * p, args.layout.heightMm * p), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // Each label is laid out once; its copies draw the same layout.
    auto layouts = std::make_shared<QList<LabelLayout>>();
    // Holds, for each page, the index of its layout. Quantities 2, 0 and 3 give two layouts and
    // the pages 0, 0, 1, 1, 1.
    auto pageLabel = std::make_shared<QList<int>>();
    for (const LabelGoodsPtr &label : args.labels) {
        if (!label || label->qty <= 0)
            continue;
        layouts->append(layoutLabel(label->fields, args.layout));
        for (qint64 i = 0; i < label->qty; ++i) {
            pageLabel->append(int(layouts->size()) - 1);
            doc.pages.append(page);
        }
    }
    // Without pages paintPage is left unset.
    if (doc.pages.isEmpty())
        return doc;
    const QString family = args.layout.fontFamily;
    // The lists are shared with the closure because pages are painted after this function has
    // returned. args.layout is not captured: its picture table is read only during layout, and the
    // pieces hold their own images.
    doc.paintPage = [layouts, pageLabel, family](QPainter &painter, int index) {
        paintLabel(painter, layouts->at(pageLabel->at(index)), family);
    };
    return doc;
}
