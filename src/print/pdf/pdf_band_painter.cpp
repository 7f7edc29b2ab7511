/*
 * Turns laid-out print bands into paint calls. pdfBandDocument makes one page layout per page and
 * a paint function that keeps the layout and pictures alive and runs paintPdfBands for the page
 * asked for. paintPdfBands moves the origin to each band and draws either its picture or its frame
 * characters followed by its texts. Frame characters become plain lines, and texts are scaled to
 * fit their cells. The font family comes in as a name, which printFontFamily gives once it has
 * registered the font's bytes with Qt.
 */
#include "print/pdf/pdf_band_painter.h"

#include "print/desktop/printing_service.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <memory>

QString printFontFamily(const QByteArray &fontBytes) {
    // Kept for the life of the process, as are the fonts added to Qt: a second call with the same
    // bytes finds the digest here and adds nothing.
    static QHash<QByteArray, QString> families; // digest → family
    if (fontBytes.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(fontBytes, QCryptographicHash::Sha1);
    auto it = families.find(key);
    if (it != families.end())
        return *it;
    const int id = QFontDatabase::addApplicationFontFromData(fontBytes);
    QString family;
    if (id >= 0) {
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        // The CJK collection opens on its Japanese face, whose shared glyphs
        // read back as other characters: simplified Chinese is drawn in its SC face.
        const QString sc = QStringLiteral("Noto Sans CJK SC");
        const bool collection = names.value(0).startsWith(QStringLiteral("Noto Sans CJK"));
        family = names.contains(sc) || (collection && QFontDatabase::hasFamily(sc)) ? sc : names.value(0);
    }
    // A font Qt could not load is stored too, as an empty family, so the same bytes are not tried
    // again.
    families.insert(key, family);
    return family;
}

namespace {

// Strokes run between the cell's centre and its edges, so those of neighbouring cells meet. In a
// cell 10 wide and 20 high at 0,0 the centre is 5,10, and ┏ runs from there to 10,10 and down to
// 5,40, the foot of an equally high next line. A character not listed draws nothing.
void drawBoxChar(QPainter &p, const PdfBoxItem &b) {
    const double w = b.box.width(), h = b.box.height();
    const double x = b.box.left(), y = b.box.top();
    const QPointF c(x + w / 2, y + h / 2);
    const QPointF left(x, y + h / 2), right(x + w, y + h / 2);
    const QPointF top(x + w / 2, y), bottom(x + w / 2, y + h);
    const QPointF below(x + w / 2, y + 2 * h); // the top rule reaches into the next line
    switch (b.ch.unicode()) {
    case u'┃': p.drawLine(top, bottom); break;
    case u'━': p.drawLine(left, right); break;
    case u'┏': p.drawLine(c, right); p.drawLine(c, below); break;
    case u'┳': p.drawLine(left, right); p.drawLine(c, below); break;
    case u'┓': p.drawLine(left, c); p.drawLine(c, below); break;
    case u'┣': p.drawLine(top, bottom); p.drawLine(c, right); break;
    case u'╋': p.drawLine(left, right); p.drawLine(top, bottom); break;
    case u'┫': p.drawLine(left, c); p.drawLine(top, bottom); break;
    case u'┗': p.drawLine(c, right); p.drawLine(top, c); break;
    case u'┻': p.drawLine(left, right); p.drawLine(top, c); break;
    case u'┛': p.drawLine(left, c); p.drawLine(top, c); break;
    default: break;
    }
}

void drawText(QPainter &p, const PdfTextItem &t, const QString &family) {
    if (t.text.isEmpty())
        return;
    QFont font(family.isEmpty() ? p.font().family() : family);
    font.setPointSizeF(std::max(1.0, t.fontSize));
    font.setBold(t.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double natural = fm.horizontalAdvance(t.text);
    const QRectF box = t.box;
    double hScale = t.hScale;
    double anchorX;
    Qt::Alignment align;
    if (t.repeat) {
        // A divider fills its cell exactly at any size.
        hScale = natural > 0 ? box.width() / natural : 1;
        anchorX = box.center().x();
        align = Qt::AlignHCenter;
    } else {
        // Never past its cell: a word wider than the cell is drawn narrower.
        if (natural > 0 && natural * hScale > box.width())
            hScale = box.width() / natural;
        align = t.align == 1 ? Qt::AlignHCenter : t.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
        anchorX = t.align == 1 ? box.center().x() : t.align == 2 ? box.right() : box.left();
    }
    const double anchorY = box.center().y();
    p.save();
    if (t.cut)
        p.setClipRect(box, Qt::IntersectClip);
    // Scaling about the anchor keeps that edge or centre of the cell in place. The clip is set
    // before it, in unscaled coordinates, so it stays on the cell's true bounds.
    p.translate(anchorX, anchorY);
    p.scale(hScale, t.vScale);
    p.translate(-anchorX, -anchorY);
    // Wide enough for the text itself: the scaling, not the box, decides its room.
    QRectF r = box;
    if (natural > r.width()) {
        // A left-aligned text 120 wide in a cell of 100 is scaled by at most 0.833; its rectangle
        // grows to 120, which comes out 100 wide.
        const double extra = natural - r.width();
        if (align == Qt::AlignLeft)
            r.setRight(r.right() + extra);
        else if (align == Qt::AlignRight)
            r.setLeft(r.left() - extra);
        else
            r.adjust(-extra / 2, 0, extra / 2, 0);
    }
    p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), t.text);
    p.restore();
}

} // namespace

void paintPdfBands(QPainter &p, const PdfBandLayout &layout, int pageIndex, const QHash<QString, QImage> &pictures,
                   const QString &family) {
    if (pageIndex < 0 || pageIndex >= layout.pages.size())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPen pen(Qt::black, layout.strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    for (const PdfBand &band : layout.pages[pageIndex].bands) {
        p.save();
        p.translate(0, band.y);
        if (!band.picture.isEmpty()) {
            const QImage img = pictures.value(band.picture);
            if (!img.isNull())
                p.drawImage(band.pictureBox, img);
            p.restore();
            continue;
        }
        if (band.scaleY != 1) {
            // Stretches about mid-height: a band 20 high at a scale of 1.5 reaches from -5 to 25.
            const double cy = band.height / 2;
            p.translate(0, cy);
            p.scale(1, band.scaleY);
            p.translate(0, -cy);
        }
        p.setPen(pen);
        for (const PdfBoxItem &b : band.boxes)
            drawBoxChar(p, b);
        p.setPen(Qt::black);
        for (const PdfTextItem &t : band.texts)
            drawText(p, t, family);
        p.restore();
    }
}

PrintDocument pdfBandDocument(PdfBandLayout layout, QHash<QString, QImage> pictures, QString family, QString title) {
    PrintDocument doc;
    doc.title = std::move(title);
    // Has to run before the layout is moved into the shared pointer below.
    for (const PdfPage &page : layout.pages) {
        PageFormat f = layout.format;
        f.height = page.height;
        doc.pages.append(pageLayoutOf(f));
    }
    auto shared = std::make_shared<const PdfBandLayout>(std::move(layout));
    auto pics = std::make_shared<const QHash<QString, QImage>>(std::move(pictures));
    doc.paintPage = [shared, pics, family](QPainter &p, int index) { paintPdfBands(p, *shared, index, *pics, family); };
    return doc;
}
