#pragma once

#include "print/desktop/print_document.h"
#include "print/pdf/pdf_band_layout.h"

#include <QHash>
#include <QImage>
#include <QString>

class QPainter;

// The family to draw print text in from the print font's bytes, registered
// once per font: the built-in CJK collection draws in its simplified Chinese
// face. "" when the bytes hold no font (the application's font is used).
QString printFontFamily(const QByteArray &fontBytes);

// Draws one page of a band layout; the painter's origin is the printable
// area's top left, in points.
void paintPdfBands(QPainter &painter, const PdfBandLayout &layout, int pageIndex,
                   const QHash<QString, QImage> &pictures, const QString &fontFamily);

// The drawing of a band layout as a document (one page layout per page; a
// roll's page as high as its bands).
PrintDocument pdfBandDocument(PdfBandLayout layout, QHash<QString, QImage> pictures, QString fontFamily,
                              QString title);
