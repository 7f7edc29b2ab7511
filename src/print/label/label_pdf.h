#pragma once

#include "model/print_label_model.h"
#include "print/desktop/print_document.h"
#include "print/label/label_codes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;

constexpr double kLabelPointsPerMm = 72.0 / 25.4;

// One element of a filled label placed on it, in points from the label's top left.
struct LabelPiece {
    enum class Kind { text, barcode, qrcode, image };
    Kind kind = Kind::text;
    QRectF box;
    QString text;            // text: the value; barcode: the line under the bars
    double fontSize = 0;     // of the text, in points
    bool bold = false;
    bool stretched = false;  // the text is scaled to fill its box
    QSizeF natural;          // the text's own size
    double barsHeight = 0;   // barcode: the bars above the text
    std::shared_ptr<const BarcodeBars> bars;
    std::shared_ptr<const QrModules> qr;
    QImage image;
};

struct LabelLayout {
    QSizeF size; // the label, in points
    QList<LabelPiece> pieces;
};

struct LabelLayoutArgs {
    double widthMm = 0;
    double heightMm = 0;
    double fontSize = 7;
    QString fontFamily;
    const QHash<QString, QImage> *pictures = nullptr; // decoded pictures by object name
};

// The pieces of one filled label. A barcode that Code 128 cannot take (none,
// or characters outside it) and a picture not at hand are left out.
LabelLayout layoutLabel(const QList<LabelTemplateDataFields> &fields, const LabelLayoutArgs &args);
// Draws a label body (white, clipped to its box) with the painter's origin at its top left, in points.
void paintLabel(QPainter &painter, const LabelLayout &layout, const QString &fontFamily);

struct LabelDocumentArgs {
    QList<LabelGoodsPtr> labels;
    LabelLayoutArgs layout;
    QString title = QStringLiteral("标签打印");
};

// One page per copy, label by label in list order; empty without copies.
PrintDocument labelDocument(const LabelDocumentArgs &args);
