#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

class QColor;
class QPainter;

// The bars of a Code 128 symbol in a unit box (0..1 across and down), without
// its text, which the caller draws in its own font.
struct BarcodeBars {
    QList<QRectF> bars;
    int modules = 0; // width in modules
    // One pixel a module, set where a bar is; none when the bars are off the
    // module grid. A PDF keeps one copy of it however many pages draw it.
    QImage mask;
};

// The dark modules of a QR code (error correction level low) as one path in
// modules, `size` modules square.
struct QrModules {
    QPainterPath path;
    int size = 0;
    QImage mask; // one pixel a module, set where dark
};

// Encoded once per text and kept: a goods' labels share a barcode, and the
// designer repaints while dragging.
namespace LabelCodes {
// None for the empty text and for text Code 128 cannot take.
std::shared_ptr<const BarcodeBars> code128(const QString &text);
std::shared_ptr<const QrModules> qr(const QString &text);

void drawBars(QPainter &painter, const BarcodeBars &bars, const QRectF &box, const QColor &colour);
void drawQr(QPainter &painter, const QrModules &qr, const QRectF &box, const QColor &colour);
// A code's mask scaled to the box in black, module edges sharp.
void drawMask(QPainter &painter, const QImage &mask, const QRectF &box);
} // namespace LabelCodes
